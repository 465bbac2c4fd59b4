/*
 * Replaces references in configuration text with their values and keeps the values that hold for
 * every component. The constructor runs evaluateDefines, which sends each raw entry through
 * evaluateEntry to getDefine; string values reach resolveStrDefine, which calls evaluateEntry
 * again for the entries they name, so evaluation is recursive. Lookup answers from fixed_ and
 * otherwise turns to GetMutableDefine, which evaluates anew for the component given. The recursion
 * shares evaluating_ as its stack of open entries. componentMode_ must be settled before the other
 * entries are evaluated, because it decides how INSTALL_DIR is treated.
 */
#include "script/CifDefine.h"

#include <ostream>

#include "core/DebugLog.h"
#include "core/IniFile.h"
#include "core/NlsFile.h"
#include "core/SystemPath.h"
#include "core/Tokenizer.h"
#include "script/ProductIni.h"

namespace {

constexpr char kInstallDir[] = "INSTALL_DIR";
constexpr char kCurrentComp[] = "CURRENT_COMP";

// The standard defines, in the order they are stored.
constexpr const char* kStandardDefines[] = {
    "WINDOWS_DRIVE",
    "WINDOWS_DIR",
    "SYSTEM_DIR",
    "PROGRAMFILES_DIR",
    "SYSTEMFONTS_DIR",
    "CD_ROOT_DIR",
    "TEMP_DIR",
    "SENDTO_DIR",
    "CURRENTUSER_DESKTOP_DIR",
    "ALLUSERS_DESKTOP_DIR",
    "LANGUAGE",
    "OEM",
    "PRODUCT_KEY",
    "DRIVER_DIR",
    "DRIVER_MULTI_OS_DIR",
    "COMMONFILES_DIR",
    "OS_LANG",
    "OS_ARCH",
    "IS_OS_NT",
    "DRIVER_CAB",
};

// The name without the dollar signs and blanks at its ends.
CStdStr TrimName(const CStdStr& name) {
    // For "$ OEM $" first is 2 and last is 4, so three characters are kept. A name made of blanks
    // and dollar signs alone gives npos and comes back empty.
    const size_t first = name.find_first_not_of("$ ");
    if (first == CStdStr::npos) {
        return CStdStr();
    }
    const size_t last = name.find_last_not_of("$ ");
    return CStdStr(name.substr(first, last - first + 1));
}

// Builds the key form of fixed_, where OEM is stored as $OEM$. raw_ is searched by the bare name,
// so the two maps must not be asked with the same text.
CStdStr Reference(const CStdStr& name) {
    return "$" + name + "$";
}

// Takes off one backslash at most: "C:\App\" becomes "C:\App", and a lone backslash becomes empty.
// Callers that search for a folder when the text is empty therefore test after this call.
void RemoveTrailingBackslash(CStdStr& path) {
    if (!path.empty() && path.back() == '\\') {
        path.pop_back();
    }
}

}  // namespace

CifDefine::CifDefine(const NameValueMap& rawEntries, const IniFile* script)
    : raw_(rawEntries), script_(script), noScript_(script == nullptr) {
    // Needs raw_ and script_ to be set. The result is not used, so an entry that fails does not
    // stop the set from being made.
    evaluateDefines();
}

CifDefine::~CifDefine() = default;

// A comparison of text, so a real value spelled like the marker is treated as the marker too.
bool CifDefine::IsMarker(const CStdStr& value) {
    return EqualIgnoreCase(value, kMutableMarker);
}

void CifDefine::SplitComponent(const CStdStr& component, CStdStr& path, CStdStr& name) {
    // "Tools.Utility#Setup" gives the path "Tools.Utility" and the name "Setup". A text with
    // neither a hash nor a dot is both path and name.
    const int hash = component.ReverseFind('#');
    path = hash > 0 ? component.Left(hash) : component;
    if (hash >= 0) {
        name = component.Mid(hash + 1);
        return;
    }
    const int dot = path.ReverseFind('.');
    name = dot > 0 ? path.Mid(dot + 1) : path;
}

// The answer for INSTALL_DIR follows componentMode_. Once the mode is off, resolveStrDefine takes
// that name through resolveName, which evaluates its "Defines" entry.
bool CifDefine::isComponentDefine(const CStdStr& name) const {
    const CStdStr trimmed = TrimName(name);
    return EqualIgnoreCase(trimmed, kCurrentComp) ||
           (componentMode_ && EqualIgnoreCase(trimmed, kInstallDir));
}

