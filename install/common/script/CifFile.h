// CifFile: a component information file, the description of one or more installable components.
//
// A component file is an INI-syntax file (read with value-only lines accepted) with:
// - a "Defines" section, the file's define set (CifDefine);
// - per component a main section named after it (SourceLocation, Version, Platform, Requires,
//   SubComponents, ...), read by the component factory and the status query;
// - per component the action sections "<name>_Actions", "_Cleanup", "_PreInstall",
//   "_PostInstall", "_FinishInstall" and "_Uninstall", each also as "<...>_64", which this 64-bit
//   build prefers: one action line per text line, read back by the reader's names "KEY#001",
//   "KEY#002", ...; a line may begin with a condition list ("[XP,VISTA]RegistryEntry,...");
// - per component "<name>_ExtReq", its external requirements (CifExtReq).
//
// Every section is a CifSection, whose values have their $name$ references resolved for the
// file's current component once the file is initialised. The file owns its define set and the
// external requirements it has read; both live until ResetDefines or the file's end.
//
// Order of use (the component factory): make the file with value-only lines accepted, ResetDefines
// when the component's language differs, SetLanguage, Read and Initialize when not initialised,
// SetComponent, then the main section and GetActions per action section. Used on the thread of
// the engine call that owns the file; nothing throws.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "core/CStdStr.h"
#include "core/CollateLess.h"
#include "core/IniFile.h"
#include "script/CifDefine.h"
#include "script/CifExtReq.h"
#include "script/CifSection.h"

class CifFile : public IniFile {
  public:
    // An empty file; its language is the message language loaded now (NlsFile::GetLanguage).
    explicit CifFile(bool valueOnly);
    ~CifFile() override;

    // The section of that name, or a new CifSection appended to the file (with the file's define
    // set and component). The reader and SetValue create every section through this call.
    IniSection* GetOrCreateSection(const CStdStr& name) override;
    // The section of that name as a CifSection; null when absent.
    CifSection* GetCifSection(const CStdStr& name) const;

    // The language of the file's defines; an empty language changes nothing.
    void SetLanguage(const CStdStr& language);
    CStdStr GetLanguage() const { return language_; }
    // Every section resolves references for this component text ("<path>#<name>" or a dotted
    // path whose last part is the name).
    void SetComponent(const CStdStr& component);

    // Builds the define set from the raw entries of "Defines" and the install script (may be
    // null; not owned, must outlive the define set), with the file's language as the message
    // language meanwhile, and hands it to every section. Always true; defines that cannot be
    // evaluated are logged by the define set.
    bool Initialize(const IniFile* script);
    bool IsInitialized() const { return initialized_; }
    // Drops the define set (sections resolve nothing until the next Initialize).
    void ResetDefines();

    // The value of INSTALL_DIR for the component text; empty when it cannot be resolved or the
    // file is not initialised.
    void GetInstallDir(CStdStr& installDir, const CStdStr& component);

    // The external requirements of section component + suffix ("_ExtReq"), values resolved for
    // the current component; read once and kept. Null when the section is missing or empty.
    CifExtReq* GetExtReq(const CStdStr& component, const CStdStr& suffix);

    // Appends the action lines of a section to actions. With relative, the section is component +
    // suffix + "_64", else component + suffix; neither: true, nothing added. Without relative,
    // suffix is the whole section name; a missing one is logged and gives true. Lines whose
    // condition list does not hold against "TRUE", the platform names and the labels of the
    // component's external requirements are skipped; the list is cut off. A line that begins
    // with "[" without a "]" empties actions, is logged with its number, and gives false.
    bool GetActions(const CStdStr& component, const CStdStr& suffix, std::vector<CStdStr>& actions,
                    bool relative);

  private:
    std::unique_ptr<CifDefine> defines_;
    bool initialized_ = false;
    std::map<CStdStr, std::unique_ptr<CifExtReq>, CollateLess> extReqs_;
    CStdStr language_;
    CStdStr component_;
};
