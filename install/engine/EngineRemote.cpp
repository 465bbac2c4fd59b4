// The remote install of the Engine: handing the install to other computers of the network, and
// the clean-up at the end of an install that such a hand-over started on this computer.
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include "actions/FileAction.h"
#include "core/DebugLog.h"
#include "core/FileFinder.h"
#include "core/FileOp.h"
#include "core/IniSection.h"
#include "core/NlsFile.h"
#include "core/OSInfo.h"
#include "core/ServiceControl.h"
#include "core/SystemPath.h"
#include "engine/Engine.h"
#include "engine/RemoteInfo.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "printing/GenericComponent.h"
#include "remote/NetComputerList.h"

namespace {

constexpr char kServiceName[] = "PrinterInstall";
constexpr char kServiceProgram[] = "RemoteService.exe";
constexpr char kFrontEnd[] = "Installgui.exe";
constexpr char kRemoteScript[] = "Remote.isf";
constexpr char kRemoteInfo[] = "Remote.inf";
// The folder of the remote temp folder that receives the driver configuration files.
constexpr char kCfgFolder[] = "CfgFiles";
// The one folder name a remote install's temp folder may have.
constexpr char kRemoteTempName[] = "instdir.tmp";
constexpr char kLog[] = "Engine::handleRemoteInstall: ";

constexpr int kDisconnectAttempts = 3;
constexpr uint32_t kDisconnectPauseMs = 1000;

struct ListedFolder {
    const char* folder;
    bool recursive;
};

constexpr ListedFolder kAlwaysCopied[] = {
    {"install", false},        {"install\\x86", false}, {"install\\x64", false},
    {"install\\config", true}, {"common", true},
};
constexpr ListedFolder kVistaDriverFolders[] = {
    {"drivers\\print\\win_2kxp", true},
    {"drivers\\print\\x64", true},
    {"drivers\\print\\Win_NT.40", false},
    {"drivers\\print\\win_nt.40\\%LANG%", false},
    {"drivers\\scan", false},
    {"drivers\\scan\\win_2k", true},
    {"drivers\\scan\\win_xp", true},
    {"drivers\\scan\\x64", true},
    {"drivers\\scan\\i386", true},
};
constexpr ListedFolder kDriverFolders[] = {
    {"drivers\\print\\win_nt.40", false},
    {"drivers\\print\\win_2kxp", false},
    {"drivers\\print\\win_2kxp\\i386", false},
    {"drivers\\print\\win_2kxp\\x64", false},
    {"drivers\\print\\Win_2kXP\\%LANG%", false},
    {"drivers\\print\\win_2kxp\\%LANG%\\i386", false},
    {"drivers\\print\\win_2kxp\\%LANG%\\x64", false},
    {"drivers\\print\\win_nt.40\\%LANG%", false},
    {"drivers\\scan", false},
    {"drivers\\scan\\win_2k", false},
    {"drivers\\scan\\win_xp", false},
    {"drivers\\scan\\x64", false},
    {"drivers\\scan\\i386", false},
    {"drivers\\scan\\win_2k\\%LANG%", false},
    {"drivers\\scan\\win_xp\\%LANG%", false},
    {"drivers\\scan\\x64\\%LANG%", false},
    {"drivers\\scan\\i386\\%LANG%", false},
};
constexpr ListedFolder kAlternateDriverFolders[] = {
    {"drivers\\print\\win_9xme", false},
    {"drivers\\print\\win_9xme\\%LANG%", false},
};
constexpr ListedFolder kPortFolders[] = {
    {"qcs\\x86", false},        {"qcs\\x86\\$LANGUAGE$", false},
    {"qcs\\x64", false},        {"qcs\\x64\\$LANGUAGE$", false},
    {"qcs\\$LANGUAGE$", false},
};
constexpr ListedFolder kScreenFontFolders[] = {
    {"fonts\\pg1_turk", true}, {"fonts\\pg1_ceurp", true}, {"fonts\\pg1_west", true},
    {"fonts\\pg2_turk", true}, {"fonts\\pg2_ceurp", true}, {"fonts\\pg2_west", true},
    {"fonts\\pg3_balt", true}, {"fonts\\pg3_cyr", true},   {"fonts\\pg3_grk", true},
    {"fonts\\pg3_west", true}, {"fonts\\pg4_west", true},
};
constexpr ListedFolder kStockPilotFolders[] = {{"drivertools\\phonebook", false}};
constexpr ListedFolder kNetworkTwainFolders[] = {
    {"drivers\\scan\\Network", false},
    {"drivers\\scan\\Network\\$LANGUAGE$", false},
};

// The folder of the install package: two levels above the working folder.
CStdStr PackageRoot() {
    return SystemPath(SystemPath::kPackageFolder).GetDir();
}

CStdStr Lowered(CStdStr text) {
    text.MakeLower();
    return text;
}

// The language text of the key with every "%s" replaced by the computer name. A translation is
// never used as a format, so any other "%" in it is shown as it stands.
CStdStr RemoteText(const char* key, const CStdStr& computer) {
    return NlsFile::FillName(NlsFile::GetString(key), computer);
}

// The copy action of one listed folder: source package root\folder\*, destination as given.
std::unique_ptr<FileAction> MakeCopyAction(const CStdStr& folder, bool recursive,
                                           const CStdStr& destination, bool versionTest) {
    std::vector<CStdStr> fields = {recursive ? "CopyRecursive" : "Copy",
                                   PackageRoot() + "\\" + folder + "\\*", destination, "TRUE",
                                   "NotLogIt"};
    if (!versionTest) {
        fields.emplace_back("FALSE");
    }
    return std::make_unique<FileAction>(fields);
}

// True when every file of the source folder (and of its sub-folders when recursive) has a file
// of its name in the destination folder.
bool FolderCopied(const CStdStr& source, const CStdStr& destination, bool recursive) {
    for (FileFinder finder(PathObject(source + "\\*")); finder.HasEntry(); finder.Next()) {
        if (finder.IsDots()) {
            continue;
        }
        const CStdStr name = finder.GetName();
        if ((finder.GetAttributes() & platform::kFileAttributeDirectory) != 0) {
            if (recursive && !FolderCopied(source + "\\" + name, destination + "\\" + name, true)) {
                return false;
            }
        } else if (!FileOp::FileExists(PathObject(destination + "\\" + name))) {
            return false;
        }
    }
    return true;
}

// The remote computer's own form of a folder on its admin share, without a trailing backslash.
CStdStr LocalFolder(const PathObject& shareFolder) {
    PathObject local;
    local.SetDir(shareFolder.GetDir());
    AdminShareToLocalPath(local);
    return local.GetDir();
}

// The install script for one computer: every section of the script but "Computer" and the
// sections its keys name.
std::unique_ptr<IniFile> CopyScriptWithoutComputers(IniFile& script) {
    std::vector<CStdStr> left = {"Computer"};
    if (IniSection* computers = script.GetSection("Computer")) {
        CStdStr name;
        CStdStr value;
        for (bool more = computers->First(); more && computers->GetCurrentValue(name, value);
             computers->Next()) {
            left.push_back(name);
        }
    }
    auto isLeft = [&](const CStdStr& section) {
        for (const CStdStr& name : left) {
            if (CompareIgnoreCase(name.c_str(), section.c_str()) == 0) {
                return true;
            }
        }
        return false;
    };
    auto copy = std::make_unique<IniFile>(false);
    for (const auto& section : script.GetSections()) {
        if (isLeft(section->GetName())) {
            continue;
        }
        IniSection* target = copy->GetOrCreateSection(section->GetName());
        CStdStr name;
        CStdStr value;
        for (bool more = section->First(); more && section->GetCurrentValue(name, value);
             section->Next()) {
            target->SetValue(name, value);
        }
    }
    return copy;
}

// Copies the configuration file of each driver section of the remote script into the folder
// CfgFiles of the remote temp folder (never over a file that is there) and points CfgFile to
// the remote computer's own path of the copy. A file that cannot be copied is logged and its
// CfgFile stays.
void CopyCfgFiles(IniFile& remote, const PathObject& tempDir, const CStdStr& computer) {
    IniSection* drivers = remote.GetSection("Drivers");
    if (drivers == nullptr || !drivers->First()) {
        GetDebugLog() << kLog << "Could not find [Drivers]section in the ISF." << std::endl;
        return;
    }
    std::vector<CStdStr> sections;
    CStdStr name;
    CStdStr value;
    for (bool more = drivers->First(); more && drivers->GetCurrentValue(name, value);
         drivers->Next()) {
        if (std::atoi(value.c_str()) > 0) {
            sections.push_back(name);
        }
    }
    // The copies made for this computer, by the lower-cased source path: a file named by two
    // sections is copied once.
    std::map<CStdStr, CStdStr> copies;
    for (const CStdStr& sectionName : sections) {
        IniSection* section = remote.GetSection(sectionName);
        if (section == nullptr) {
            continue;
        }
        CStdStr cfgFile;
        section->GetValue("CfgFile", cfgFile);
        if (cfgFile.empty()) {
            GetDebugLog() << kLog << "CfgFile is empty for:" << sectionName << std::endl;
            continue;
        }
        const PathObject source(cfgFile);
        PathObject destination;
        destination.SetDir(tempDir.GetDir());
        destination.AppendDir(kCfgFolder);
        destination.SetName(source.GetName());
        auto done = copies.find(Lowered(source.GetFullPath()));
        bool copied = done != copies.end();
        if (!copied && !FileOp::FileExists(destination) && FileOp::MakePath(destination) &&
            FileOp::Copy(source, destination, 0)) {
            PathObject local = destination;
            AdminShareToLocalPath(local);
            done = copies.emplace(Lowered(source.GetFullPath()), local.GetFullPath()).first;
            copied = true;
        }
        if (!copied) {
            GetDebugLog() << kLog << "Unable to copy DCF file to remote machine." << std::endl
                          << "\tDCF file: " << cfgFile << std::endl
                          << "\tMachine: " << computer << std::endl;
            continue;
        }
        section->SetValue("CfgFile", done->second);
        CStdStr written;
        section->GetValue("CfgFile", written);
        GetDebugLog() << kLog << "CfgFile now equals = " << done->second << std::endl
                      << "\tCFG file location in Remote ISF is now : " << written << std::endl;
    }
}

void LogMachineFailure(const char* what, const CStdStr& computer) {
    GetDebugLog() << kLog << what << std::endl << "\tMachine: " << computer << std::endl;
}

// Disconnects, trying up to three times with a pause after each failed attempt.
void DisconnectWithRetries(NetComputer& computer) {
    for (int attempt = 1; attempt <= kDisconnectAttempts; ++attempt) {
        if (computer.Disconnect()) {
            return;
        }
        platform::Clock::Sleep(kDisconnectPauseMs);
    }
}

}  // namespace

