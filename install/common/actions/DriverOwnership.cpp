/*
 * Answers whether a printer driver belongs to the product from three independent sources: counts
 * in the uninstall log, the installed DriverUnst.ini and the OEM INF files in the Windows INF
 * folder. The last two share a level filter held in one process-wide state, while the log lookup
 * ignores it. The OEM route scans the INF folder when its list is empty, going from provider to
 * manufacturer entries to models sections, and keeps each model found with its level.
 */
#include "actions/DriverOwnership.h"

#include <cstdlib>
#include <vector>

#include "core/FileFinder.h"
#include "core/FileOp.h"
#include "core/InfFile.h"
#include "core/NlsFile.h"
#include "core/PathObject.h"
#include "core/SystemPath.h"
#include "core/Tokenizer.h"
#include "platform/TestReset.h"
#include "script/DriversIni.h"
#include "uninstalllog/UninstallLog.h"

namespace {

// A driver of the maker's OEM INF files with the network support level of its install section;
// a model whose install section is missing has no level and passes only while no filter is set.
struct OemDriver {
    CStdStr name;
    int level = 0;
    bool hasLevel = false;
};

// The set flag is separate from the level because 0 and -1 are both levels a caller can filter by,
// so no level could stand for "no filter".
struct OwnershipState {
    int filterLevel = 0;
    bool filterSet = false;
    std::vector<OemDriver> oemDrivers;
};

OwnershipState& State() {
    static OwnershipState state;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&DriverOwnership::ResetForTests);
    return state;
}

bool Counted(UninstallLog& log, const char* list, const CStdStr& driverName) {
    return std::atoi(log.GetSpecialValue(list, driverName).c_str()) > 0;
}

// Works on its own copy, so the caller's text is left as it was.
CStdStr Trimmed(CStdStr text) {
    text.TrimLeft();
    text.TrimRight();
    return text;
}

// One pair of enclosing characters removed from the trimmed text.
CStdStr Unwrapped(const CStdStr& text, char mark) {
    // For example, "%Mfr%" with the mark % gives "Mfr". Text with the mark at one end only, or a
    // single mark alone, comes back trimmed but otherwise whole.
    CStdStr trimmed = Trimmed(text);
    if (trimmed.size() >= 2 && trimmed.front() == mark && trimmed.back() == mark) {
        return trimmed.Mid(1, static_cast<int>(trimmed.size()) - 2);
    }
    return trimmed;
}

bool ContainsNoCase(CStdStr text, CStdStr part) {
    text.MakeUpper();
    part.MakeUpper();
    return text.find(part.c_str()) != std::string::npos;
}

}  // namespace

bool DriverOwnership::IsDriverListed(const CStdStr& driverName, UninstallLog& log, int mode) {
    if (mode != 0 && mode != 1 && mode != -1) {
        return false;
    }
    // Mode -1 passes both tests, asking the new list first and then the old one; mode 1 stops
    // after the new list and mode 0 skips it.
    if (mode != 0 && Counted(log, "DriverListNew", driverName)) {
        return true;
    }
    return mode != 1 && Counted(log, "DriverList", driverName);
}

void DriverOwnership::SetNWLevelFilter(int level) {
    State().filterLevel = level;
    State().filterSet = true;
}

void DriverOwnership::ClearNWLevelFilter() {
    State().filterLevel = 0;
    State().filterSet = false;
}

bool DriverOwnership::passesFilter(int level) {
    const OwnershipState& state = State();
    // With the filter at -1, levels -1 and 0 pass; with the filter at 0, only level 0 does, so the
    // exception works in one direction.
    return !state.filterSet || level == state.filterLevel ||
           (level == 0 && state.filterLevel == -1);
}

bool DriverOwnership::IsProductDriver(const CStdStr& driverName) {
    PathObject path(SystemPath(SystemPath::kPackageFolder).GetDir() +
                    "\\Install\\Config\\DriverUnst.ini");
    // Without the installed list no driver can be claimed, whatever the filter says.
    if (!FileOp::FileExists(path)) {
        return false;
    }
    const DriversIni list(path.GetFullPath());
    return list.IsOurDriver(driverName) && passesFilter(list.GetNWLevel(driverName));
}

