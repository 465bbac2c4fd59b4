// CifDefine::getDefine and the define functions.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "core/CStdStringList.h"
#include "core/DebugLog.h"
#include "core/FileFinder.h"
#include "core/FileOp.h"
#include "core/IniFile.h"
#include "core/LanguageTable.h"
#include "core/NlsFile.h"
#include "core/OSInfo.h"
#include "core/PathObject.h"
#include "core/Registry.h"
#include "core/SystemPath.h"
#include "core/Tokenizer.h"
#include "platform/Environment.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/Library.h"
#include "script/CifDefine.h"
#include "script/CifExtReq.h"
#include "script/DriversIni.h"

namespace {

// The functions that take a mode compare it as written, without resolving references in it.
bool IsStopOnFail(const CStdStr& mode) {
    return EqualIgnoreCase(mode, "StopOnFail");
}

// Logs "Wrong number of parms for <name> define function." and gives false when the number of
// arguments lies outside minimum .. maximum.
bool CheckCount(const std::vector<CStdStr>& args, size_t minimum, size_t maximum,
                const char* name) {
    // The function name is not counted: "<ReadIni,a,b,c>" has 3 arguments. Callers check before
    // they resize the vector, as padding would hide missing fields.
    if (args.size() >= minimum && args.size() <= maximum) {
        return true;
    }
    GetDebugLog() << "CifDefine::getDefine: Wrong number of parms for <" << name
                  << "> define function." << std::endl;
    return false;
}

// Indices are not checked against the size, so callers must have verified the count or resized the
// vector first.
bool AnyMarker(const std::vector<CStdStr>& args, std::initializer_list<size_t> indices) {
    for (size_t index : indices) {
        if (CifDefine::IsMarker(args[index])) {
            return true;
        }
    }
    return false;
}

// Runs after the arguments are resolved, so the log shows the values that were really looked up.
// The indices must lie inside the vector.
void LogFailure(const char* message, const std::vector<CStdStr>& args,
                std::initializer_list<size_t> indices) {
    DebugLog& log = GetDebugLog();
    log << "CifDefine::getDefine: " << message << "(";
    const char* separator = "";
    for (size_t index : indices) {
        log << separator << args[index];
        separator = ", ";
    }
    log << ")" << std::endl;
}

// The call text without its angle brackets: every leading "<" and blank and every trailing blank
// and ">" removed.
CStdStr CallText(const CStdStr& value) {
    // "<ReadEnv,A>" gives "ReadEnv,A". For "<>" first is 1 and last is 0; the test for last below
    // first turns that into an empty text.
    const size_t first = value.find_first_not_of("< \t");
    if (first == CStdStr::npos) {
        return CStdStr();
    }
    const size_t last = value.find_last_not_of("> \t");
    return last < first ? CStdStr() : CStdStr(value.substr(first, last - first + 1));
}

// The signature of the host-name library's export.
using ResolveHostNameFunction = uint32_t (*)(char* host, char* buffer, uint32_t size,
                                             uint32_t* needed);

}  // namespace

// Both getDefine and CallFunction find their target here through findFunction. A new define
// function needs a row in this table as well as its declaration in the class.
const CifDefine::FunctionEntry CifDefine::kFunctions[] = {
    {"ReadReg", &CifDefine::readReg},
    {"ReadIni", &CifDefine::readIni},
    {"ReadIsf", &CifDefine::readIsf},
    {"ReadFileVer", &CifDefine::readFileVer},
    {"ReadEnv", &CifDefine::readEnv},
    {"ExistFile", &CifDefine::existFile},
    {"GetPrinterInfo", &CifDefine::getPrinterInfo},
    {"ExistReg", &CifDefine::existReg},
    {"SetLabel", &CifDefine::setLabel},
    {"GetToken", &CifDefine::getToken},
    {"ShortName", &CifDefine::shortName},
    {"VerifyHostName", &CifDefine::verifyHostName},
    {"GetLanguageDir", &CifDefine::getLanguageDir},
};