bool Engine::isVistaInComputerList(NetComputerList& computers) {
    for (NetComputer& computer : computers) {
        // Only a look: nothing is made on the computer.
        const bool connected = computer.OpenConnections();
        const bool vista = connected && OSInfo(computer.GetName().c_str()).IsVista();
        // A failed Connect may leave the connection to the computer behind.
        computer.Disconnect();
        if (vista) {
            GetDebugLog() << "Engine::isVistaInComputerList: is true for : " << computer.GetName()
                          << std::endl;
            return true;
        }
    }
    return false;
}

void Engine::copyRemoteFiles(std::vector<CStdStr>& folders, std::vector<bool>& recursive,
                             int& weight, bool vista) {
    folders.clear();
    recursive.clear();
    weight = 0;
    auto add = [&](const CStdStr& folder, bool isRecursive) {
        folders.push_back(folder);
        recursive.push_back(isRecursive);
    };
    auto addAll = [&](const auto& table) {
        for (const ListedFolder& entry : table) {
            const CStdStr folder(entry.folder);
            const bool language = folder.Find("%LANG%") >= 0 || folder.Find("$LANGUAGE$") >= 0;
            add(language ? NlsFile::Resolve(folder) : folder, entry.recursive);
        }
    };
    addAll(kAlwaysCopied);
    if (!drivers_.empty() || !devices_.empty()) {
        if (vista) {
            addAll(kVistaDriverFolders);
        } else {
            addAll(kDriverFolders);
        }
    }
    if (!alternateDrivers_.empty()) {
        addAll(kAlternateDriverFolders);
    }

    // The folders of the general components, depth first from the last one.
    const CStdStr rootPrefix = Lowered(PackageRoot()) + "\\";
    auto listedAlready = [&](const CStdStr& folder) {
        for (size_t i = 0; i < folders.size(); ++i) {
            const CStdStr listed = Lowered(folders[i]);
            if (listed == folder || (recursive[i] && folder.starts_with(listed + "\\"))) {
                return true;
            }
        }
        return false;
    };
    std::function<void(GenericComponent&)> visit = [&](GenericComponent& component) {
        const CStdStr name = Lowered(component.GetName());
        if (name == "ports") {
            addAll(kPortFolders);
        }
        if (name.Find("screenfonts") >= 0) {
            addAll(kScreenFontFolders);
        }
        if (name.Find("stockpilot") >= 0) {
            addAll(kStockPilotFolders);
        }
        if (name.Find("networktwain") >= 0) {
            addAll(kNetworkTwainFolders);
        }
        CStdStr source = Lowered(component.GetSourceLocation());
        source.Replace(rootPrefix.c_str(), "");
        if (!source.empty() && source.Find("drivers\\") < 0 && !listedAlready(source)) {
            add(source, true);
        }
        for (int i = 0; i < component.GetChildCount(); ++i) {
            if (auto* child = dynamic_cast<GenericComponent*>(component.GetChild(i))) {
                visit(*child);
            }
        }
    };
    for (auto it = components_.rbegin(); it != components_.rend(); ++it) {
        if (auto* component = dynamic_cast<GenericComponent*>(it->get())) {
            visit(*component);
        }
    }

    GetDebugLog() << "Engine::copyRemoteFiles: here are the dirs we will copy:" << std::endl;
    for (const CStdStr& folder : folders) {
        GetDebugLog() << "\t" << folder << std::endl;
    }
    for (size_t i = 0; i < folders.size(); ++i) {
        weight += MakeCopyAction(folders[i], recursive[i], CStdStr(), true)->GetWeight();
    }
}

