// RemoteService.exe: the remote install service "PrinterInstall" of a package.
//
// A remote install copies this program into the folder instdir.tmp of another computer, writes
// the information file Remote.inf beside it and starts it as a service; the service manager runs
// it as Local System in that computer's machine folder (VANTREL_MACHINE). It takes no arguments:
// it reads Remote.inf from its own folder and deletes it at once (also when it cannot be read),
// then runs the file's InstallerPath (the installer front end with "/I:" and the script) and
// waits for it to end. The installer runs with this program's account, Local System; the account
// named in the file is not used to log on here. Nothing of the file's credentials is printed.
//
// Exit codes: the installer's exit code; 1 when Remote.inf cannot be read or the installer
// cannot be started.
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/CStdStr.h"
#include "engine/RemoteInfo.h"
#include "platform/KernelObjects.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/Process.h"

int main() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
    if (error) {
        std::fprintf(stderr, "RemoteService: cannot find its own program file\n");
        return 1;
    }
    const std::string program = platform::WindowsPath(self.string());
    const size_t slash = program.find_last_of('\\');
    const CStdStr infoPath =
        (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + "Remote.inf";

    RemoteInfo info;
    if (!info.ReadAndDelete(infoPath)) {
        std::fprintf(stderr, "RemoteService: cannot read %s\n", infoPath.c_str());
        return 1;
    }
    platform::StartupInfo startup;
    platform::ProcessInformation started;
    if (!platform::CreateProcess("", info.GetInstallerPath(), 0, "", startup, &started)) {
        std::fprintf(stderr, "RemoteService: cannot start the installer: error %u\n",
                     platform::GetLastError());
        return 1;
    }
    platform::WaitForProcess(started.process, platform::kInfinite);
    uint32_t exitCode = 1;
    platform::GetExitCodeProcess(started.process, &exitCode);
    platform::CloseProcessHandle(started.thread);
    platform::CloseProcessHandle(started.process);
    return static_cast<int>(exitCode);
}
