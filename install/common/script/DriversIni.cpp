/*
 * Answers questions about printer drivers from an INI list: its models and streams, the driver
 * name of a stream, and whether a driver name belongs to the list. Lookups lead from the
 * Manufacturer section to one section per manufacturer, whose values are models, and on to a
 * section per model with its Streams and per-stream keys. Keys may carry a platform token, and
 * more specific spellings are tried first. An object has its own list and name cache, while static
 * calls without a list use the global one, filled by the static Initialize. A cache must be
 * emptied when its list changes.
 */
#include "script/DriversIni.h"

#include <climits>
#include <cstdlib>
#include <initializer_list>

#include "core/DebugLog.h"
#include "core/NlsFile.h"
#include "core/Tokenizer.h"
#include "platform/TestReset.h"

namespace {

// The global driver list and its driver-name cache.
struct GlobalState {
    IniFile list{false};
    CStdStringList cache{CStdStringList::kNoDuplicates};
};

GlobalState& Global() {
    // The state is built at the first use, and the reset hook is registered once, right after it.
    static GlobalState state;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&DriversIni::ResetForTests);
    return state;
}

const IniFile& ListOr(const IniFile* list) {
    return list != nullptr ? *list : Global().list;
}

// The platform token of the local machine.
CStdStr LocalToken() {
    return DriversIni::GetPlatformKey(OSInfo());
}

// The values of a section in name order.
std::vector<CStdStr> ValuesOf(IniSection& section) {
    // Walking moves the section's own cursor, which is why the section is not const. Callers get a
    // finished copy and can look up other sections without disturbing a walk.
    std::vector<CStdStr> values;
    CStdStr name;
    CStdStr value;
    for (bool more = section.First(); more && section.GetCurrentValue(name, value);
         section.Next()) {
        values.push_back(value);
    }
    return values;
}

// A decimal number as C's atoi reads it: leading blanks and a sign allowed, reading stops at the
// first other character, text that is no number gives 0. Out of range is clamped.
int ReadNumber(const CStdStr& text) {
    // strtoll itself stops at the limits of long long, so even a very long row of digits ends in
    // the clamps below: "3000000000" gives 2147483647.
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    if (number > INT_MAX) {
        return INT_MAX;
    }
    return number < INT_MIN ? INT_MIN : static_cast<int>(number);
}

// The value of the first key of keys that the section holds; empty when none.
CStdStr FirstPresent(const IniSection& section, std::initializer_list<CStdStr> keys) {
    CStdStr value;
    for (const CStdStr& key : keys) {
        // Being present is what counts: a key for which GetValue gives true ends the search even
        // when its value is empty, so an empty specific entry hides a general one.
        if (section.GetValue(key, value)) {
            return value;
        }
    }
    return CStdStr();
}

// Fall-back A.
CStdStr ValueA(const IniSection& section, const CStdStr& key, const CStdStr& token) {
    // For key "NWLevel", token "X64" and language L the order is "NWLevel.L.X64", "NWLevel.X64",
    // "NWLevel.L", "NWLevel". Platform therefore outranks language when only one of them matches.
    // Without a language the two spellings that contain it are left out, as they would hold an
    // empty part.
    const CStdStr language = NlsFile::GetLangIdText();
    if (language.empty()) {
        return FirstPresent(section, {key + "." + token, key});
    }
    return FirstPresent(section, {key + "." + language + "." + token, key + "." + token,
                                  key + "." + language, key});
}

// Fall-back B.
CStdStr ValueB(const IniSection& section, const CStdStr& stream, const CStdStr& keyWord,
               const CStdStr& token) {
    // The two spellings differ in where the dot stands: stream "PCL" with key word "INF" is looked
    // up as "PCLINF.X64", then as "PCL.INF".
    return FirstPresent(section, {stream + keyWord + "." + token, stream + "." + keyWord});
}

// Fall-back C.
CStdStr NameC(const IniSection& section, const CStdStr& stream, const CStdStr& token) {
    // For stream "PCL" on X64 this tries "PCLName.X64", then "PCLName".
    return FirstPresent(section, {stream + "Name." + token, stream + "Name"});
}

// A former name has no fall-back: only the key with the platform token counts, such as
// "OldName.PCLName.X64". Empty when it is absent.
CStdStr OldName(const IniSection& section, const CStdStr& stream, const CStdStr& token) {
    CStdStr value;
    section.GetValue("OldName." + stream + "Name." + token, value);
    return value;
}

