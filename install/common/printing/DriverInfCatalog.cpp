/*
 * Turns a set of printer driver INF files into a list of makers, models and model sections. Build
 * drives the flow: ReadInf gathers the models into records keyed by model and maker, so the PS and
 * PCL drivers of one printer meet in one record; then the records are finished, an existing list
 * is read and refreshed against the INFs at hand, and the records are filed into it. The refresh
 * comes before the filing because filing replaces whole model sections. Model names are cut at
 * stream words, handed out by one process-wide cursor that a walk must run to its end.
 */
#include "printing/DriverInfCatalog.h"

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/FileFinder.h"
#include "core/InfFile.h"
#include "core/OSInfo.h"
#include "core/Tokenizer.h"
#include "platform/FileSystem.h"
#include "platform/TestReset.h"
#include "script/ProductIni.h"

void TrimAndUnquote(CStdStr& text) {
    IniFile::TrimValue(text);
}

namespace DriverInfCatalog {

namespace {

// The words that mark a stream in a driver name, and the position NextStreamWord hands out.
struct StreamWords {
    std::vector<CStdStr> words;
    // Index of the next word to hand out. NextStreamWord puts it back to 0 after the last word, so
    // a completed walk leaves the next one starting at the first word.
    size_t position = 0;
    // Set even when product.ini can't be read, so the file is tried once and not again on every
    // call; a reset clears it.
    bool loaded = false;
};

void ResetStreamWords();

// Holds the single instance in a function static, built on first use. There is no lock around the
// words or the position, so callers must not walk them from several threads at once.
StreamWords& Words() {
    static StreamWords words;
    // Exists for its initialiser alone: the reset hook is registered once, on the first call.
    [[maybe_unused]] static const bool registered = platform::RegisterTestReset(&ResetStreamWords);
    return words;
}

void ResetStreamWords() {
    Words() = StreamWords();
}

// A value read as a decimal integer, as atoi reads it (text that is no number gives 0).
long DecimalValue(const CStdStr& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

// The platform token an INF serves on this machine, or empty when it serves none.
CStdStr OsToken(const IniFile& inf) {
    CStdStr token = inf.GetValue("VERSION", "QK_DRV_OS");
    if (EqualIgnoreCase(token, "MERGED")) {
        // A merged INF lists several platforms. With "X64,V64" on a 64-bit machine before Vista
        // the wanted word is "X64" and that entry becomes the token; without a list, X64 is
        // assumed.
        const CStdStr merged = inf.GetValue("VERSION", "QK_DRV_MERGED_OS");
        if (merged.empty()) {
            token = "X64";
        } else {
            const OSInfo os;
            const char* wanted =
                os.Is64Bit() ? (os.IsVista() ? "V64" : "X64") : (os.IsVista() ? "V32" : "2000");
            std::vector<CStdStr> kinds;
            Tokenizer(merged.c_str(), ',', Tokenizer::kSkipLeadingSpace).GetAllTokens(kinds);
            // When no entry matches, the token stays "MERGED", fails the check against the known
            // tokens below and comes back empty, which makes ReadInf skip the INF.
            for (const CStdStr& kind : kinds) {
                if (EqualIgnoreCase(kind, wanted)) {
                    token = kind;
                    break;
                }
            }
        }
    }
    token.MakeUpper();
    // Two INF spellings are mapped to the short tokens used in record keys: "2000" becomes "2K"
    // and "9X" becomes "95".
    if (token == "2000") {
        token = "2K";
    } else if (token == "9X") {
        token = "95";
    }
    for (const char* known : {"2K", "NT", "95", "X64", "V64", "V32"}) {
        if (token == known) {
            return token;
        }
    }
    return CStdStr();
}

// The qualifier of a "QK_DRV_DEFAULT"/"QK_DRV_INSTALL" name: its last four characters when it is
// exactly five longer than the key word, else empty.
CStdStr Qualifier(const CStdStr& upperName, const CStdStr& keyWord) {
    // "QK_DRV_DEFAULT_ABCD" has 19 characters against 14 for the key word, so it yields "ABCD";
    // the fifth character from the end is taken as a separator without being checked. The bare key
    // word yields an empty qualifier.
    return upperName.size() == keyWord.size() + 5 ? upperName.Right(4) : CStdStr();
}

// The folder word of INF paths for a platform token.
CStdStr OsFolderWord(const CStdStr& os) {
    if (os == "NT") {
        return "WIN_NT.40";
    }
    if (os == "95") {
        return "WIN_9X";
    }
    if (os == "2K") {
        return "WIN_2000";
    }
    // X64, V64 and V32 serve as their own folder word.
    return os;
}

}  // namespace

// Hands out the next word and returns whether more follow. The last word comes with false, so a
// caller must use the word before testing the result; with the words PS and PCL the calls give
// PS/true, PCL/false, then PS/true again.
bool NextStreamWord(CStdStr& word) {
    StreamWords& words = Words();
    if (!words.loaded) {
        LoadStreamWords();
    }
    if (words.words.empty()) {
        word.clear();
        return false;
    }
    if (words.position >= words.words.size()) {
        words.position = 0;
    }
    word = words.words[words.position++];
    if (words.position < words.words.size()) {
        return true;
    }
    words.position = 0;
    return false;
}

void LoadStreamWords() {
    StreamWords& words = Words();
    // Clearing the words and the position first makes a repeated load replace the old words and
    // restart the walk.
    words.words.clear();
    words.position = 0;
    words.loaded = true;
    IniFile product(false);
    if (product.Read(InfFile::ResolvePath("..\\config\\product.ini"))) {
        const CStdStr streams = product.GetValue("GENERAL", "Streams");
        Tokenizer(streams.c_str(), ',', Tokenizer::kSkipLeadingSpace).GetAllTokens(words.words);
    }
    // Covers both an unreadable product.ini and a missing or empty Streams value, so a load never
    // leaves the word list empty.
    if (words.words.empty()) {
        words.words = {"PS", "PCL", "XL", "GDI"};
    }
}

// Cuts the driver name at each stream word found after a space. With the default words, "Alpha 200
// PCL 6" has " PCL" at position 9 and becomes "Alpha 200"; the drivers of one printer thus share a
// model name. The match is on the start of a word, so " PS" also cuts at " PS3".
CStdStr ModelNameFromDriverName(const CStdStr& driverName) {
    CStdStr model = driverName;
    CStdStr word;
    bool more = true;
    // The loop tests the flag only after using the word, since the last word arrives together with
    // false. Running to the end also leaves the shared cursor at the first word for the next name.
    while (more) {
        more = NextStreamWord(word);
        if (word.empty()) {
            continue;
        }
        const int at = model.Find((" " + word).c_str());
        // A match at position 0 is ignored, as cutting there would leave an empty model name.
        if (at > 0) {
            model = model.Left(at);
        }
    }
    model.TrimLeft();
    model.TrimRight();
    return model;
}

// Adds what one INF says about one emulation to the record. Keys are built from the upper-cased
// type and often the platform: type "pcl6" on X64 gives "PCL6Inf.X64". RefreshModelSection later
// takes such keys apart, so their form must stay in step with it. An info section without a type
// adds nothing.
void AddEmulation(DriverModelRecord& record, IniSection& infoSection, const CStdStr& driverName,
                  const CStdStr& hardwareId, const PathObject& inf, const CStdStr& os) {
    CStdStr type;
    if (!infoSection.GetValue("QK_DRV_TYPE", type) || type.empty()) {
        return;
    }
    CStdStr display;
    if (!infoSection.GetValue("QK_DRV_TYPE_DISPLAYSTR", display)) {
        display = type;
    }
    type.MakeUpper();
    display.MakeUpper();
    if (!hardwareId.empty()) {
        // This key carries no platform, unlike the INF and display keys.
        record.SetValue(type + "PNPId", hardwareId);
    }
    static const CStdStr kDefault = "QK_DRV_DEFAULT";
    static const CStdStr kInstall = "QK_DRV_INSTALL";
    CStdStr name;
    CStdStr value;
    infoSection.First();
    // The walk includes repeated names, because one info section can hold the same key more than
    // once.
    for (; infoSection.GetCurrentValueWithDups(name, value); infoSection.Next()) {
        name.MakeUpper();
        if (name.Left(kDefault.size()) == kDefault) {
            if (DecimalValue(value) > 0) {
                record.SetQualifiedValue("DefaultDriver", type, Qualifier(name, kDefault), os);
            }
        } else if (name.Left(kInstall.size()) == kInstall) {
            // Zero marks the type as not supported, and a value that is no number counts as zero
            // too. "QK_DRV_INSTALL_ABCD=0" for PCL6 sets "PCL6.NOT.Supported" under qualifier ABCD
            // and this platform.
            if (DecimalValue(value) == 0) {
                record.SetQualifiedValue(type + ".NOT.Supported", "1", Qualifier(name, kInstall),
                                         os);
            }
        }
    }
    record.SetValue(type + "Inf." + os, inf.GetName());
    record.SetInfPath(type, os, inf);
    CStdStr nameKey = type + "Name";
    const CStdStr current = record.GetValue(nameKey);
    // The first driver name takes the plain key, such as "PCL6Name". A different name met later
    // goes to "PCL6Name.X64" for its platform, so the first one isn't overwritten; a name
    // differing only in case counts as the same.
    if (!current.empty() && !EqualIgnoreCase(current, driverName)) {
        nameKey += "." + os;
    }
    record.SetValue(nameKey, driverName);
    const CStdStr displayKey = type + "Display." + os;
    // The first display text for a type and platform wins.
    if (record.GetValue(displayKey).empty()) {
        record.SetValue(displayKey, display);
    }
    record.AddStream(type);
}

// Follows each model line through the INF: maker line to models section, model line to install
// section, and from there through QK_DRV_INFO to the info section given to AddEmulation. An INF
// that can't be read, serves no platform here or has no manufacturer section is skipped whole, and
// a model line with a broken link is skipped alone.
void ReadInf(const PathObject& infPath, ModelRecordList& records) {
    IniFile inf(false);
    inf.SetInfSyntax(true);
    if (!inf.Read(infPath.GetFullPath())) {
        return;
    }
    const CStdStr os = OsToken(inf);
    IniSection* manufacturers = inf.GetSection("MANUFACTURER");
    if (os.empty() || manufacturers == nullptr) {
        return;
    }
    const std::vector<CStdStr> decorations = InfFile::GetDecorations();

    // Each manufacturer line: the maker's name and its models section. The name is the line's
    // own ("Maker (PS)"=PSModels is the maker "Maker (PS)"); only a line without a name takes
    // the base name of its models section. Taking the section's name would file the models of
    // one maker's PS and PCL INF files under two makers, one per section.
    struct Line {
        CStdStr manufacturer;
        // Points into the IniFile being read, so it must not outlive it; null when the named
        // section doesn't exist.
        IniSection* models;
    };
    std::vector<Line> lines;
    CStdStr name;
    CStdStr value;
    manufacturers->First();
    for (; manufacturers->GetCurrentValueWithDups(name, value); manufacturers->Next()) {
        Line line{name, nullptr};
        TrimAndUnquote(line.manufacturer);
        // A line without a value names its models section by its own name.
        CStdStr sectionName = name;
        if (!value.empty()) {
            const std::vector<CStdStr> fields = InfFile::SplitFields(value);
            if (line.manufacturer.empty() && !fields.empty()) {
                line.manufacturer = fields[0];
                TrimAndUnquote(line.manufacturer);
            }
            sectionName = InfFile::ModelsSectionOf(fields, decorations);
        }
        TrimAndUnquote(sectionName);
        line.models = inf.GetSection(sectionName);
        lines.push_back(line);
    }
    // The lines are gathered before any is processed because the maker name used below depends on
    // how many of them have a models section.
    size_t withModels = 0;
    for (const Line& line : lines) {
        withModels += line.models != nullptr ? 1 : 0;
    }

    for (Line& line : lines) {
        if (line.models == nullptr) {
            continue;
        }
        CStdStr manufacturer = line.manufacturer;
        // Dropping the suffixes brings "Maker (PS)" and "Maker (PCL)" under the single maker
        // "Maker", so their models can share records.
        manufacturer.Replace(" (PS)", "");
        manufacturer.Replace(" (PCL)", "");
        // An INF with exactly one usable maker line files its models under "PRINTER", whatever
        // that line says.
        if (withModels == 1) {
            manufacturer = "PRINTER";
        }
        manufacturer.TrimLeft();
        manufacturer.TrimRight();

        IniSection& models = *line.models;
        models.First();
        for (; models.GetCurrentValueWithDups(name, value); models.Next()) {
            CStdStr driverName = name;
            TrimAndUnquote(driverName);
            const std::vector<CStdStr> fields = InfFile::SplitFields(value);
            if (fields.empty()) {
                continue;
            }
            const CStdStr& installName = fields[0];
            // The last field is taken as the hardware id: "INST_A,ID_1,ID_2" gives ID_2, and
            // "INST_A" alone gives none.
            const CStdStr hardwareId = fields.size() > 1 ? fields.back() : CStdStr();
            const CStdStr infoName = inf.GetValue(installName, "QK_DRV_INFO");
            IniSection* info = infoName.empty() ? nullptr : inf.GetSection(infoName);
            if (info == nullptr) {
                continue;
            }
            const CStdStr model = ModelNameFromDriverName(driverName);
            // A record made by an earlier INF or line is reused, which is how several emulations
            // and platforms gather in one model.
            DriverModelRecord* record = records.Find(model, manufacturer);
            if (record == nullptr) {
                record = &records.Append(model, manufacturer);
            }
            const CStdStr netSupport = inf.GetValue(installName, "QK_DRV_NETSUPPORT");
            if (DecimalValue(netSupport) > 0) {
                record->SetValue("NWLevel", netSupport);
            }
            AddEmulation(*record, *info, driverName, hardwareId, infPath, os);
        }
    }
}

// Picks among INFs of the same file name by their folders, looking for the language mark and the
// platform's folder word in the upper-cased path. With no better match the first candidate stays
// chosen, so the order of the list matters. On false, found is left untouched.
bool FindInf(const InfList& infs, const CStdStr& fileName, const CStdStr& os, PathObject& found) {
    std::vector<const PathObject*> candidates;
    for (const PathObject& inf : infs) {
        if (EqualIgnoreCase(inf.GetName(), fileName)) {
            candidates.push_back(&inf);
        }
    }
    if (candidates.empty()) {
        return false;
    }
    const CStdStr mark = DriverModelRecord::LanguageMark();
    const CStdStr folderWord = OsFolderWord(os);
    const PathObject* chosen = candidates.front();
    for (const PathObject* candidate : candidates) {
        CStdStr chosenPath = chosen->GetFullPath();
        chosenPath.MakeUpper();
        const bool chosenHasMark = chosenPath.Find(mark.c_str()) >= 0;
        const bool chosenHasWord = chosenPath.Find(folderWord.c_str()) >= 0;
        // The search ends once the chosen path has both; until then a candidate replaces it by
        // bringing one that it lacks.
        if (chosenHasMark && chosenHasWord) {
            break;
        }
        CStdStr path = candidate->GetFullPath();
        path.MakeUpper();
        if (!chosenHasMark && path.Find(mark.c_str()) >= 0) {
            chosen = candidate;
        } else if (!chosenHasWord && path.Find(folderWord.c_str()) >= 0) {
            chosen = candidate;
        }
    }
    found = *chosen;
    return true;
}

void SetSectionInfPath(IniSection& section, const PathObject& inf, const CStdStr& stream,
                       const CStdStr& os) {
    const CStdStr key = stream + "InfPath." + os;
    CStdStr current;
    section.GetValue(key, current);
    current.MakeUpper();
    // A stored path that already carries the language mark is kept rather than replaced.
    if (current.Find(DriverModelRecord::LanguageMark().c_str()) >= 0) {
        return;
    }
    section.SetValue(key, inf.GetFullPath());
}

// Checks the INF names stored in one model section against the INFs at hand. Names that are gone
// are emptied, the paths of those found are updated, and the driver names of a stream without any
// INF left are emptied as well.
void RefreshModelSection(IniSection& section, const InfList& infs) {
    bool psFound = false;
    bool pclFound = false;
    // The names are copied first: setting values while walking would meet the keys set here.
    std::vector<std::pair<CStdStr, CStdStr>> values;
    CStdStr name;
    CStdStr value;
    for (bool more = section.First(); more && section.GetCurrentValue(name, value);
         section.Next()) {
        values.emplace_back(name, value);
    }
    for (const auto& [entryName, entryValue] : values) {
        CStdStr upper = entryName;
        upper.MakeUpper();
        // "PCL6Inf.X64" has "INF." at position 4, so the platform is what follows from position 8,
        // "X64". Path keys such as "PSInfPath.X64" don't match, because "P" and not a dot follows
        // "INF".
        const int at = upper.Find("INF.");
        if (at <= 0 || entryValue.empty()) {
            continue;
        }
        const CStdStr os = upper.Mid(at + 4);
        PathObject found;
        if (!FindInf(infs, entryValue, os, found)) {
            section.SetValue(entryName, CStdStr());
        } else if (upper.Left(2) == "PS") {
            psFound = true;
            SetSectionInfPath(section, found, "PS", os);
        } else if (upper.Left(3) == "PCL") {
            // PCL5 and PCL6 entries alike count as PCL and share one path key per platform, such
            // as "PCLInfPath.X64".
            pclFound = true;
            SetSectionInfPath(section, found, "PCL", os);
        }
    }
    if (psFound && pclFound) {
        return;
    }
    for (const auto& [entryName, entryValue] : values) {
        // "PCLName" follows "PCL6Name" and "PCL5Name": emptied only when no PCL INF was found.
        if (!pclFound &&
            (EqualIgnoreCase(entryName, "PCL6Name") || EqualIgnoreCase(entryName, "PCL5Name") ||
             EqualIgnoreCase(entryName, "PCLName"))) {
            section.SetValue(entryName, CStdStr());
        }
        if (!psFound && EqualIgnoreCase(entryName, "PSName")) {
            section.SetValue(entryName, CStdStr());
        }
    }
}

// Walks the list in three steps: the "manufacturer" section names the makers, each maker's section
// names its models, and each model has a section of its own. Names without a section are passed
// over.
void RefreshModels(IniFile& list, const InfList& infs) {
    std::vector<CStdStr> manufacturers;
    CStdStr name;
    CStdStr value;
    if (IniSection* section = list.GetSection("manufacturer")) {
        for (bool more = section->First(); more && section->GetCurrentValue(name, value);
             section->Next()) {
            if (!value.empty()) {
                manufacturers.push_back(value);
            }
        }
    } else {
        // A list without a "manufacturer" section is taken to have the single maker "Printer".
        manufacturers.push_back("Printer");
    }
    for (const CStdStr& manufacturer : manufacturers) {
        IniSection* section = list.GetSection(manufacturer);
        if (section == nullptr) {
            continue;
        }
        for (bool more = section->First(); more && section->GetCurrentValue(name, value);
             section->Next()) {
            if (IniSection* model = list.GetSection(value)) {
                RefreshModelSection(*model, infs);
            }
        }
    }
}

namespace {

// The model names (lowered) each manufacturer section (lowered name) lists, filled from the
// section when a build first files a model of that manufacturer and kept up to date after.
using ListedModels = std::unordered_map<std::string, std::unordered_set<std::string>>;

// Enters one record into the list: the maker if new, the model under its maker if not yet listed,
// and the model's section in any case. The counter moves on only when a maker is added, while the
// position is set by the caller.
void FileModel(IniFile& list, const DriverModelRecord& record, int position, int& counter,
               ListedModels& listed) {
    CStdStr key;
    key.Format("%s%d", "NewPrinter", position);
    const CStdStr& manufacturer = record.GetManufacturer();
    const CStdStr& model = record.GetModelName();
    IniSection* section = list.GetSection(manufacturer);
    if (section == nullptr) {
        list.AddSection(std::make_unique<IniSection>(manufacturer));
        section = list.GetSection(manufacturer);
        CStdStr entry;
        entry.Format("NewM%d", counter);
        // The existing section's own name is used where there is one; otherwise setting the value
        // goes to a section named "manufacturer".
        list.SetValue(list.GetSection("manufacturer") != nullptr
                          ? list.GetSection("manufacturer")->GetName()
                          : CStdStr("manufacturer"),
                      entry, manufacturer);
        ++counter;
    }
    const std::string sectionKey = ModelRecordList::LowerKey(manufacturer);
    auto models = listed.find(sectionKey);
    // The maker's section is read once per build and then answered from the set, which spares a
    // walk through the section for each model.
    if (models == listed.end()) {
        models = listed.emplace(sectionKey, std::unordered_set<std::string>()).first;
        CStdStr name;
        CStdStr value;
        for (bool more = section->First(); more && section->GetCurrentValue(name, value);
             section->Next()) {
            models->second.insert(ModelRecordList::LowerKey(value));
        }
    }
    // The insert succeeds only for a model not listed yet, so a known model keeps its present key
    // and gets no second entry.
    if (models->second.insert(ModelRecordList::LowerKey(model)).second) {
        section->SetValue(key, model);
    }
    // The old section goes first so that the record's values replace it instead of mixing with
    // values left from the list.
    list.RemoveSection(model);
    list.AddSection(record.MakeSection());
}

}  // namespace

void AddModel(IniFile& list, const DriverModelRecord& record, int position, int& counter) {
    // Starts with an empty set on each call, so the maker's section is read afresh and changes
    // made between calls are seen.
    ListedModels listed;
    FileModel(list, record, position, counter, listed);
}

void Build(const InfList& infs, const CStdStr& listPath, IniFile& list) {
    ModelRecordList records;
    for (const PathObject& inf : infs) {
        ReadInf(inf, records);
    }
    // Finishing waits until all INFs are read, since a later INF can still add to an earlier
    // record.
    for (const auto& record : records.GetRecords()) {
        record->Finish();
    }
    // An empty path means no list is read. The result of the read isn't checked, so the build goes
    // on from whatever the list holds.
    if (!listPath.empty()) {
        list.Read(PathObject(listPath).GetFullPath());
    }
    RefreshModels(list, infs);
    int counter = 1;
    int position = 0;
    ListedModels listed;
    for (const auto& record : records.GetRecords()) {
        FileModel(list, *record, position++, counter, listed);
    }
}

void CollectInfFiles(const PathObject& folder, InfList& infs) {
    PathObject pattern(folder);
    pattern.SetName("*.inf");
    for (FileFinder finder(pattern); finder.HasEntry(); finder.Next()) {
        // A folder whose name ends in .inf also matches the pattern and is left out here.
        if (finder.IsDots() || (finder.GetAttributes() & platform::kFileAttributeDirectory) != 0) {
            continue;
        }
        infs.push_back(finder.GetPath());
    }
}

// Goes through the subfolders before the folder's own files, so deeper INFs come earlier in the
// list; that order decides which candidate FindInf starts from.
void CollectInfFilesRecursive(const PathObject& folder, InfList& infs) {
    PathObject pattern(folder);
    pattern.SetName("*.*");
    for (FileFinder finder(pattern); finder.HasEntry(); finder.Next()) {
        if (finder.IsDots() || (finder.GetAttributes() & platform::kFileAttributeDirectory) == 0) {
            continue;
        }
        PathObject sub(folder);
        sub.AppendDir(finder.GetName());
        CollectInfFilesRecursive(sub, infs);
    }
    CollectInfFiles(folder, infs);
}

// Looks only at the files directly in each folder, while BuildFromFolder also descends into
// subfolders.
void BuildFromFolders(const SortedList<PathObject>& folders, const CStdStr& listPath,
                      IniFile& list) {
    InfList infs;
    for (const PathObject& folder : folders) {
        CollectInfFiles(folder, infs);
    }
    Build(infs, listPath, list);
}

void BuildFromFolder(const PathObject& folder, const CStdStr& listPath, IniFile& list) {
    InfList infs;
    CollectInfFilesRecursive(folder, infs);
    Build(infs, listPath, list);
}

void Register() {
    SetDriverListBuilder(&BuildFromFolders);
}

}  // namespace DriverInfCatalog
