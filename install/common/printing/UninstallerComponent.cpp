/*
 * Registers the product with Add/Remove Programs on install and, on uninstall, removes the
 * uninstaller's own files once nothing else needs them. Both directions first read the components
 * logged under "Install" to decide whether to act. On install, values from Product.ini become
 * registry actions in the install set before the base class runs that set. On uninstall the base
 * class removes first; the zombie list in FileOp then tells what could not be deleted, and it goes
 * to a batch process if it holds only uninstaller files, and to the next start of Windows in
 * either case.
 */
#include "printing/UninstallerComponent.h"

#include <algorithm>
#include <map>
#include <ostream>

#include "actions/FileAction.h"
#include "actions/RegistryAction.h"
#include "core/CStdStringList.h"
#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/IniSection.h"
#include "core/OSInfo.h"
#include "core/RebootFlag.h"
#include "core/SystemPath.h"
#include "core/TextFile.h"
#include "platform/AsciiText.h"
#include "platform/FileIo.h"
#include "platform/LastError.h"
#include "platform/Process.h"
#include "printing/PrintKiller.h"
#include "printing/RemovalHooks.h"
#include "script/ProductIni.h"
#include "uninstalllog/UninstallLog.h"

namespace {

constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// IDLE_PRIORITY_CLASS and CREATE_NO_WINDOW.
constexpr uint32_t kBatchCreationFlags = 0x00000040 | 0x08000000;
// The files of the uninstaller itself, which are in use while it runs.
constexpr const char* kUninstallerFiles[] = {"Uninstall.exe", "Unicows.dll", "Engine.dll"};

// A path for a batch line: "%" doubled, so the interpreter never expands a part of the name.
CStdStr BatchPath(const CStdStr& path) {
    CStdStr escaped = path;
    escaped.Replace("%", "%%");
    return escaped;
}

// Compares only the name part, ignoring case, so engine.DLL matches Engine.dll in whatever folder
// it lies.
bool IsUninstallerFile(const PathObject& path) {
    return std::any_of(
        std::begin(kUninstallerFiles), std::end(kUninstallerFiles),
        [&](const char* name) { return platform::EqualIgnoringCase(path.GetName(), name); });
}

// Creates a new, empty batch file of a unique name in the folder; empty when none can be made.
// Each reserved temporary name is kept until the end, so that a taken batch name is never
// offered again.
CStdStr CreateBatchFile(const CStdStr& folder) {
    std::vector<std::string> reserved;
    CStdStr created;
    for (int attempt = 0; attempt < 16 && created.empty(); ++attempt) {
        std::string temp;
        if (platform::GetTempFileName(folder, "vnt", 0, &temp) == 0) {
            break;
        }
        reserved.push_back(temp);
        // The last four characters are the extension, so vnt1A.tmp becomes vnt1A.bat.
        const std::string batch = temp.substr(0, temp.size() - 4) + ".bat";
        // A failed move leaves the temporary file reserved and the loop asks for another name, 16
        // times at most. After a successful move the temporary name no longer exists, so it must
        // leave the list of files to delete.
        if (platform::MoveFile(temp, batch)) {
            reserved.pop_back();
            created = batch;
        }
    }
    for (const std::string& temp : reserved) {
        platform::DeleteFile(temp);
    }
    return created;
}

}  // namespace

bool FindExeOperator::operator()(Action* action) {
    const auto* file = dynamic_cast<FileAction*>(action);
    if (file == nullptr) {
        return true;
    }
    const CStdStr destination = file->GetFileName();
    const size_t exe = destination.find(".exe", 1);
    if (exe == std::string::npos) {
        return true;
    }
    path_ = destination;
    return false;
}

bool UninstallerComponent::Install() {
    CStdStringList components(CStdStringList::kNoDuplicates);
    GetUninstallLog().GetSubComponents("Install", components, false);
    if (components.empty()) {
        return true;
    }
    // The entry must be in the install set before the base class runs it, or its registry values
    // would be neither written nor logged.
    addToRemovePrograms();
    return GenericComponent::Install();
}