bool CifDefine::evaluateDefines() {
    componentMode_ = true;
    if (raw_.count(kInstallDir) != 0) {
        CStdStr value;
        // The marker counts as text here: "C:\Apps\$CURRENT_COMP$" yields it, ends component mode
        // and is evaluated later for the component asked about. A failed or empty entry leaves the
        // mode on, so that the install script is searched.
        if (evaluateEntry(kInstallDir, value, CStdStr()) && !value.empty()) {
            componentMode_ = false;
        }
    }

    bool allEvaluated = true;
    std::vector<CStdStr> names;
    for (const auto& entry : raw_) {
        names.push_back(entry.first);
    }
    for (const CStdStr& name : names) {
        CStdStr value;
        // References are evaluated from raw_ instead of waiting for values already stored, so an
        // entry may name another that comes later in the map.
        if (!evaluateEntry(name, value, CStdStr())) {
            GetDebugLog() << "CifDefine::evaluateDefines: define " << Reference(name)
                          << " could not be evaluated and stays unset" << std::endl;
            allEvaluated = false;
            continue;
        }
        if (IsMarker(value)) {
            continue;
        }
        if (EqualIgnoreCase(name, kInstallDir)) {
            // An empty folder must not be stored: Lookup would find it and never reach the search
            // in the install script.
            if (value.empty()) {
                continue;
            }
            RemoveTrailingBackslash(value);
        }
        fixed_[Reference(name)] = value;
    }
    // Has to follow the loop. Run earlier, an entry called TEMP_DIR would overwrite the system's
    // value.
    loadStandardDefines(fixed_);
    return allEvaluated;
}

void CifDefine::loadStandardDefines(NameValueMap& fixed) {
    for (const char* name : kStandardDefines) {
        CStdStr value;
        // The result is not tested. A standard name without a value is stored as empty text, so
        // Lookup still finds it and does not go on to GetMutableDefine.
        resolveName(name, value);
        fixed[Reference(name)] = value;
    }
}

bool CifDefine::evaluateEntry(const CStdStr& name, CStdStr& value, const CStdStr& component) {
    // Ends cycles: with A = "$B$" and B = "$A$", evaluating A opens A and then B, and the second
    // request for A is refused, which makes B and then A fail.
    for (const CStdStr& outer : evaluating_) {
        if (CompareIgnoreCase(outer.c_str(), name.c_str()) == 0) {
            return false;
        }
    }
    const auto entry = raw_.find(name);
    if (entry == raw_.end()) {
        return false;
    }
    // getDefine rewrites its argument, so it gets a copy and raw_ keeps the text for the next
    // component.
    value = entry->second;
    evaluating_.push_back(name);
    const bool evaluated = getDefine(value, component);
    evaluating_.pop_back();
    return evaluated;
}

bool CifDefine::Lookup(const CStdStr& component, const CStdStr& reference, CStdStr& value) {
    // evaluateDefines keeps markers out of fixed_, so a hit holds for whichever component is asked
    // about.
    const auto fixed = fixed_.find(reference);
    if (fixed != fixed_.end()) {
        value = fixed->second;
        return true;
    }
    return GetMutableDefine(component, reference, value);
}

bool CifDefine::GetMutableDefine(const CStdStr& component, const CStdStr& name, CStdStr& value) {
    CStdStr path;
    CStdStr componentName;
    SplitComponent(component, path, componentName);
    const CStdStr trimmed = TrimName(name);
    const bool installDir = EqualIgnoreCase(trimmed, kInstallDir);

    // In component mode the INSTALL_DIR entry is passed over, because it failed or came out empty
    // without a component. An entry named CURRENT_COMP is used before the built-in meaning below.
    if (raw_.count(trimmed) != 0 && (!installDir || !componentMode_)) {
        // Passes the bare name on. For "Tools.Utility#Setup" in component mode, an $INSTALL_DIR$
        // nested in the entry is thus searched with the path "Setup".
        if (!evaluateEntry(trimmed, value, componentName)) {
            return false;
        }
        if (!installDir || IsMarker(value)) {
            return true;
        }
        RemoveTrailingBackslash(value);
        if (!value.empty()) {
            return true;
        }
        // An install folder that comes out empty for this component is searched for instead.
    }
    if (EqualIgnoreCase(trimmed, kCurrentComp)) {
        value = componentName;
        return true;
    }
    if (installDir) {
        value = searchInstallDir(path);
        return true;
    }
    if (script_ != nullptr) {
        if (const IniSection* section = script_->GetSection(componentName)) {
            return section->GetValue(trimmed, value);
        }
    }
    return false;
}