bool CifDefine::getDefine(CStdStr& value, const CStdStr& component) {
    // evaluating_ stops entries that refer to themselves; this stops long chains of different
    // entries. Depths 0 to 31 are let in and the next nested call is refused.
    if (depth_ >= kMaxDepth) {
        GetDebugLog() << "CifDefine::getDefine: defines nested deeper than " << kMaxDepth
                      << " levels -- " << value << std::endl;
        return false;
    }
    // Lowers the depth again on every way out, including the early returns below. A missed
    // decrement would use up the limit for later lookups.
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(depth_);

    // Leading blanks have to go first, because the first character decides which of the three
    // forms the value has.
    value.TrimLeft();
    // Needs a percent sign at both ends. "%A.B% text" fails the test and goes to resolveStrDefine,
    // whose second pass replaces the message reference. Dollar references are not looked at in
    // this branch.
    if (!value.empty() && value.front() == '%' && value.back() == '%') {
        value = NlsFile::Resolve(value);
        value.Replace(",", "\\,");
        return true;
    }
    if (value.empty() || value.front() != '<') {
        return resolveStrDefine(value, component);
    }

    value = CallText(value);
    std::vector<CStdStr> tokens;
    // The call is split before references are resolved, so a comma that comes in with a define's
    // value stays inside its argument.
    Tokenizer(value.c_str(), ',', Tokenizer::kSkipLeadingSpace).GetAllTokens(tokens);
    if (tokens.empty()) {
        return true;
    }
    const FunctionEntry* entry = findFunction(tokens[0]);
    if (entry == nullptr) {
        // Not a define function: the call text is the value.
        return true;
    }
    // "<ReadIni,$FILE$,Main,Path>" has four tokens: the first picks the function and the other
    // three become arguments 0 to 2, with $FILE$ still unresolved.
    Arguments args(tokens.begin() + 1, tokens.end());
    return (this->*entry->function)(args, value, component);
}

// The pointer leads into the static table, so callers neither own nor free it.
const CifDefine::FunctionEntry* CifDefine::findFunction(const CStdStr& name) {
    for (const FunctionEntry& entry : kFunctions) {
        if (EqualIgnoreCase(name, entry.name)) {
            return &entry;
        }
    }
    return nullptr;
}

// Takes the fields by value because the functions resize them and resolve them in place. An
// unknown name is an error here, whereas getDefine takes the call text as the value.
bool CifDefine::CallFunction(const CStdStr& name, std::vector<CStdStr> fields, CStdStr& value,
                             const CStdStr& component) {
    value.clear();
    const FunctionEntry* entry = findFunction(name);
    if (entry == nullptr) {
        GetDebugLog() << "CifDefine::CallFunction: no define function <" << name << ">."
                      << std::endl;
        return false;
    }
    return (this->*entry->function)(fields, value, component);
}

// Resolves in place and does not check the indices. A component reference without a component is a
// success that leaves the marker in the argument, so callers look for it with AnyMarker before
// they use the arguments.
bool CifDefine::resolveArguments(Arguments& args, std::initializer_list<size_t> indices,
                                 const CStdStr& component) {
    for (size_t index : indices) {
        if (!resolveStrDefine(args[index], component)) {
            return false;
        }
    }
    return true;
}

bool CifDefine::readReg(Arguments& args, CStdStr& value, const CStdStr& component) {
    if (!CheckCount(args, 2, 5, "ReadReg")) {
        return false;
    }
    // Fields that were left out become empty, so the fixed indices below are valid for any
    // permitted count.
    args.resize(5);
    // The mode at index 3 is left as written. The fallback at 4 is resolved even if it is not
    // needed, so one that cannot be resolved makes the define fail although the registry value
    // exists.
    if (!resolveArguments(args, {0, 1, 2, 4}, component)) {
        return false;
    }
    // The fallback is not tested: if it is used, its marker becomes the result, and if the
    // registry value is found, the result does not depend on it.
    if (AnyMarker(args, {0, 1, 2})) {
        value = kMutableMarker;
        return true;
    }
    Registry registry;
    RegistryValue read;
    if (registry.ReadValue(args[0], args[1], args[2], read)) {
        value = registry.ReadString(args[0], args[1], args[2]);
        return true;
    }
    if (IsStopOnFail(args[3])) {
        LogFailure("<ReadReg> define function failed for", args, {0, 1, 2});
        return false;
    }
    // With "SetOnFail" and "C:\App" as the last two fields, a missing registry value gives
    // "C:\App". With no mode, or an unknown one, the result is empty and still a success.
    value = EqualIgnoreCase(args[3], "SetOnFail") ? args[4] : CStdStr();
    return true;
}

bool CifDefine::readIni(Arguments& args, CStdStr& value, const CStdStr& component) {
    if (!CheckCount(args, 3, 4, "ReadIni")) {
        return false;
    }
    args.resize(4);
    if (!resolveArguments(args, {0, 1, 2}, component)) {
        return false;
    }
    if (AnyMarker(args, {0, 1, 2})) {
        value = kMutableMarker;
        return true;
    }
    const IniFile file(args[0], true);
    CStdStr read;
    // A missing section and a missing key are treated alike; both go on to the mode test below.
    if (const IniSection* section = file.GetSection(args[1]);
        section != nullptr && section->GetValue(args[2], read)) {
        value = read;
        return true;
    }
    if (IsStopOnFail(args[3])) {
        LogFailure("<ReadIni> define function failed for ", args, {0, 1, 2});
        return false;
    }
    // When getDefine makes the call, value still holds the call text, which would otherwise be
    // taken for the result.
    value.clear();
    return true;
}