bool DriverOwnership::IsOemInfDriver(const CStdStr& driverName) {
    if (State().oemDrivers.empty()) {
        scanOemInfs();
    }
    // The list holds every driver of the scan with its level and is filtered here, so that a
    // filter set after the scan is applied.
    for (const OemDriver& driver : State().oemDrivers) {
        // A level is needed only while a filter is set. The hasLevel test keeps a model without an
        // install section from passing as level 0, the default of its level field.
        if (driver.name == driverName &&
            (!State().filterSet || (driver.hasLevel && passesFilter(driver.level)))) {
            return true;
        }
    }
    return false;
}

void DriverOwnership::scanOemInfs() {
    const CStdStr oemName = NlsFile::Resolve("%OEM%");
    PathObject pattern(SystemPath(SystemPath::kInfFolder).GetDir() + "\\oem*.inf");
    for (FileFinder finder(pattern); finder.HasEntry(); finder.Next()) {
        // A folder can match the name pattern too, so anything that is not a file is passed over.
        if (finder.IsDots() || (finder.GetAttributes() & platform::kFileAttributeDirectory) != 0) {
            continue;
        }
        IniFile inf(false);
        inf.SetInfSyntax(true);
        if (!inf.Read(finder.GetPath().GetFullPath())) {
            continue;
        }
        const CStdStr provider = inf.GetValue("Version", "Provider");
        // Both marks are required before the provider's name is looked up; an INF lacking either
        // one adds no drivers.
        if (inf.GetValue("QK_DRV_DEFAULT", "QK_DRV_TYPE").empty() || provider.empty()) {
            continue;
        }
        // The provider is used as a key of the Strings section: "%Mfr%" is looked up as "Mfr". A
        // provider with no entry there yields no name, and the INF is skipped.
        const CStdStr providerName = inf.GetValue("Strings", Unwrapped(provider, '%'));
        if (providerName.empty() || !ContainsNoCase(providerName, oemName)) {
            continue;
        }
        IniSection* manufacturers = inf.GetSection("Manufacturer");
        if (manufacturers == nullptr || !manufacturers->First()) {
            continue;
        }
        CStdStr key;
        CStdStr value;
        for (; manufacturers->GetCurrentValue(key, value); manufacturers->Next()) {
            CStdStr entry = Trimmed(value);
            // A manufacturer line may have no value, in which case its key names the models
            // section.
            if (entry.empty()) {
                entry = key;
            }
            collectOemModels(inf, GetModelsSection(Unwrapped(entry, '"')));
        }
    }
}

CStdStr DriverOwnership::GetModelsSection(const CStdStr& manufacturerValue) {
    std::vector<CStdStr> parts;
    CStdStr rest = manufacturerValue;
    for (;;) {
        const int comma = rest.Find(',');
        // A comma at the very start ends the splitting as well, so the first part, which is the
        // base name, is never empty because of a leading comma.
        if (comma <= 0) {
            parts.push_back(rest);
            break;
        }
        parts.push_back(rest.Left(comma));
        rest = rest.Mid(comma + 1);
    }
    const std::vector<CStdStr> system = InfFile::GetNtDecorations();
    // Runs from the last part down to index 1, leaving out the base name at 0. With
    // "Models,NTx86,NTamd64" on a system whose decorations include "NTamd64", index 2 matches
    // first and the result is "Models.NTamd64". When nothing matches, the plain "Models" is
    // returned.
    for (size_t i = parts.size(); i-- > 1;) {
        for (const CStdStr& decoration : system) {
            if (parts[i] == decoration) {
                return parts[0] + "." + parts[i];
            }
        }
    }
    return parts[0];
}

void DriverOwnership::collectOemModels(const IniFile& inf, const CStdStr& sectionName) {
    IniSection* models = inf.GetSection(sectionName);
    if (models == nullptr || !models->First()) {
        return;
    }
    CStdStr key;
    CStdStr value;
    for (; models->GetCurrentValue(key, value); models->Next()) {
        OemDriver driver;
        driver.name = Unwrapped(key, '"');
        std::vector<CStdStr> fields;
        Tokenizer(value.c_str(), ',', Tokenizer::kQuotes | Tokenizer::kSkipLeadingSpace)
            .GetAllTokens(fields);
        // Guarantees that the first field exists even when the model line has no value; that field
        // is the name of the install section.
        fields.resize(2);
        if (inf.GetSection(fields[0]) != nullptr) {
            driver.hasLevel = true;
            // An install section without the entry gives level 0, which differs from having no
            // install section at all.
            driver.level = std::atoi(inf.GetValue(fields[0], "QK_DRV_NETSUPPORT").c_str());
        }
        State().oemDrivers.push_back(driver);
    }
}

void DriverOwnership::ResetForTests() {
    State() = OwnershipState();
}