// The streams of a "Streams" value: split at commas, blanks around each name dropped, empty names
// skipped.
std::vector<CStdStr> SplitStreams(const CStdStr& text) {
    std::vector<CStdStr> streams;
    Tokenizer tokenizer(text.c_str(), ',', Tokenizer::kSkipLeadingSpace);
    CStdStr token;
    while (tokenizer.NextToken(token)) {
        token.TrimLeft();
        token.TrimRight();
        if (!token.empty()) {
            streams.push_back(token);
        }
    }
    return streams;
}

// The streams of a model section; empty when it has no "Streams".
std::vector<CStdStr> StreamsOf(const IniSection& section) {
    CStdStr text;
    if (!section.GetValue("Streams", text)) {
        return {};
    }
    return SplitStreams(text);
}

CStdStr DefaultStream(const IniFile& list, const CStdStr& model) {
    const IniSection* section = list.GetSection(model);
    return section != nullptr ? ValueA(*section, "DefaultDriver", LocalToken()) : CStdStr();
}

// A stream counts as supported unless the list says otherwise: only a "<stream>.NOT.Supported"
// value that reads as 1 excludes it. A missing key, other text or a model without a section all
// give true.
bool StreamSupported(const IniFile& list, const CStdStr& model, const CStdStr& stream,
                     const CStdStr& token) {
    const IniSection* section = list.GetSection(model);
    if (section == nullptr) {
        return true;
    }
    return ReadNumber(ValueA(*section, stream + ".NOT.Supported", token)) != 1;
}

// An empty stream stands for the model's default one. StreamSupported gives true for a model
// without a section, so the section still has to be checked afterwards. On the two early returns
// out is untouched, but a missing key leaves it empty.
bool StreamValue(const IniFile& list, const CStdStr& model, CStdStr stream, CStdStr& out,
                 const CStdStr& token, const CStdStr& keyWord) {
    if (stream.empty()) {
        stream = DefaultStream(list, model);
    }
    if (!StreamSupported(list, model, stream, token)) {
        return false;
    }
    const IniSection* section = list.GetSection(model);
    if (section == nullptr) {
        return false;
    }
    out = ValueB(*section, stream, keyWord, token);
    return !out.empty();
}

// Whether stream of the model section has name as its driver name or former driver name.
bool StreamHasName(const IniSection& section, const CStdStr& stream, const CStdStr& name,
                   const CStdStr& token) {
    const CStdStr current = NameC(section, stream, token);
    if (!current.empty() && CompareIgnoreCase(current.c_str(), name.c_str()) == 0) {
        return true;
    }
    const CStdStr old = OldName(section, stream, token);
    return !old.empty() && CompareIgnoreCase(old.c_str(), name.c_str()) == 0;
}

// The first stream of the model section that has name as its driver name or former driver name.
bool FindNamedStream(const IniSection& section, const CStdStr& name, const CStdStr& token,
                     CStdStr* found) {
    for (const CStdStr& stream : StreamsOf(section)) {
        if (StreamHasName(section, stream, name, token)) {
            *found = stream;
            return true;
        }
    }
    return false;
}

// Calls visit(model, section) for every model of the list in order, section null when the model
// has none, until visit gives true; true when it did.
template <typename Visit>
bool VisitModels(const IniFile& list, Visit visit) {
    // The model names are collected before the first visit, so visit may call functions that walk
    // sections of the same list.
    std::vector<CStdStr> models;
    DriversIni::GetModels(models, CStdStr(), &list);
    for (const CStdStr& model : models) {
        if (visit(model, list.GetSection(model))) {
            return true;
        }
    }
    return false;
}

}  // namespace

DriversIni::DriversIni(const CStdStr& path)
    : list_(std::make_unique<IniFile>(false)),
      cache_(std::make_unique<CStdStringList>(CStdStringList::kNoDuplicates)) {
    // A failed read is only logged here, and the object then exists without a usable list.
    Initialize(path, list_.get());
}

DriversIni::~DriversIni() = default;

bool DriversIni::Initialize(const CStdStr& path) {
    // Cleared before the read, so names from the previous list are gone even when the new one
    // cannot be read.
    cache_->clear();
    return Initialize(path, list_.get());
}

bool DriversIni::IsOurDriver(const CStdStr& driverName) const {
    return IsOurDriver(driverName, list_.get(), cache_.get());
}