bool CifDefine::readIsf(Arguments& args, CStdStr& value, const CStdStr& component) {
    // Comes before the count check, so without an install script the result is empty whatever the
    // arguments are.
    if (script_ == nullptr) {
        value.clear();
        return true;
    }
    if (!CheckCount(args, 2, 3, "ReadIsf")) {
        return false;
    }
    args.resize(3);
    if (!resolveArguments(args, {0, 1}, component)) {
        return false;
    }
    if (AnyMarker(args, {0, 1})) {
        value = kMutableMarker;
        return true;
    }
    const CStdStr& key = args[1];
    const bool stopOnFail = IsStopOnFail(args[2]);
    const bool allKeyNames = EqualIgnoreCase(key, "AllKeyNames");
    const bool allKeys = EqualIgnoreCase(key, "AllKeys");

    std::vector<CStdStr> sectionNames;
    // The first argument may list several sections: with "A|B" and a key that is "x" in A and "y"
    // in B, the result is "x|y". The same bar joins the keys found inside one section.
    Tokenizer(args[0].c_str(), '|', Tokenizer::kSkipLeadingSpace).GetAllTokens(sectionNames);
    value.clear();
    for (const CStdStr& sectionName : sectionNames) {
        IniSection* section = script_->GetSection(sectionName);
        CStdStr part;
        bool found = false;
        if (section != nullptr && !allKeyNames && !allKeys) {
            found = section->GetValue(key, part);
        } else if (section != nullptr) {
            // Moves the section's own cursor, so a walk over the same section must not be in
            // progress elsewhere. First covers the empty section; after that GetCurrentValue ends
            // the loop.
            bool more = section->First();
            CStdStr name;
            CStdStr line;
            while (more && section->GetCurrentValue(name, line)) {
                // For the entries a=1, b=0, c= and d=5, AllKeys collects the values "1|0|5", while
                // AllKeyNames collects "a|d", leaving out names whose trimmed value is empty or
                // "0".
                CStdStr item = line;
                if (allKeyNames) {
                    CStdStr trimmed = line;
                    trimmed.TrimLeft();
                    trimmed.TrimRight();
                    item = trimmed.empty() || trimmed == "0" ? CStdStr() : name;
                }
                if (!item.empty()) {
                    part = part.empty() ? item : part + "|" + item;
                }
                section->Next();
            }
            // A section that exists but adds no item counts as not found, so StopOnFail applies to
            // it as well.
            found = !part.empty();
        }
        if (!found) {
            // A section that lacks the key contributes nothing; the earlier parts are kept.
            if (stopOnFail) {
                LogFailure("<ReadIsf> define function failed for ", {sectionName, key}, {0, 1});
                // Drops the parts gathered from earlier sections, so that a failure leaves no
                // incomplete list behind.
                value.clear();
                return false;
            }
            continue;
        }
        value = value.empty() ? part : value + "|" + part;
    }
    return true;
}

bool CifDefine::readFileVer(Arguments& args, CStdStr& value, const CStdStr& component) {
    // The count has to be tested first, since resolving reads argument 0 without a check.
    if (!CheckCount(args, 1, 1, "ReadFileVer") || !resolveArguments(args, {0}, component)) {
        return false;
    }
    value = AnyMarker(args, {0}) ? CStdStr(kMutableMarker)
                                 : FileOp::GetFileVersion(PathObject(args[0]));
    return true;
}

bool CifDefine::readEnv(Arguments& args, CStdStr& value, const CStdStr& component) {
    if (!CheckCount(args, 1, 1, "ReadFileEnv")) {
        return false;
    }
    std::string expanded;
    const uint32_t length = platform::ExpandEnvironmentStrings(args[0], &expanded);
    // A length of 0 or one above the limit keeps the argument unexpanded, so once the count is
    // right the define succeeds.
    value = length >= 1 && length <= platform::kMaxExpandedLength ? CStdStr(expanded) : args[0];
    return true;
}

bool CifDefine::existFile(Arguments& args, CStdStr& value, const CStdStr& component) {
    if (!CheckCount(args, 1, 1, "ExistFile") || !resolveArguments(args, {0}, component)) {
        return false;
    }
    if (AnyMarker(args, {0})) {
        value = kMutableMarker;
    } else {
        // A missing file is an answer and not a failure; the words TRUE and FALSE are the define's
        // value.
        value = FileOp::FileExists(PathObject(args[0])) ? "TRUE" : "FALSE";
    }
    return true;
}

