/*
 * Reads a driver INF and picks the install section for a hardware model on the running Windows.
 * The constructor resolves the path, parses the file and gathers the string table, and the queries
 * work on that state. A model query goes from GetDecoratedSection through the [Manufacturer] lines
 * to the models section each line names, and stops at the first hardware id that matches. The
 * walks use the current position kept by the section itself, so even const queries move a position
 * that other walks of the same section share.
 */
#include "core/InfFile.h"

#include "core/InfResolver.h"
#include "core/LangIdToHex.h"
#include "core/NlsFile.h"
#include "core/OSInfo.h"
#include "core/SystemPath.h"
#include "core/Tokenizer.h"
#include "platform/MachineProfile.h"
#include "platform/SystemInfo.h"

namespace {

// True for a path with a drive ("C:...") or one that starts at a root ("\..." or "/...").
bool IsAbsolute(const CStdStr& path) {
    return (path.size() >= 2 && path[1] == ':') ||
           (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

}  // namespace

CStdStr InfFile::GetArchitectureWord() {
    platform::SystemInfo info;
    platform::GetSystemInfo(&info);
    switch (info.processorArchitecture) {
        case platform::kArchitectureIa64:
            return "IA64";
        case platform::kArchitectureAmd64:
            return "amd64";
        default:
            return "x86";
    }
}

std::vector<CStdStr> InfFile::SplitFields(const CStdStr& value) {
    std::vector<CStdStr> fields;
    Tokenizer(value.c_str(), ',', Tokenizer::kQuotes | Tokenizer::kSkipLeadingSpace)
        .GetAllTokens(fields);
    return fields;
}

std::vector<CStdStr> InfFile::GetDecorations() {
    return OSInfo().IsXPOrLater() ? GetNtDecorations() : std::vector<CStdStr>();
}

std::vector<CStdStr> InfFile::GetNtDecorations() {
    const OSInfo os;
    const CStdStr arch = GetArchitectureWord();
    const unsigned major = os.GetMajorVersion();
    const unsigned minor = os.GetMinorVersion();
    std::vector<CStdStr> decorations(6);
    // The order runs from the most to the least specific entry, and ModelsSectionOf relies on it.
    // On x64 with version 6.0 the list is NTamd64.6.0, NTamd64.6, NTamd64, NT.6.0, NT.6, NT.
    decorations[0].Format("NT%s.%u.%u", arch.c_str(), major, minor);
    decorations[1].Format("NT%s.%u", arch.c_str(), major);
    decorations[2].Format("NT%s", arch.c_str());
    decorations[3].Format("NT.%u.%u", major, minor);
    decorations[4].Format("NT.%u", major);
    decorations[5] = "NT";
    return decorations;
}

CStdStr InfFile::ModelsSectionOf(const std::vector<CStdStr>& fields,
                                 const std::vector<CStdStr>& decorations) {
    if (fields.empty()) {
        return CStdStr();
    }
    // The decorations form the outer loop so that their order decides, not the order of the
    // fields. For "Mfg,NTamd64,NTamd64.6.0" on x64 version 6.0 the result is "Mfg.NTamd64.6.0",
    // although NTamd64 stands first in the line.
    for (const CStdStr& decoration : decorations) {
        for (size_t i = 1; i < fields.size(); ++i) {
            if (CompareIgnoreCase(fields[i].c_str(), decoration.c_str()) == 0) {
                return fields[0] + "." + decoration;
            }
        }
    }
    return fields[0];
}

InfFile::InfFile(CStdStr path) : IniFile(false) {
    SetFileName(ResolvePath(path));
    // The syntax must be set before Read, which looks at it for every line, and BuildStrings needs
    // the sections that Read leaves behind.
    SetInfSyntax(true);
    Read(GetFileName());
    BuildStrings();
}

InfFile::~InfFile() = default;

CStdStr InfFile::ResolvePath(const CStdStr& path) {
    if (path.Find("..") < 0 || IsAbsolute(path)) {
        return path;
    }
    CStdStr folder = SystemPath(SystemPath::kWorkingFolder, false).GetDir();
    CStdStr rest = path;
    // Each round drops the three characters of one "..\" and moves one folder up. From
    // "D:\Pkg\Install\Win", "..\..\Drivers\a.inf" leaves "D:\Pkg" and "Drivers\a.inf".
    while (rest.Left(2) == "..") {
        rest = rest.Mid(3);
        folder = PathObject::FolderOf(folder).GetDir();
    }
    // A drive root such as "D:\" already ends in a backslash, so one is added only where it is
    // missing.
    if (folder.empty() || folder.back() != '\\') {
        folder += '\\';
    }
    return folder + rest;
}

void InfFile::BuildStrings() {
    AddStrings("Strings");
    const CStdStr langText = NlsFile::GetString("IS_LANG");
    size_t pos = 0;
    while (pos < langText.size() && (langText[pos] == ' ' || langText[pos] == '\t')) {
        ++pos;
    }
    const size_t start = pos;
    unsigned long long langId = 0;
    for (; pos < langText.size() && langText[pos] >= '0' && langText[pos] <= '9'; ++pos) {
        langId = langId * 10 + static_cast<unsigned>(langText[pos] - '0');
        // Checking after each digit keeps langId below 2^32 before the next multiplication, so the
        // 64-bit value cannot overflow however long the number is.
        if (langId > 0xFFFFFFFFull) {
            return;  // too large for a language id
        }
    }
    if (pos == start) {
        return;
    }
    const unsigned int id = static_cast<unsigned int>(langId);
    // The id 1031 is 0x0407: its low byte gives "Strings.0007", then the full id gives
    // "Strings.0407". The full id comes last because a later section overwrites the keys of an
    // earlier one.
    AddStrings("Strings." + LangIdToHex(id & 0xFF));
    AddStrings("Strings." + LangIdToHex(id));
}

void InfFile::AddStrings(const CStdStr& sectionName) {
    IniSection* section = GetSection(sectionName);
    if (section == nullptr || !section->First()) {
        return;
    }
    CStdStr name;
    CStdStr value;
    for (; section->GetCurrentValue(name, value); section->Next()) {
        name.MakeLower();
        strings_[name] = value;
    }
}

CStdStr InfFile::GetClass() const {
    return GetValue("Version", "Class");
}

CStdStr InfFile::GetResolvedString(CStdStr text) const {
    InfResolver resolver(&strings_);
    return resolver.Resolve(text);
}

CStdStr InfFile::GetDecoratedSection(CStdStr model) const {
    model.MakeUpper();
    return SearchManufacturers(model, GetArchitectureWord());
}

CStdStr InfFile::SearchManufacturers(const CStdStr& upperModel, const CStdStr& arch) const {
    const std::vector<CStdStr> decorations = GetDecorations();
    IniSection* manufacturers = GetSection("Manufacturer");
    if (manufacturers == nullptr || !manufacturers->First()) {
        return CStdStr();
    }
    CStdStr name;
    CStdStr value;
    for (; manufacturers->GetCurrentValue(name, value); manufacturers->Next()) {
        const std::vector<CStdStr> fields = SplitFields(value);
        if (fields.empty()) {
            continue;
        }
        const CStdStr modelsSection = ModelsSectionOf(fields, decorations);
        // A models section that is missing or has no match gives an empty text, and the search
        // goes on with the next manufacturer.
        const CStdStr installSection = SearchModels(modelsSection, upperModel, arch);
        if (!installSection.empty()) {
            return installSection;
        }
    }
    return CStdStr();
}

CStdStr InfFile::SearchModels(const CStdStr& sectionName, const CStdStr& upperModel,
                              const CStdStr& arch) const {
    IniSection* models = GetSection(sectionName);
    if (models == nullptr || !models->First()) {
        return CStdStr();
    }
    CStdStr name;
    CStdStr value;
    for (; models->GetCurrentValueWithDups(name, value); models->Next()) {
        const std::vector<CStdStr> fields = SplitFields(value);
        for (size_t i = 1; i < fields.size(); ++i) {
            CStdStr id = fields[i];
            const int backslash = id.ReverseFind('\\');
            if (backslash > 0) {
                id = id.Mid(backslash + 1);
            }
            // NOTE: an empty id (or one that ends in "\") would occur in every model text and so
            // match any model; it matches none.
            if (id.empty()) {
                continue;
            }
            id.MakeUpper();
            // The id must occur in the model, not the other way round: id VANTRELM1100 matches
            // model VANTRELM1100X, but id ORVO6X does not match model ORVO6. Find relies on both
            // texts being in upper case.
            if (CompareIgnoreCase(id.c_str(), upperModel.c_str()) != 0 &&
                upperModel.Find(id.c_str()) < 0) {
                continue;
            }
            const CStdStr install = fields[0];
            // These suffixes are tried on every Windows version, unlike the decorations of the
            // models section. The undecorated name is returned without a check that the file has
            // such a section.
            for (const CStdStr& decorated : {install + ".NT" + arch, install + ".NT"}) {
                if (GetSection(decorated) != nullptr) {
                    return decorated;
                }
            }
            return install;
        }
    }
    return CStdStr();
}
