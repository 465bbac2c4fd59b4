// CustomFactory: builds the general components of the component files, with their six action
// sets, and the actions of single action lines.
//
// A requested name "Group.Base#Second" names the component "Second" of the CIF section "Base";
// without "#" the last dotted part is both. The factory checks the component's external
// requirements (unless they are left to a remote computer), its source folder and platforms, and
// the version the uninstall log records for it (an older CIF version is built but not allowed to
// install). The section "Uninstaller" gives an UninstallerComponent.
//
// Action sections are "<section><suffix>", the "_64" form preferred, for the suffixes _Actions,
// _Cleanup, _PreInstall, _PostInstall, _FinishInstall and _Uninstall. Each line is a keyword and
// comma-separated fields (quotes keep commas in a field); the keyword table below makes one action
// per line. "GoToSection,<name>" reads another section at that point; a section that includes
// itself, directly or through others, fails the component. "Service,Create,<section>" builds the
// service from a service section of the file.
//
// The install script given to the newest factory is the one every factory reads (not owned; it
// must outlive the factories). Failures are debug-log lines and null results. One thread.
#pragma once

#include <memory>
#include <vector>

#include "core/CStdStr.h"
#include "core/IniFile.h"
#include "printing/InstallFactory.h"

class ActionSet;
class GenericComponent;

class CustomFactory : public InstallFactory {
  public:
    explicit CustomFactory(const IniFile* script);
    ~CustomFactory() override = default;

    std::unique_ptr<InstallComponent> doMake(const CStdStr& requestedName, CifFile& cif) override;
    std::unique_ptr<Action> createAction(CStdStr keyword, std::vector<CStdStr> fields) override;

    // doMake with the component's own class visible.
    std::unique_ptr<GenericComponent> makeComponent(const CStdStr& requestedName, CifFile& cif);
    // The component without its action sets; null (logged) when a check refuses it.
    std::unique_ptr<GenericComponent> createObject(const CStdStr& requestedName,
                                                   const CStdStr& sectionName, CifFile& cif,
                                                   const CStdStr& componentName);
    // Reads one action section into the set: by suffix, sectionName + suffixOrName (with the
    // "_64" rule); otherwise the section named suffixOrName. False when a line is malformed or
    // makes no action, or a section includes itself; the actions added so far stay.
    bool getActionList(ActionSet& set, const CStdStr& sectionName, const CStdStr& suffixOrName,
                       CifFile& cif, bool bySuffix);
    // The Service "Create" action of a service section; null (logged) when there is none.
    std::unique_ptr<Action> makeServiceAction(const CStdStr& sectionName,
                                              const CStdStr& serviceSection, CifFile& cif);

    // While set, external requirements are not tested (the remote computer tests them).
    void SetSkipRequirements(bool skip) { skipRequirements_ = skip; }

    // Splits an action line into its keyword and fields: commas separate, blanks around a field
    // go, a quoted field keeps its commas and loses its quotes, a comma at the end adds nothing.
    static void SplitActionLine(const CStdStr& line, CStdStr& keyword,
                                std::vector<CStdStr>& fields);
    // The component and section names of a requested name.
    static void SplitRequestedName(const CStdStr& requestedName, CStdStr& sectionName,
                                   CStdStr& componentName);
    // Whether a CIF version may install over the version the log records: an empty one of them,
    // or a CIF version not older, part by part.
    static bool IsVersionAllowed(const CStdStr& cifVersion, const CStdStr& recordedVersion);

  private:
    enum class ReadResult { kOk, kFailed, kCycle };
    // getActionList with the sections being read (upper case) to find a section that includes
    // itself.
    ReadResult readActions(ActionSet& set, const CStdStr& sectionName, const CStdStr& suffixOrName,
                           CifFile& cif, bool bySuffix, std::vector<CStdStr>& reading);

    bool skipRequirements_ = false;
};
