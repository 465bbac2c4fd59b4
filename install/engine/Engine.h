// Engine: one install or uninstall run.
//
// The engine's exports make an Engine from the script path, the defines text and the log path,
// call Initialize, give it the progress sink (SetTransfer), run it and destroy it. Initialize
// checks and loads the script (upgrading an old one in memory), loads the language, reads
// product.ini and the driver list, chooses the debug log file and writes its header, checks the
// running system, builds the install map, applies the defines and loads the uninstall log.
//
// The Engine owns the script, the install map and the component objects of its four lists, in
// the order of making: general components, printer drivers, Plug-and-Play devices and alternate
// drivers. It keeps a locale of its own, made from the user's locale code, for the names of the
// map; the process's global locale is never changed.
//
// An uninstall switches the deferred-removal mode of the file operations on; the Engine gives
// the mode back to what it was when it is destroyed, also after an Initialize that failed.
//
// Used on the calling thread of one export call; the library state it touches is not guarded.
#pragma once

#include <functional>
#include <locale>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/CStdStr.h"
#include "core/CollateLess.h"
#include "core/GuiEngineTransfer.h"
#include "core/IniFile.h"
#include "core/PathObject.h"
#include "engine/InstallMap.h"
#include "printing/InstallComponent.h"

class CustomFactory;
class Engine;
class IniSection;
class NetComputer;
class NetComputerList;

// The makers of driver and device objects: they read the script's "Drivers", "Devices" and
// "Printers" sections and fill the Engine's lists of drivers, devices and alternate drivers
// through the driver, device and printer factories. The Engine hands the special entries of the
// Install or Uninstall section to its makers: DriverObjects unless others are set
// (SetDriverMakers); without makers those entries are logged and make nothing.
class DriverObjectMakers {
  public:
    virtual ~DriverObjectMakers() = default;
    // Install: the "Drivers" section (not Vista), "Devices", and "Drivers" on Vista.
    virtual void makeDriverObjects(Engine& engine) = 0;
    virtual void makeDeviceObjects(Engine& engine) = 0;
    virtual void makeSwitchedDeviceObjects(Engine& engine) = 0;
    // Uninstall: the driver names of "Drivers", the printers of the marked drivers, and the
    // devices of "Devices" (switched: "Drivers" on Vista).
    virtual void readDriverNames(Engine& engine) = 0;
    virtual void readPrinters(Engine& engine) = 0;
    virtual void readDevices(Engine& engine, bool switched) = 0;
};

class Engine {
  public:
    Engine(const CStdStr& scriptPath, const CStdStr& defines, const CStdStr& logPath);
    // Deletes the components of the four lists, then the map, then the script; restores the
    // deferred-removal mode that an uninstall's Initialize found.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Stores the sink (null: the library's do-nothing sink) here and in GuiTransfer.
    void SetTransfer(GuiEngineTransfer* sink);
    GuiEngineTransfer* GetTransfer() const { return transfer_; }

    // True when the file exists, reads as an INI file and its "Uninstall" (uninstall) or
    // "Install" section holds at least one value.
    static bool IsScriptValid(const CStdStr& path, bool uninstall);

    // Prepares the run; false, with the failing step's log line, on the first failing step.
    bool Initialize(bool uninstall);

    // Builds the install map: for an install from "install.map" of the configuration folder, for
    // an uninstall one common uninstall CIF. Does nothing when the map exists. Leaves the map
    // null, with one log line, when its file is missing or unreadable.
    void makeInstallMap(bool uninstall);

    // Fills the four lists from the section (null: nothing).
    void getInstallObjects(IniSection* section, bool uninstall, bool remote);
    // The general component of that name, made (with its parent, required components, children,
    // template instances and group components) or found; null on failure.
    InstallComponent* makeCustomComponent(CStdStr name, CustomFactory* factory, int count,
                                          bool uninstall, InstallComponent* parent);