// All checks come before the first add, so a missing piece leaves the install set unchanged
// instead of holding half an entry.
void UninstallerComponent::addToRemovePrograms() {
    NameValueMap arp;
    if (!ProductIni::GetArpInformation(arp)) {
        GetDebugLog() << "UninstallerComponent::addToRemovePrograms: Could not get info from "
                         "Product.ini!"
                      << std::endl;
        return;
    }
    // Written in ascending order of the names, case-sensitively.
    const std::map<std::string, CStdStr> values(arp.begin(), arp.end());
    CStdStr productKey;
    if (!ProductIni::GetProductKey(productKey)) {
        GetDebugLog() << "UninstallerComponent::addToRemovePrograms: Could not get product key "
                         "from Product.ini!"
                      << std::endl;
        return;
    }
    const auto displayName = values.find("DisplayName");
    if (displayName == values.end() || displayName->second.empty()) {
        GetDebugLog() << "UninstallerComponent::addToRemovePrograms: no display name found!"
                      << std::endl;
        return;
    }
    FindExeOperator findExe;
    installSet_.Apply(findExe);
    if (findExe.GetPath().empty()) {
        GetDebugLog() << "UninstallerComponent::addToAddRemovePrograms: no uninstaller EXE found!"
                      << std::endl;
        return;
    }

    const CStdStr key = kUninstallKey + productKey;
    auto add = [&](const CStdStr& name, const CStdStr& data) {
        std::vector<CStdStr> fields = {"ADD", "HKLM", key, name, "STR", data};
        installSet_.Add(std::make_unique<RegistryAction>(fields));
    };
    // Quoted, so that a path with blanks never starts a shorter path's program.
    add("UninstallString", "\"" + findExe.GetPath() + "\"");
    // Product.ini may carry its own DisplayIcon. The loop below appends it after this one, so the
    // later write replaces the uninstaller's path.
    add("DisplayIcon", findExe.GetPath());
    for (const auto& [name, value] : values) {
        if (!value.empty()) {
            add(name, value);
        }
    }
}

bool UninstallerComponent::Uninstall() {
    UninstallLog& log = GetUninstallLog();
    CStdStringList components(CStdStringList::kNoDuplicates);
    log.GetSubComponents("Install", components, false);
    const CStdStr name = GetName();
    // The uninstaller's own name does not count. With "Uninstaller" and "Tool" logged it stays;
    // with "Uninstaller" alone the removal goes on.
    const bool othersRemain = std::any_of(
        components.begin(), components.end(),
        [&](const CStdStr& component) { return !platform::EqualIgnoringCase(component, name); });
    if (othersRemain || PrintKiller::IsAnyDriverMarkedForUninstall() ||
        RemovalHooks::IsScannerPresent()) {
        // Staying in place is a normal outcome, so it is reported as success.
        return true;
    }

    // Read before the removal, so that the test below concerns only a reboot that was already due,
    // whatever the steps in between do to the flag.
    const bool rebootPending = RebootFlag::IsRaised();
    GenericComponent::Uninstall();

    const SortedList<PathObject>& zombies = FileOp::GetZombieList();
    if (!zombies.empty()) {
        // Entries without a name are folders and do not count against the batch file. A single
        // foreign file, such as Other.dll, rules it out for the whole list.
        const bool onlyUninstaller = std::all_of(
            zombies.begin(), zombies.end(),
            [](const PathObject& path) { return !path.HasName() || IsUninstallerFile(path); });
        if (!rebootPending && onlyUninstaller) {
            // The result is not needed: started or not, the batch leaves the zombie list as it is,
            // and the same entries are scheduled below.
            deleteWithBatchFile();
        }
        // What the batch file cannot delete in time goes at the next start of Windows.
        if (!FileOp::GetZombieList().empty()) {
            FileOp::RemoveZombieFiles(false);
        }
    }
    if (!log.HasComponents()) {
        log.SetEmptyLog();
    }
    return true;
}