int DriversIni::GetNWLevel(const CStdStr& driverName) const {
    return GetNWLevel(driverName, list_.get());
}

bool DriversIni::Initialize(const CStdStr& path, IniFile* list) {
    IniFile& target = list != nullptr ? *list : Global().list;
    if (!target.Read(path)) {
        GetDebugLog() << "DriversIni::Initialize: could not read file " << path << std::endl;
        return false;
    }
    target.SetFileName(path);
    // Comparing addresses also catches a caller that passes the global list explicitly instead of
    // null.
    if (&target == &Global().list) {
        Global().cache.clear();
    }
    return true;
}

// The tests go from special to general: the 9x and NT 4 checks must come first, because what
// passes them is sorted only by 64-bit and Vista. A 64-bit system gives "V64" or "X64", a 32-bit
// one "V32" or "2K". These tokens are the suffixes used in the list's keys.
CStdStr DriversIni::GetPlatformKey(const OSInfo& os) {
    if (os.Is9x()) {
        return "95";
    }
    if (os.GetType() == OSInfo::kWinNT4) {
        return "NT";
    }
    if (os.Is64Bit()) {
        return os.IsVista() ? "V64" : "X64";
    }
    return os.IsVista() ? "V32" : "2K";
}

void DriversIni::GetManufacturers(std::vector<CStdStr>& manufacturers, const IniFile* list) {
    manufacturers.clear();
    IniSection* section = ListOr(list).GetSection("Manufacturer");
    if (section == nullptr) {
        // A list without a Manufacturer section is treated as having the single manufacturer
        // "Printer", so its models are read from the section of that name.
        manufacturers.push_back("Printer");
        return;
    }
    manufacturers = ValuesOf(*section);
}

// Joins the values of each manufacturer's section in manufacturer order. An empty filter takes
// them all, otherwise the name must match apart from case. A manufacturer without a section adds
// nothing, and a model listed twice appears twice.
void DriversIni::GetModels(std::vector<CStdStr>& models, const CStdStr& filter,
                           const IniFile* list) {
    models.clear();
    std::vector<CStdStr> manufacturers;
    GetManufacturers(manufacturers, list);
    for (const CStdStr& manufacturer : manufacturers) {
        if (!filter.empty() && CompareIgnoreCase(manufacturer.c_str(), filter.c_str()) != 0) {
            continue;
        }
        IniSection* section = ListOr(list).GetSection(manufacturer);
        if (section == nullptr) {
            continue;
        }
        const std::vector<CStdStr> values = ValuesOf(*section);
        models.insert(models.end(), values.begin(), values.end());
    }
}

CStdStr DriversIni::GetValue(const CStdStr& model, const CStdStr& key, const IniFile* list) {
    const IniSection* section = ListOr(list).GetSection(model);
    return section != nullptr ? ValueA(*section, key, LocalToken()) : CStdStr();
}

CStdStr DriversIni::GetDefaultStream(const CStdStr& model) {
    return DefaultStream(Global().list, model);
}

bool DriversIni::IsStreamSupported(const CStdStr& model, const CStdStr& stream, const OSInfo& os) {
    return StreamSupported(Global().list, model, stream, GetPlatformKey(os));
}

bool DriversIni::GetStreams(const CStdStr& model, std::vector<CStdStr>& streams, const OSInfo& os) {
    streams.clear();
    const IniSection* section = Global().list.GetSection(model);
    CStdStr text;
    // Streams is read here rather than through StreamsOf to tell a missing key from an empty list:
    // false means there is no such entry, while true with no streams means none is supported.
    if (section == nullptr || !section->GetValue("Streams", text)) {
        return false;
    }
    const CStdStr token = GetPlatformKey(os);
    for (const CStdStr& stream : SplitStreams(text)) {
        if (StreamSupported(Global().list, model, stream, token)) {
            streams.push_back(stream);
        }
    }
    return true;
}

bool DriversIni::GetStreamsForCurrentOS(const CStdStr& model, std::vector<CStdStr>& streams) {
    return GetStreams(model, streams, OSInfo());
}

// Support is not checked here, so a stream marked as unsupported still gives its name. Without a
// section out is untouched. Without a name it is emptied and the result is false.
bool DriversIni::GetDriverName(const CStdStr& model, const CStdStr& stream, CStdStr& out) {
    const CStdStr chosen = stream.empty() ? GetDefaultStream(model) : stream;
    const IniSection* section = Global().list.GetSection(model);
    if (section == nullptr) {
        return false;
    }
    out = NameC(*section, chosen, LocalToken());
    return !out.empty();
}