    // The makers of driver and device objects (owned); null leaves those entries unmade.
    void SetDriverMakers(std::unique_ptr<DriverObjectMakers> makers) {
        driverMakers_ = std::move(makers);
    }
    // Append made objects to the lists (the makers of driver and device objects).
    void AddDriver(std::unique_ptr<InstallComponent> driver) {
        drivers_.push_back(std::move(driver));
    }
    void AddDevice(std::unique_ptr<InstallComponent> device) {
        devices_.push_back(std::move(device));
    }
    // Puts the driver in place of the first one of that name (ignoring case); false, leaving the
    // driver with the caller, when there is none.
    bool ReplaceDriver(const CStdStr& name, std::unique_ptr<InstallComponent>& driver);
    void AddAlternateDriver(std::unique_ptr<InstallComponent> driver) {
        alternateDrivers_.push_back(std::move(driver));
    }

    IniFile* GetScript() const { return script_.get(); }
    InstallMap* GetInstallMap() const { return installMap_.get(); }
    const std::vector<std::unique_ptr<InstallComponent>>& GetComponents() const {
        return components_;
    }
    const std::vector<std::unique_ptr<InstallComponent>>& GetDrivers() const { return drivers_; }
    const std::vector<std::unique_ptr<InstallComponent>>& GetDevices() const { return devices_; }
    const std::vector<std::unique_ptr<InstallComponent>>& GetAlternateDrivers() const {
        return alternateDrivers_;
    }
    CStdStr GetReason() const { return reason_; }

    // Component status (EngineStatus.cpp): whether the component can be installed on this
    // computer. Needs no Initialize: reads the install map, the component's CIF (main section of
    // the short name: SourceLocation, Platform, "_ExtReq") or, for "Drivers", product.ini's driver
    // folder for the running system. Leaves the reason in GetReason: the "MSG_INVALID_OS" text for
    // a platform that does not fit, a failing external requirement's message, else empty.
    bool IsComponentInstallable(const CStdStr& component);

    // ---- Remote install (EngineRemote.cpp) ----
    // Appends a made general component (tests of the remote copy list).
    void AddComponent(std::unique_ptr<InstallComponent> component) {
        components_.push_back(std::move(component));
    }
    // Installs the script on each listed computer instead of this one: copies the package, the
    // remote install service, a copy of the script ("Remote.isf") and the service's information
    // file ("Remote.inf", credentials scrambled, readable by administrators and Local System
    // only) into its remote temp folder, then creates and starts the service "PrinterInstall".
    // A computer that fails is logged, removed of what was put there and reported with a message
    // box; the next one is handled. A computer already holding "PrinterInstall" is refused before
    // anything is made there. True when every computer was handed its install.
    bool handleRemoteInstall(NetComputerList& computers);
    // The hand-over to one connected computer (steps of handleRemoteInstall): false, logged, when
    // it failed; packageCopied tells whether the package copy ran (and advanced the progress).
    bool installOnComputer(NetComputer& computer, const std::vector<CStdStr>& folders,
                           const std::vector<bool>& recursive, bool& packageCopied);
    // True when a listed computer runs Windows Vista; each one is connected and disconnected,
    // and nothing is made on it.
    bool isVistaInComputerList(NetComputerList& computers);
    // The package folders a remote install copies (relative to the package root), each with its
    // recursion flag, and the progress weight of copying them all.
    void copyRemoteFiles(std::vector<CStdStr>& folders, std::vector<bool>& recursive, int& weight,
                         bool vista);
    // Copies the listed folders of the package into the remote temp folder (a path on the admin
    // share), advancing the progress by each copy's weight. False when a folder of the package
    // could not be copied whole.
    bool copyRemoteFolders(const PathObject& remoteTempDir, const std::vector<CStdStr>& folders,
                           const std::vector<bool>& recursive);
    // The end of an install that a remote install started here ("RemoteTempDir" of the Install
    // section set): when the value is this computer's "<system drive>:\instdir.tmp\" (after
    // folding "." and ".."), stops and deletes the service "PrinterInstall" and removes the
    // folder; any other value is logged as a warning and nothing is touched.
    void cleanupRemoteInstall();

  private:
    // Sets the debug log file by the log path, else LogName of product.ini, else "install.log"
    // in the temporary folder; the lines held since Initialize began go there first.
    void chooseLogFile();
    // Replaces the $name$ references of the defines in every value of the script.
    void applyDefines();