bool CifDefine::getPrinterInfo(Arguments& args, CStdStr& value, const CStdStr& component) {
    if (!CheckCount(args, 2, 4, "GetPrinterInfo")) {
        return false;
    }
    args.resize(4);
    if (!resolveArguments(args, {0, 1}, component)) {
        return false;
    }
    // The fourth field is optional. If it was left out, the empty text from the resize goes to
    // GetInfName.
    const bool hasStream = !args[3].empty();
    if (hasStream && !resolveArguments(args, {3}, component)) {
        return false;
    }
    if (AnyMarker(args, {0, 1}) || (hasStream && AnyMarker(args, {3}))) {
        value = kMutableMarker;
        return true;
    }
    CStdStr infName;
    // InfFile is the one kind of information known here. Any other word skips the lookup and ends
    // like a failed one: empty, or an error with StopOnFail.
    if (EqualIgnoreCase(args[1], "InfFile") && DriversIni::GetInfName(args[0], args[3], infName)) {
        value = infName;
        return true;
    }
    value.clear();
    if (IsStopOnFail(args[2])) {
        LogFailure("<GetPrinterInfo> define function failed for", args, {0, 1});
        return false;
    }
    return true;
}

bool CifDefine::existReg(Arguments& args, CStdStr& value, const CStdStr& component) {
    // Root, key and an optional value name; further fields are not read.
    if (!CheckCount(args, 2, SIZE_MAX, "ExistReg")) {
        return false;
    }
    // Works both ways: it adds an empty value name to a call with two fields and cuts off fields
    // after the third.
    args.resize(3);
    if (!resolveArguments(args, {0, 1, 2}, component)) {
        return false;
    }
    if (AnyMarker(args, {0, 1})) {
        value = kMutableMarker;
        return true;
    }
    Registry registry;
    // The value name is tested after it is resolved, so a reference that comes out empty also asks
    // for the key alone.
    const bool exists = args[2].empty() ? registry.KeyExists(args[0], args[1])
                                        : registry.ValueExists(args[0], args[1], args[2]);
    value = exists ? "TRUE" : "FALSE";
    return true;
}

bool CifDefine::setLabel(Arguments& args, CStdStr& value, const CStdStr& component) {
    // There is no count check: missing fields become empty and extra ones are dropped, so
    // compareTokens receives three. The middle one reaches it as written.
    args.resize(3);
    if (!resolveArguments(args, {0, 2}, component)) {
        return false;
    }
    if (AnyMarker(args, {0})) {
        value = kMutableMarker;
        return true;
    }
    value = CifExtReq::compareTokens(args) ? "TRUE" : "FALSE";
    return true;
}

bool CifDefine::getToken(Arguments& args, CStdStr& value, const CStdStr& component) {
    args.resize(3);
    if (!resolveArguments(args, {0}, component)) {
        return false;
    }
    if (AnyMarker(args, {0})) {
        value = kMutableMarker;
        return true;
    }
    value.clear();
    // Returns the empty result set just above, before the index or the delimiter is read.
    if (args[0].empty()) {
        return true;
    }
    // Text without leading digits gives 0 and so picks the first token. With "a,b,c" in the first
    // argument, index 1 gives "b".
    const long index = std::strtol(args[1].c_str(), nullptr, 10);
    // Just the first character of the third field is used; without that field the list is split at
    // commas.
    const char delimiter = args[2].empty() ? ',' : args[2][0];
    std::vector<CStdStr> tokens;
    Tokenizer(args[0].c_str(), delimiter, Tokenizer::kSkipLeadingSpace).GetAllTokens(tokens);
    // The sign is tested before the cast, because a negative index would become a huge unsigned
    // one. An index outside the list leaves the result empty.
    if (index >= 0 && static_cast<size_t>(index) < tokens.size()) {
        value = tokens[static_cast<size_t>(index)];
    }
    return true;
}

bool CifDefine::shortName(Arguments& args, CStdStr& value, const CStdStr& component) {
    if (!CheckCount(args, 1, 1, "ShortName") || !resolveArguments(args, {0}, component)) {
        return false;
    }
    // The short form must fit the 260 characters of a path buffer.
    constexpr size_t kBufferSize = 260;
    const std::string shortPath = platform::GetShortPathName(args[0]);
    if (shortPath.empty()) {
        GetDebugLog() << "CifDefine::getDefine: GetShortPathName failed with code "
                      << platform::GetLastError() << std::endl;
        value = args[0];
    } else {
        // The size leaves out the terminator, so 259 characters fit and 260 do not. The path is
        // then kept as given, as it is when the call fails.
        value = shortPath.size() < kBufferSize ? CStdStr(shortPath) : args[0];
    }
    return true;
}