CStdStr DriversIni::GetOldDriverName(const IniSection& modelSection, const CStdStr& stream) {
    return OldName(modelSection, stream, LocalToken());
}

bool DriversIni::GetStreamValue(const CStdStr& model, const CStdStr& stream, CStdStr& out,
                                const OSInfo& os, const CStdStr& keyWord) {
    return StreamValue(Global().list, model, stream, out, GetPlatformKey(os), keyWord);
}

bool DriversIni::GetInfName(const CStdStr& model, const CStdStr& stream, CStdStr& out) {
    return GetStreamValue(model, stream, out, OSInfo(), "INF");
}

bool DriversIni::IsScanner(const CStdStr& model) {
    IniSection* section = Global().list.GetSection("Scanners");
    if (section == nullptr) {
        return false;
    }
    // Each value is copied because trimming changes it. The model passed in is compared untrimmed.
    for (CStdStr value : ValuesOf(*section)) {
        value.TrimLeft();
        value.TrimRight();
        if (CompareIgnoreCase(value.c_str(), model.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

bool DriversIni::IsOurDriver(const CStdStr& driverName, const IniFile* list,
                             CStdStringList* cache) {
    CStdStringList& names = cache != nullptr ? *cache : Global().cache;
    // An empty cache means not filled yet, so a list that yields no names is walked again on each
    // call. Otherwise the list is read once and later changes to it show only after the cache is
    // cleared.
    if (names.empty()) {
        const CStdStr token = LocalToken();
        VisitModels(ListOr(list), [&](const CStdStr&, const IniSection* section) {
            if (section == nullptr) {
                return false;
            }
            for (const CStdStr& stream : StreamsOf(*section)) {
                const CStdStr name = NameC(*section, stream, token);
                if (!name.empty()) {
                    names.Add(name);
                }
                const CStdStr old = OldName(*section, stream, token);
                if (!old.empty()) {
                    names.Add(old);
                }
            }
            // False keeps VisitModels going, since names are needed from every model.
            return false;
        });
    }
    return names.Contains(driverName);
}

// driverName may be a model name or the current or former driver name of one of its streams. The
// first model that matches ends the search, even if it has no NWLevel, and the result is then -1,
// the same as for no match.
int DriversIni::GetNWLevel(const CStdStr& driverName, const IniFile* list) {
    const IniFile& source = ListOr(list);
    const CStdStr token = LocalToken();
    int level = -1;
    VisitModels(source, [&](const CStdStr& model, const IniSection* section) {
        CStdStr stream;
        if (CompareIgnoreCase(model.c_str(), driverName.c_str()) != 0 &&
            (section == nullptr || !FindNamedStream(*section, driverName, token, &stream))) {
            return false;
        }
        const CStdStr value = GetValue(model, "NWLevel", &source);
        level = value.empty() ? -1 : ReadNumber(value);
        return true;
    });
    return level;
}

bool DriversIni::HasDriverInf(const CStdStr& driverName, const IniFile* list) {
    const IniFile& source = ListOr(list);
    const CStdStr token = LocalToken();
    // A matching model whose stream is unsupported or has no INF value does not end the search, so
    // a later model with the same driver name can still give true. Within one model only the first
    // matching stream is tried.
    return VisitModels(source, [&](const CStdStr& model, const IniSection* section) {
        CStdStr stream;
        CStdStr inf;
        return section != nullptr && FindNamedStream(*section, driverName, token, &stream) &&
               StreamValue(source, model, stream, inf, token, "INF");
    });
}

// The reference allows direct edits, which the name cache does not notice. Whoever changes the
// list this way has to call OnGlobalListChanged afterwards, or IsOurDriver keeps answering from
// the old names.
IniFile& DriversIni::GetGlobalList() {
    return Global().list;
}

void DriversIni::ClearGlobalList() {
    Global().list.Clear();
    Global().cache.clear();
}

void DriversIni::OnGlobalListChanged() {
    Global().cache.clear();
}

// Also drops the file name, which ClearGlobalList does not set, so that no path carries over from
// one test to the next.
void DriversIni::ResetForTests() {
    Global().list.Clear();
    Global().list.SetFileName(CStdStr());
    Global().cache.clear();
}