// The attempts are written out one after another instead of looping, so the batch ends even if a
// file never becomes free. Labels are numbered per file: the first uses :Repeat0 and :Done0, the
// second :Repeat1 and :Done1. Folders take no number.
CStdStr UninstallerComponent::MakeBatchText(const std::vector<PathObject>& entries,
                                            const CStdStr& batchPath) {
    CStdStr text;
    int n = 0;
    for (const PathObject& entry : entries) {
        if (!entry.HasName()) {
            // Without /S, rmdir removes only an empty folder, so this line works only once the
            // folder's files are gone.
            text += "rmdir \"" + BatchPath(entry.GetDir()) + "\"\n";
            continue;
        }
        const CStdStr path = BatchPath(entry.GetFullPath());
        const CStdStr done = ":Done" + std::to_string(n);
        text += ":Repeat" + std::to_string(n) + "\n";
        for (int attempt = 0; attempt < kBatchAttempts; ++attempt) {
            if (attempt > 0) {
                // Three pings of the local host go out about a second apart, which makes a pause
                // of two seconds. Ten attempts have nine pauses, so one file holds up the batch
                // for about 18 seconds at most.
                text += "ping -n 3 127.0.0.1 > nul\n";
            }
            text += "del \"" + path + "\"\n";
            // A jump names its label without the colon, so Mid(1) turns ":Done0" into "Done0".
            text += "if not exist \"" + path + "\" goto " + done.Mid(1) + "\n";
        }
        text += done + "\n";
        ++n;
    }
    // This has to stay the last line, because the interpreter reads a batch file while running it.
    text += "del \"" + BatchPath(batchPath) + "\"\n";
    return text;
}

bool UninstallerComponent::deleteWithBatchFile() {
    const SortedList<PathObject>& zombies = FileOp::GetZombieList();
    if (zombies.empty()) {
        return false;
    }
    const CStdStr folder = SystemPath(SystemPath::kTempFolder).GetDir();
    const CStdStr batchPath = CreateBatchFile(folder);
    TextFile batch;
    // Closing is part of the chain: the text must be written out and the file released before the
    // interpreter opens it.
    if (batchPath.empty() ||
        !batch.Open(batchPath, TextFile::kModeWrite, TextFile::kEncodingAnsi) ||
        !batch.WriteString(
            MakeBatchText(std::vector<PathObject>(zombies.begin(), zombies.end()), batchPath)) ||
        !batch.Close()) {
        GetDebugLog() << "UninstallerComponent::deleteWithBatchFile: failure creating temp batch "
                         "file "
                      << (batchPath.empty() ? folder : batchPath) << std::endl;
        batch.Close();
        if (!batchPath.empty()) {
            platform::DeleteFile(batchPath);
        }
        return false;
    }

    // The batch file runs in the command interpreter, hidden, at idle priority.
    const bool nineX = OSInfo().Is9x();
    PathObject interpreter(nineX ? SystemPath(SystemPath::kWindowsFolder)
                                 : SystemPath(SystemPath::kSystemFolder));
    interpreter.SetName(nineX ? "Command.com" : "cmd.exe");
    const CStdStr quoted = "\"" + batchPath + "\"";
    // After /C, cmd.exe strips an outer pair of quotes, so the path gets a second pair: /C
    // ""C:\Temp\vnt1.bat"". Command.com gets the single pair.
    const CStdStr line =
        "\"" + interpreter.GetFullPath() + "\" /C " + (nineX ? quoted : "\"" + quoted + "\"");
    platform::StartupInfo startup;
    startup.flags = platform::kStartfUseShowWindow;
    startup.showWindow = platform::kSwHide;
    platform::ProcessInformation info;
    // The temporary folder becomes the working directory, so that the batch process does not hold
    // open a folder its own rmdir lines are to remove.
    if (!platform::CreateProcess(interpreter.GetFullPath(), line, kBatchCreationFlags, folder,
                                 startup, &info)) {
        GetDebugLog()
            << "UninstallerComponent::deleteWithBatchFile: CreateProcess failed with code "
            << platform::GetLastError() << std::endl;
        // A batch that never ran cannot delete itself.
        platform::DeleteFile(batchPath);
        return false;
    }
    // Closing the handles does not end the process; the batch runs on by itself while the
    // uninstaller exits and frees its files.
    platform::CloseProcessHandle(info.process);
    platform::CloseProcessHandle(info.thread);
    GetDebugLog() << "! Reboot Required: Must reboot to fully remove uninstaller files. Inside "
                     "UninstallerComponent::deleteWithBatchFile."
                  << std::endl;
    return true;
}