CStdStr CifDefine::searchInstallDir(const CStdStr& path) const {
    CStdStr folder;
    if (script_ != nullptr) {
        std::vector<CStdStr> parts;
        Tokenizer(path.c_str(), '.', 0).GetAllTokens(parts);
        // The index drops in the loop test, so for "Tools.Utility" the body sees 1 and then 0,
        // trying Utility before Tools. An empty InstallDir does not end the search.
        for (size_t i = parts.size(); i-- > 0 && folder.empty();) {
            if (const IniSection* section = script_->GetSection(parts[i])) {
                section->GetValue("InstallDir", folder);
            }
        }
        if (folder.empty()) {
            if (const IniSection* install = script_->GetSection("Install")) {
                install->GetValue("InstallDir", folder);
            }
        }
    }
    if (folder.empty()) {
        // Also reached when there is no script. Without a product key the plain program files
        // folder is the answer.
        SystemPath programFiles(SystemPath::kProgramFilesFolder);
        CStdStr productKey;
        if (ProductIni::GetProductKey(productKey)) {
            programFiles.AppendDir(productKey);
        }
        folder = programFiles.GetDir();
    }
    RemoveTrailingBackslash(folder);
    return folder;
}

bool CifDefine::resolveName(const CStdStr& name, CStdStr& value, const CStdStr& component) {
    value = SystemPath::GetSystemVariable(name);
    // Empty means unknown here. The name then goes on to the tests below, and resolveStrDefine may
    // still take a "Defines" entry of that name.
    if (!value.empty()) {
        return true;
    }
    if (EqualIgnoreCase(name, "OEM")) {
        ProductIni::GetOEMDisplay(value);
        return true;
    }
    if (EqualIgnoreCase(name, "PRODUCT_KEY")) {
        ProductIni::GetProductKey(value);
        return true;
    }
    if (!EqualIgnoreCase(name, kInstallDir)) {
        return false;
    }
    // While the constructor is still evaluating entries the folder may not be stored yet, and one
    // that depends on the component is not stored at all; both cases evaluate the entry below.
    const auto fixed = fixed_.find(Reference(kInstallDir));
    if (fixed != fixed_.end() && !fixed->second.empty()) {
        value = fixed->second;
        return true;
    }
    if (!evaluateEntry(kInstallDir, value, component)) {
        return false;
    }
    if (!IsMarker(value)) {
        RemoveTrailingBackslash(value);
    }
    if (value.empty()) {
        CStdStr path;
        CStdStr componentName;
        SplitComponent(component, path, componentName);
        value = searchInstallDir(path);
    }
    return true;
}

bool CifDefine::resolveStrDefine(CStdStr& text, const CStdStr& component) {
    int start = 0;
    for (;;) {
        // In "x$OEM$y" first is 1 and second is 5, so the name is the three characters from 2.
        // With the value "ab" the text becomes "xaby" and start 3. A dollar sign without a partner
        // stays in the text.
        const int first = text.Find('$', start);
        const int second = first < 0 ? -1 : text.Find('$', first + 1);
        if (second < 0) {
            break;
        }
        const CStdStr name = text.Mid(first + 1, second - first - 1);
        CStdStr value;
        if (isComponentDefine(name)) {
            // The whole text becomes the marker and later references are not examined. Nothing is
            // lost, since the raw entry is evaluated from the start once a component is known.
            if (component.empty()) {
                text = kMutableMarker;
                return true;
            }
            if (!GetMutableDefine(component, name, value)) {
                GetDebugLog() << "CifDefine::resolveStrDefine: String define -- " << text
                              << " -- contains a define $" << name << "$ not resolved" << std::endl;
                return false;
            }
        } else if (!resolveName(name, value, component) && !evaluateEntry(name, value, component)) {
            // Reached after both sources failed. Built-in names are asked first, so an entry
            // cannot replace a built-in that has a value.
            GetDebugLog() << "CifDefine::resolveStrDefine: String define -- " << text
                          << " -- could not be resolved for $" << name << "$" << std::endl;
            return false;
        }
        // The entry just read may itself depend on a component; its marker spreads to every text
        // that refers to it.
        if (IsMarker(value)) {
            text = kMutableMarker;
            return true;
        }
        text = text.Left(first) + value + text.Mid(second + 1);
        start = first + value.GetLength();
    }

    start = 0;
    for (;;) {
        const int first = text.Find('%', start);
        const int second = first < 0 ? -1 : text.Find('%', first + 1);
        if (second < 0) {
            break;
        }
        CStdStr value = NlsFile::GetString(text.Mid(first + 1, second - first - 1));
        // Escaping comes before start is moved, so the added backslashes are counted: "a,b"
        // becomes "a\,b" and start moves on by 4, not 3.
        value.Replace(",", "\\,");
        text = text.Left(first) + value + text.Mid(second + 1);
        start = first + value.GetLength();
    }
    return true;
}
