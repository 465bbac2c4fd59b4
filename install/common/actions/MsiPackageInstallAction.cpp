#include "actions/MsiPackageInstallAction.h"

#include <ostream>

#include "actions/Launcher.h"
#include "core/DebugLog.h"
#include "core/PathObject.h"
#include "core/RebootFlag.h"
#include "core/SystemPath.h"
#include "platform/LastError.h"
#include "platform/Process.h"

namespace {

constexpr size_t kFieldCount = 2;
constexpr uint32_t kRebootRequired = platform::kErrorSuccessRebootRequired;

// Runs the command line and waits; the start error, or the exit code when it is neither 0 nor
// 3010, goes to *failure (0 on success).
uint32_t Run(const CStdStr& commandLine, uint32_t* failure) {
    uint32_t exitCode = 0;
    const uint32_t error = Launcher::SpawnAndWait(commandLine.c_str(), true, exitCode, true,
                                                  platform::kNullTokenHandle, platform::kSwShowNa,
                                                  Launcher::kActionCreationFlags, false);
    *failure = error != 0 ? error : (exitCode == 0 || exitCode == kRebootRequired ? 0 : exitCode);
    return error != 0 ? 0 : exitCode;
}

}  // namespace

MsiPackageInstallAction::MsiPackageInstallAction(std::vector<CStdStr>& fields) {
    fields.resize(kFieldCount);
    SetWeight(1);
    redistributable_ = fields[0];
    packageOnly_ = fields[1].empty();
    package_ = packageOnly_ ? fields[0] : fields[1];
    fields.clear();
}

bool MsiPackageInstallAction::Perform() {
    uint32_t failure = 0;
    uint32_t redistributableExit = 0;
    if (!packageOnly_) {
        redistributableExit =
            Run("\"" + redistributable_ + "\" /c:\"msiinst /delayrebootq\"", &failure);
        if (failure != 0) {
            GetDebugLog() << "Failed to install Windows Installer (error code " << failure << ")"
                          << std::endl;
            return false;
        }
    }
    PathObject msiexec{SystemPath(SystemPath::kSystemFolder)};
    msiexec.SetName("msiexec.exe");
    const uint32_t packageExit =
        Run("\"" + msiexec.GetFullPath() + "\" /i \"" + package_ + "\" /q", &failure);
    if (failure != 0) {
        PathObject package;
        package.SetFullPath(package_);
        GetDebugLog() << "Failed to install " << package.GetName() << " (error code " << failure
                      << ")" << std::endl;
        return false;
    }
    if (packageExit == kRebootRequired || redistributableExit == kRebootRequired) {
        GetDebugLog() << "! Reboot Required: Due to MSI installation. Inside "
                         "MsiPackageInstallAction::Perform."
                      << std::endl;
        RebootFlag::Raise();
    }
    return true;
}