bool CifDefine::verifyHostName(Arguments& args, CStdStr& value, const CStdStr& component) {
    if (!CheckCount(args, 2, 2, "VerifyHostName") || !resolveArguments(args, {0, 1}, component)) {
        return false;
    }
    const CStdStr& name = args[0];
    const CStdStr& host = args[1];
    // Set first, so that each early success below gives the name back unchanged. Only a resolved
    // host that equals the name replaces it with the host.
    value = name;
    if (host.empty()) {
        return true;
    }

    SystemPath folder(SystemPath::kPackageFolder);
    folder.AppendDir("Common");
    // A process can load only libraries of its own bitness, so the folder has to follow the build.
    folder.AppendDir(IsBuild64Bit() ? "x64" : "x86");
    PathObject pattern;
    pattern.SetDir(folder.GetDir());
    pattern.SetName("*hcp.dll");
    PathObject library;
    for (FileFinder finder(pattern); finder.HasEntry(); finder.Next()) {
        if ((finder.GetAttributes() & platform::kFileAttributeDirectory) == 0 && !finder.IsDots()) {
            library = finder.GetPath();
            break;
        }
    }
    // The path has a name only if the loop above found a file, so this is the test for no match.
    if (!library.HasName()) {
        GetDebugLog() << "Can't locate *hcp.dll in : " << folder.GetDir() << std::endl;
        return true;
    }

    platform::ModuleHandle module = platform::LoadLibrary(library.GetFullPath());
    if (module == nullptr) {
        return true;
    }
    const auto resolve = reinterpret_cast<ResolveHostNameFunction>(
        platform::GetProcAddress(module, "ResolveHostName"));
    if (resolve == nullptr) {
        platform::FreeLibrary(module);
        return true;
    }

    // The export takes a char pointer that is not const, so it gets a terminated copy that it may
    // write to.
    std::vector<char> hostCopy(host.begin(), host.end());
    hostCopy.push_back('\0');
    std::vector<char> buffer(32, '\0');
    uint32_t needed = 0;
    uint32_t result = resolve(hostCopy.data(), buffer.data(), 32, &needed);
    // The first try offers 32 bytes. If the export asks for 40, the buffer becomes 41 zeroed bytes
    // and the second call is told 40, which leaves a zero at the end.
    if (result == platform::kErrorInsufficientBuffer && needed != 0) {
        buffer.assign(static_cast<size_t>(needed) + 1, '\0');
        result = resolve(hostCopy.data(), buffer.data(), needed, &needed);
    }
    if (result != 0) {
        GetDebugLog() << "ResolveHostName failed with error code : " << result << std::endl;
    } else if (needed > 0) {
        // The length is bounded by the buffer, because a result that fills all 32 bytes has no
        // terminator.
        const CStdStr resolved(buffer.data(), strnlen(buffer.data(), buffer.size()));
        if (!resolved.empty() && CompareIgnoreCase(resolved.c_str(), name.c_str()) == 0) {
            value = host;
        }
    }
    // Comes after the last call through resolve, since that pointer is invalid once the library is
    // unloaded. The resolved text lies in this function's own buffer.
    platform::FreeLibrary(module);
    return true;
}

bool CifDefine::getLanguageDir(Arguments& args, CStdStr& value, const CStdStr& component) {
    if (!CheckCount(args, 1, 1, "GetLanguageDir") || !resolveArguments(args, {0}, component)) {
        return false;
    }
    PathObject pattern;
    pattern.SetDir(args[0]);
    pattern.SetName("*");
    CStdStringList folders(CStdStringList::kNoDuplicates);
    for (FileFinder finder(pattern); finder.HasEntry(); finder.Next()) {
        // "." and ".." are directories too, so the attribute alone would let them into the list of
        // language folders.
        if ((finder.GetAttributes() & platform::kFileAttributeDirectory) != 0 && !finder.IsDots()) {
            folders.Add(finder.GetName());
        }
    }
    const CStdStr matched = MatchLanguage(NlsFile::GetAvailableLanguages(), CStdStr());
    // The match serves only as a yes or no: with no match among the available languages the user's
    // locale code is wanted, otherwise the current message language. SelectLanguage then chooses
    // from the folders found.
    const CStdStr wanted = matched.empty() ? GetUserLocaleCode() : NlsFile::GetLanguage();
    value = SelectLanguage(folders, wanted);
    return true;
}
