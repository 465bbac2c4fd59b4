/*
 * Lists the components that do not support the current language, with the languages they do have.
 * GetLanguageSupported reads the components from a configuration file, leaves out those whose skip
 * flag applies, and gives each as "name=codes"; Fill takes these entries apart again and builds
 * the rows. Language codes are compared ignoring case.
 */
#include "framework/controldata/LanguageGridData.h"

#include "core/ConfigFolder.h"
#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/IniFile.h"
#include "core/LanguageTable.h"
#include "core/NlsFile.h"
#include "core/Registry.h"
#include "core/Tokenizer.h"

namespace {

constexpr char kClmFileName[] = "install.clm";
constexpr char kComponentsSection[] = "Components";
constexpr char kSkipFlagKey[] = "SkipFlag";
constexpr char kLanguagesKey[] = "Languages";
// A SkipFlag names a registry value: root, key and value name.
constexpr size_t kSkipFlagFields = 3;

// The comma-separated fields of a value, leading blanks of each skipped.
std::vector<CStdStr> Fields(const CStdStr& value) {
    std::vector<CStdStr> fields;
    Tokenizer(value.c_str(), ',', Tokenizer::kSkipLeadingSpace).GetAllTokens(fields);
    return fields;
}

// Whether the component's SkipFlag says that it does not apply to this computer.
bool IsSkipped(const CStdStr& component, const IniSection& section) {
    CStdStr skipFlag;
    section.GetValue(kSkipFlagKey, skipFlag);
    if (skipFlag.empty()) {
        return false;
    }
    // A flag without exactly three fields is logged and the component stays in the list.
    const std::vector<CStdStr> fields = Fields(skipFlag);
    if (fields.size() != kSkipFlagFields) {
        GetDebugLog() << "LanguageBoxData::GetLanguageSupported: SkipFlag ignored, it needs "
                         "root, key and value name: Component = "
                      << component << ", SkipFlag = " << skipFlag << std::endl;
        return false;
    }
    // Only the presence of the registry value counts; its data is not read.
    return Registry().ValueExists(fields[0], fields[1], fields[2]);
}

}  // namespace

// Appends to the list without clearing it, so the caller passes an empty one; a missing file adds
// nothing.
void GetLanguageSupported(std::vector<CStdStr>& out) {
    PathObject path = GetConfigFolder();
    path.SetName(kClmFileName);
    if (!FileOp::FileExists(path)) {
        GetDebugLog() << "LanguageBoxData::GetLanguageSupported: CLM file does not exist: File = "
                      << path.GetFullPath() << std::endl;
        return;
    }
    IniFile clm(path.GetFullPath(), false);
    IniSection* components = clm.GetSection(kComponentsSection);
    if (components == nullptr || !components->First()) {
        return;
    }
    // Each component once, in the order its key first appears.
    CStdStr name;
    CStdStr value;
    // The steps that pass over a component use continue, which still runs Next, so the loop moves
    // on to the following one.
    for (; components->GetCurrentValue(name, value); components->Next()) {
        GetDebugLog() << "LanguageBoxData::GetLanguageSupported: Component name " << name
                      << std::endl;
        IniSection* section = clm.GetSection(name);
        // A component that is listed but has no section of its own is passed over without a log
        // line.
        if (section == nullptr || !section->First()) {
            continue;
        }
        if (IsSkipped(name, *section)) {
            GetDebugLog() << "LanguageBoxData::GetLanguageSupported: Component will be skipped "
                          << name << std::endl;
            continue;
        }
        CStdStr languages;
        section->GetValue(kLanguagesKey, languages);
        out.push_back(name + "=" + languages);
    }
}

void LanguageGridData::Fill() {
    // The rows are built anew, so a second fill does not double them.
    rows_.clear();
    std::vector<CStdStr> components;
    GetLanguageSupported(components);
    const CStdStr current = NlsFile::GetLanguage();
    for (const CStdStr& entry : components) {
        const int equals = entry.Find('=');
        if (equals < 0) {
            continue;
        }
        const CStdStr name = entry.Left(equals);
        // For "Driver=en, de" the name is "Driver" and the codes are "en" and "de", the blank
        // after the comma dropped. With "fr" current neither matches, so the component gets a row.
        const std::vector<CStdStr> codes = Fields(entry.Mid(equals + 1));
        bool supported = false;
        CStdStr languageNames;
        for (size_t i = 0; i < codes.size(); ++i) {
            supported = supported || EqualIgnoreCase(codes[i], current);
            // The "|" goes before each name but the first, which makes the field a choice in the
            // grid.
            languageNames += (i > 0 ? "|" : "") + GetLanguageInfo(codes[i], kLanguageColumnName);
        }
        if (!supported) {
            // The fields are the component's display text, its language names and its plain name,
            // which stays the same in every language.
            rows_.push_back(NlsFile::GetString(CStdStr("Components.") + name) + ";" +
                            languageNames + ";" + name);
        }
    }
}
