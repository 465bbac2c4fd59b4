/*
 * Adds to an ini file what its sections need for resolving values, and reads a component's
 * requirements and actions from it. Initialize builds the define set, which this object owns and
 * its CifSections merely point to, so whatever replaces or drops the set must also update the
 * sections. GetExtReq caches one CifExtReq per section name; GetActions asks for the same object
 * and so sees the labels that earlier evaluations left in it.
 */
#include "script/CifFile.h"

#include <ostream>
#include <utility>

#include "core/DebugLog.h"
#include "core/NlsFile.h"
#include "core/OSInfo.h"
#include "script/MatchConditions.h"

CifFile::CifFile(bool valueOnly) : IniFile(valueOnly), language_(NlsFile::GetLanguage()) {}

CifFile::~CifFile() = default;

IniSection* CifFile::GetOrCreateSection(const CStdStr& name) {
    if (IniSection* section = GetSection(name)) {
        return section;
    }
    auto section = std::make_unique<CifSection>(name);
    // Null before Initialize, which hands the set to the existing sections later; sections created
    // afterwards get it here.
    section->SetDefines(defines_.get());
    section->SetComponent(component_);
    // Taken before the move, which leaves the unique_ptr empty.
    CifSection* created = section.get();
    AddSection(std::move(section));
    return created;
}

CifSection* CifFile::GetCifSection(const CStdStr& name) const {
    return dynamic_cast<CifSection*>(GetSection(name));
}

void CifFile::SetLanguage(const CStdStr& language) {
    if (!language.empty()) {
        language_ = language;
    }
}

void CifFile::SetComponent(const CStdStr& component) {
    // Kept as well for sections that GetOrCreateSection adds later.
    component_ = component;
    for (const auto& section : GetSections()) {
        if (auto* cifSection = dynamic_cast<CifSection*>(section.get())) {
            cifSection->SetComponent(component);
        }
    }
}

bool CifFile::Initialize(const IniFile* script) {
    NameValueMap rawEntries;
    if (IniSection* defines = GetSection("Defines"); defines != nullptr && defines->First()) {
        CStdStr name;
        CStdStr value;
        // The qualified call bypasses any override in CifSection, so the entries are read through
        // the base class.
        while (defines->IniSection::GetCurrentValue(name, value)) {
            rawEntries[name] = value;
            defines->Next();
        }
    }

    // The define set is built in the file's language, so that its language texts and LANGUAGE
    // are those of the file; the language in force before is restored afterwards.
    const bool switched = !language_.empty() && NlsFile::SwitchLanguage(language_);
    defines_ = std::make_unique<CifDefine>(rawEntries, script);
    if (switched) {
        NlsFile::SwitchLanguage(CStdStr());
    }

    // Needed on a repeated call too: the assignment above destroyed the former set, to which the
    // sections still point.
    for (const auto& section : GetSections()) {
        if (auto* cifSection = dynamic_cast<CifSection*>(section.get())) {
            cifSection->SetDefines(defines_.get());
        }
    }
    initialized_ = true;
    return true;
}

void CifFile::ResetDefines() {
    // Sections let go of the set before it is destroyed, so none is left with a dangling pointer.
    for (const auto& section : GetSections()) {
        if (auto* cifSection = dynamic_cast<CifSection*>(section.get())) {
            cifSection->SetDefines(nullptr);
        }
    }
    defines_.reset();
    initialized_ = false;
}

void CifFile::GetInstallDir(CStdStr& installDir, const CStdStr& component) {
    installDir.clear();
    if (defines_ != nullptr && !defines_->Lookup(component, "$INSTALL_DIR$", installDir)) {
        installDir.clear();
    }
}

// The map owns the object. Its statements are those read at the first request; a missing or empty
// section gives null and is looked up again next time.
CifExtReq* CifFile::GetExtReq(const CStdStr& component, const CStdStr& suffix) {
    const CStdStr name = component + suffix;
    if (const auto cached = extReqs_.find(name); cached != extReqs_.end()) {
        return cached->second.get();
    }
    IniSection* section = GetSection(name);
    if (section == nullptr || !section->First()) {
        return nullptr;
    }
    std::vector<CStdStr> statements;
    CStdStr key;
    CStdStr value;
    while (section->GetCurrentValue(key, value)) {
        statements.push_back(value);
        section->Next();
    }
    auto extReq = std::make_unique<CifExtReq>(statements);
    CifExtReq* result = extReq.get();
    extReqs_[name] = std::move(extReq);
    return result;
}

bool CifFile::GetActions(const CStdStr& component, const CStdStr& suffix,
                         std::vector<CStdStr>& actions, bool relative) {
    IniSection* section = nullptr;
    // Relative: suffix is appended to the component name, and a 64-bit build prefers the "_64"
    // section. Otherwise suffix is the full section name, and its absence is logged but is no
    // failure either.
    if (relative) {
        section = GetSection(component + suffix + (IsBuild64Bit() ? "_64" : ""));
        if (section == nullptr && IsBuild64Bit()) {
            section = GetSection(component + suffix);
        }
        if (section == nullptr) {
            return true;
        }
    } else {
        section = GetSection(suffix);
        if (section == nullptr) {
            GetDebugLog() << "CifFile::GetActions: Invalid section " << suffix << " in Component "
                          << component << std::endl;
            return true;
        }
    }

    std::vector<CStdStr> names = GetConditionNames();
    // Only labels set so far count, so the requirements have to be evaluated before this call.
    if (const CifExtReq* extReq = GetExtReq(component, "_ExtReq")) {
        extReq->AddLabels(names);
    }

    std::vector<CStdStr> lines;
    section->GetNumberedValues(lines);
    actions.reserve(actions.size() + lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t n = i + 1;
        CStdStr& line = lines[i];
        std::vector<CStdStr> conditions;
        if (!line.empty() && line[0] == '[') {
            const int close = line.Find(']');
            if (close < 0) {
                // Also drops entries the caller had in the list before the call.
                actions.clear();
                GetDebugLog() << "CifFile::GetActions: Incorrect Action format for action #" << n
                              << " ; Component=" << component << ", Section=" << suffix
                              << ", CIF=" << GetFileName() << std::endl;
                return false;
            }
            // For "[A]run" close is 2: Mid(1, 1) gives "A" and Mid(3) leaves "run".
            conditions = SplitConditions(line.Mid(1, close - 1));
            line = line.Mid(close + 1);
        }
        if (MatchConditions(conditions, names)) {
            actions.push_back(std::move(line));
        }
    }
    return true;
}