bool Engine::copyRemoteFolders(const PathObject& remoteTempDir, const std::vector<CStdStr>& folders,
                               const std::vector<bool>& recursive) {
    // Performed one by one rather than through ActionSet::Thaw, so that a folder that is not
    // copied whole is seen; the progress advances by every action's weight all the same.
    bool whole = true;
    for (size_t i = 0; i < folders.size() && i < recursive.size(); ++i) {
        const CStdStr destination = remoteTempDir.GetDir() + "\\" + folders[i];
        const std::unique_ptr<FileAction> action =
            MakeCopyAction(folders[i], recursive[i], destination + "\\", false);
        const CStdStr source = PackageRoot() + "\\" + folders[i];
        // The list names every folder a package may have; a folder this one lacks is no failure.
        if (!action->Perform() && FileOp::DirExists(PathObject(source + "\\"), false)) {
            whole = false;
        } else if (!FolderCopied(source, destination, recursive[i])) {
            whole = false;
        }
        if (GuiTransfer != nullptr) {
            GuiTransfer->AdvanceProgress(action->GetWeight());
        }
    }
    return whole;
}

bool Engine::handleRemoteInstall(NetComputerList& computers) {
    const bool vista = isVistaInComputerList(computers);
    std::vector<CStdStr> folders;
    std::vector<bool> recursive;
    int weight = 0;
    copyRemoteFiles(folders, recursive, weight, vista);

    GuiEngineTransfer* sink = transfer_ != nullptr ? transfer_ : GuiTransfer;
    GuiEngineTransfer quiet;
    if (sink == nullptr) {
        sink = &quiet;
    }
    sink->SetProgressRange(static_cast<int>(computers.size()) * weight);
    sink->SetStatusText(NlsFile::GetString("READY_TO_INSTALL"), 0);

    bool allInstalled = true;
    for (NetComputer& computer : computers) {
        const CStdStr& name = computer.GetName();
        bool packageCopied = false;
        bool installed = false;
        // The remote temp folder is made by installOnComputer once the computer is taken.
        const bool connected = computer.OpenConnections();
        if (!connected) {
            GetDebugLog() << kLog << "Unable to connect to remote machine: " << name << std::endl;
        } else {
            sink->SetStatusText(RemoteText("Remote.Connect", name), 0);
            installed = installOnComputer(computer, folders, recursive, packageCopied);
            sink->SetStatusText(RemoteText("Remote.Disconnect", name), 0);
        }
        // Also after a failed Connect, which may have left a connection behind.
        DisconnectWithRetries(computer);
        if (!installed) {
            allInstalled = false;
            if (!packageCopied) {
                sink->AdvanceProgress(weight);
            }
            sink->ShowMessage(NlsFile::GetString("ERROR_TITLE"),
                              RemoteText("Remote.CouldNotInstall", name));
        }
    }
    return allInstalled;
}