    std::unique_ptr<InstallMap> installMap_;
    std::unique_ptr<IniFile> script_;
    CStdStr scriptPath_;
    CStdStr defines_;
    CStdStr logPath_;
    GuiEngineTransfer* transfer_ = nullptr;
    std::vector<std::unique_ptr<InstallComponent>> components_;
    std::vector<std::unique_ptr<InstallComponent>> drivers_;
    std::vector<std::unique_ptr<InstallComponent>> devices_;
    std::vector<std::unique_ptr<InstallComponent>> alternateDrivers_;
    CStdStr reason_;
    std::locale locale_;
    // The deferred-removal mode an uninstall's Initialize found, restored by the destructor.
    std::optional<bool> savedDeferral_;
    // Makes a component that is neither filed nor in the making: steps from the CIF lookup on.
    InstallComponent* makeNewComponent(const CStdStr& name, const CStdStr& shortName,
                                       CustomFactory* factory, int count, bool uninstall,
                                       InstallComponent* parent);
    // Hands a special entry to the driver makers; logs and makes nothing without them.
    void callDriverMakers(const char* what,
                          const std::function<void(DriverObjectMakers&, Engine&)>& maker);

    std::unique_ptr<DriverObjectMakers> driverMakers_;
    // The names of the components in the making, to refuse a circular requirement.
    std::set<CStdStr, CollateLess> making_;

    // ---- The install and uninstall runs (EngineRun.cpp) ------------------------------------
  public:
    // One install after Initialize(false) and SetTransfer: builds the objects of the Install
    // section, hands the script to the remote computers it names, or installs here in phases
    // (clean-up, pre-install, install, post-install, devices, drivers, finish; the phases from
    // the components' installs on once more when printing was stopped during the run). A failing
    // component, device or driver does not stop the run. False when the script has no Install
    // section, or when something asked for failed: a component, device or driver whose last call
    // of a phase failed, or that could not be made; the run then ends with the line
    // "Engine::install: Failed: " and the failed names.
    bool install();
    // One uninstall after Initialize(true) and SetTransfer: removes drivers, devices and the
    // general components of the Uninstall section (keeping those another installed component
    // still requires), the printers and ports the section names, the zombie files and, last, the
    // uninstaller component. False when the script has no Uninstall section, or, as for install,
    // when something failed ("Engine::uninstall: Failed: ").
    bool uninstall();
    // Whether the general component at that index may be removed: false, logged, when a
    // component that the uninstall log still lists, and that this run does not remove, requires
    // it.
    bool canUninstall(int index);
    // True when a general component of this run, or a descendant of one, has that name (ignoring
    // case).
    bool isPartOfRun(const CStdStr& name);
    // Notes an object that was asked for and could not be made; it fails the run. A name is
    // noted once.
    void AddFailure(const CStdStr& name);
    const std::vector<CStdStr>& GetFailures() const { return failures_; }

  private:
    // One pass over the phases from the components' installs on; headers writes the PreInstall
    // and PostInstall frames.
    void runInstallPhases(bool headers);
    void installDevices();
    void installDrivers();
    // Default printer, printer and port deletions of the Install (or Uninstall) section.
    void deletePrintersAndPorts(bool uninstall);
    // Writes or removes the three install-state values. Writing puts them on the uninstall log's
    // record first; removing also removes what a run killed before its end left of them.
    void writeInstallState();
    void removeInstallState();
    // Remembers the result of a component's call; the last one counts. The component's part of
    // the uninstall log's record goes to the disk.
    void noteResult(InstallComponent* component, bool ok);
    // Adds the failed objects of the four lists to the failures; logs them when there are any
    // and returns false then.
    bool reportFailures(const char* method);

    std::vector<CStdStr> failures_;
    std::map<const InstallComponent*, bool> lastResults_;
    // The install-state keys that this run created, removed again when empty.
    std::vector<CStdStr> createdStateKeys_;
};

// Loads the message files of the language from the "nls" folder of the configuration folder;
// the process's locale is not touched. Returns the loader's result.
bool LoadLanguage(const CStdStr& language);

// A locale of the user's locale code ("de_DE" and the like), the classic locale when the host
// has none of that name.
std::locale MakeUserLocale(const CStdStr& localeCode);