bool Engine::installOnComputer(NetComputer& computer, const std::vector<CStdStr>& folders,
                               const std::vector<bool>& recursive, bool& packageCopied) {
    const CStdStr& name = computer.GetName();
    GuiEngineTransfer* sink = transfer_ != nullptr ? transfer_ : GuiTransfer;
    if (script_ == nullptr) {
        LogMachineFailure("No install script to hand over.", name);
        return false;
    }
    PathObject tempDir;
    if (!computer.GetRemoteTempDir(tempDir)) {
        LogMachineFailure("Unable to retrieve temporary directory on remote machine.", name);
        return false;
    }
    // An existing service may belong to an install that still runs there: nothing of it, nor of
    // its temp folder, is touched, and nothing is made there.
    if (ServiceControl(kServiceName, name, platform::kScManagerAllAccess).Exists()) {
        LogMachineFailure("Remote service already exists; an install may be running.", name);
        return false;
    }
    if (!computer.PrepareRemoteTempDir()) {
        LogMachineFailure("Unable to retrieve temporary directory on remote machine.", name);
        return false;
    }
    const CStdStr localTemp = LocalFolder(tempDir);
    const CStdStr arch = OSInfo(name.c_str()).Is64Bit() ? "x64" : "x86";

    std::unique_ptr<ServiceControl> service;
    const bool handedOver = [&] {
        PathObject program(PackageRoot() + "\\install\\" + arch + "\\" + kServiceProgram);
        PathObject remoteProgram;
        remoteProgram.SetDir(tempDir.GetDir());
        remoteProgram.SetName(kServiceProgram);
        if (!FileOp::Copy(program, remoteProgram, 0)) {
            GetDebugLog() << kLog << "Unable to copy remote service." << std::endl
                          << "\tMachine: " << name << std::endl
                          << "\tSource: " << program.GetFullPath() << std::endl
                          << "\tDestination: " << remoteProgram.GetFullPath() << std::endl;
            return false;
        }
        // A service of its own process that does not interact with the desktop: it runs as
        // Local System, and a window of it would be open to the user signed on there.
        service =
            std::make_unique<ServiceControl>(kServiceName, name, platform::kScManagerAllAccess);
        if (!service->Create(kServiceName, localTemp + "\\" + kServiceProgram,
                             platform::kServiceAllAccess, platform::kServiceWin32OwnProcess,
                             platform::kServiceDemandStart, nullptr)) {
            service.reset();
            LogMachineFailure("Unable to create remote service.", name);
            return false;
        }

        if (sink != nullptr) {
            sink->SetStatusText(RemoteText("Remote.Copying", name), 0);
        }
        packageCopied = true;
        if (!copyRemoteFolders(tempDir, folders, recursive)) {
            LogMachineFailure("Unable to copy the install package.", name);
            return false;
        }

        std::unique_ptr<IniFile> remoteScript = CopyScriptWithoutComputers(*script_);
        remoteScript->SetValue("Install", "RemoteTempDir", localTemp + "\\");
        remoteScript->SetValue("Install", "Language", NlsFile::GetLanguage());
        CopyCfgFiles(*remoteScript, tempDir, name);
        PathObject scriptPath;
        scriptPath.SetDir(tempDir.GetDir());
        scriptPath.AppendDir("Install");
        scriptPath.SetName(kRemoteScript);
        if (!FileOp::MakePath(scriptPath) || !remoteScript->Write(scriptPath.GetFullPath())) {
            LogMachineFailure("Unable to write the remote script.", name);
            return false;
        }

        RemoteInfo info;
        info.SetInstallerPath(localTemp + "\\Install\\" + arch + "\\" + kFrontEnd +
                              " /I:" + localTemp + "\\Install\\" + kRemoteScript);
        info.SetUserName(computer.GetUserName());
        info.SetPassword(computer.GetPassword());
        PathObject infoPath;
        infoPath.SetDir(tempDir.GetDir());
        infoPath.SetName(kRemoteInfo);
        if (!info.Write(infoPath.GetFullPath())) {
            LogMachineFailure("Unable to write the remote information file.", name);
            return false;
        }

        if (sink != nullptr) {
            sink->SetStatusText(RemoteText("Remote.Running", name), 0);
        }
        if (!service->start()) {
            LogMachineFailure("Unable to start remote service.", name);
            return false;
        }
        return true;
    }();
    if (!handedOver) {
        // The service never ran: it goes, and with the temp folder goes Remote.inf.
        if (service != nullptr) {
            service->Delete(false);
        }
        WipeOutDirectory(tempDir);
    }
    return handedOver;
}

void Engine::cleanupRemoteInstall() {
    IniSection* install = script_ != nullptr ? script_->GetSection("Install") : nullptr;
    CStdStr value;
    if (install == nullptr || !install->GetValue("RemoteTempDir", value) || value.empty()) {
        return;
    }
    // Only the folder a remote install makes is removed: the value is folded ("." and "..",
    // either separator) and must then name "<system drive>:\instdir.tmp\" exactly.
    const CStdStr expected =
        SystemPath(SystemPath::kWindowsDrive).GetDir() + "\\" + kRemoteTempName;
    CStdStr folded(platform::GetFullPathName(value.c_str()));
    while (folded.ends_with("\\")) {
        folded.pop_back();
    }
    const bool namesFolder = value.ends_with("\\") || value.ends_with("/");
    const bool onSystemDrive =
        value.size() >= 3 && value[1] == ':' && (value[2] == '\\' || value[2] == '/');
    if (!namesFolder || !onSystemDrive ||
        CompareIgnoreCase(folded.c_str(), expected.c_str()) != 0) {
        GetDebugLog() << "Engine::install: Warning: we were told to remove this directory: "
                      << value << std::endl
                      << "\tBut that does not seem correct, so we are leaving it." << std::endl;
        return;
    }
    ServiceControl service(kServiceName, CStdStr(), platform::kScManagerAllAccess);
    if (service.Exists()) {
        if (service.isRunning()) {
            service.stop(false);
        }
        service.Delete(true);
    }
    PathObject folder;
    folder.SetDir(folded);
    WipeOutDirectory(folder);
}
