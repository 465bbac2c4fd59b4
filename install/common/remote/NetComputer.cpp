/*
 * Reaches a remote computer in a fixed order and resolves computer names to addresses.
 * OpenConnections connects to the computer, reads its system drive from the registry, connects to
 * that drive's admin share and names the temp folder; PrepareRemoteTempDir then creates it. The
 * outcome is kept in adminShare_ and remoteTempDir_, which the later calls read. The address
 * functions use no object state and hold the sockets library open through a WinSock local.
 */
#include "remote/NetComputer.h"

#include <cstdint>
#include <vector>

#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/Registry.h"
#include "platform/LastError.h"
#include "platform/Network.h"
#include "platform/Sockets.h"

namespace {

constexpr char kWindowsNtKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion";

// The version of the sockets library asked for: 2.2.
constexpr uint16_t kWinSockVersion = 0x0202;
// The host-name buffer of gethostname.
constexpr size_t kHostNameSize = 128;

// One start-up of the sockets library for the life of the object; released only when it
// succeeded, so that a failed start never ends another caller's.
class WinSock {
  public:
    WinSock() : started_(platform::WsaStartup(kWinSockVersion) == 0) {}
    ~WinSock() {
        if (started_) {
            platform::WsaCleanup();
        }
    }
    WinSock(const WinSock&) = delete;
    WinSock& operator=(const WinSock&) = delete;

    bool IsStarted() const { return started_; }

  private:
    bool started_;
};

}  // namespace

NetComputer::NetComputer(const CStdStr& name, const CStdStr& userName, const CStdStr& password)
    : name_(name), userName_(userName), password_(password) {}

void NetComputer::logConnectFailure(const CStdStr& shareName, uint32_t error) const {
    DebugLog& log = GetDebugLog();
    log << "\tShare name: " << shareName << std::endl;
    log << "\tComputer name: " << name_ << std::endl;
    log << "\tError code: " << error << std::endl;
}

bool NetComputer::Connect() {
    return OpenConnections() && PrepareRemoteTempDir();
}

bool NetComputer::OpenConnections() {
    platform::NetResource resource;
    resource.type = platform::kResourceTypeDisk;
    resource.remoteName = "\\\\" + name_;
    uint32_t error = platform::WNetAddConnection2(resource, password_, userName_, 0);
    if (error != platform::kErrorSuccess) {
        GetDebugLog() << "NetComputer::Connect: Could not connect to remote machine." << std::endl;
        logConnectFailure(resource.remoteName, error);
        return false;
    }
    const CStdStr systemRoot = Registry(name_).ReadString("HKLM", kWindowsNtKey, "SystemRoot");
    if (systemRoot.empty()) {
        GetDebugLog() << "NetComputer::Connect: could not read remote registry on computer "
                      << name_ << std::endl;
        return false;
    }
    // Takes the drive letter from the first character: C:\Windows on pc1 gives \\pc1\C$. The name
    // is set before the connection is tried, so Disconnect also covers a share whose connection
    // failed.
    adminShare_.Format("\\\\%s\\%c$", name_.c_str(), systemRoot[0]);
    resource.remoteName = adminShare_;
    error = platform::WNetAddConnection2(resource, "", "", 0);
    if (error != platform::kErrorSuccess) {
        GetDebugLog() << "NetComputer::Connect: WNetAddConnection2 failed with code " << error
                      << std::endl;
        logConnectFailure(adminShare_, error);
        return false;
    }
    PathObject tempDir;
    tempDir.SetDir(adminShare_);
    tempDir.AppendDir("instdir.tmp");
    // Set last: on a first attempt that failed earlier the folder stays empty, and
    // PrepareRemoteTempDir refuses an empty one.
    remoteTempDir_ = tempDir;
    return true;
}

bool NetComputer::TestConnection() {
    bool connected = OpenConnections();
    if (connected) {
        // Asked before the folder is prepared, with false so that the question does not create it;
        // afterwards a folder made here could not be told from one that was there.
        const bool hadTempDir = FileOp::DirExists(remoteTempDir_, false);
        connected = PrepareRemoteTempDir();
        if (connected && !hadTempDir) {
            // Goes through the admin share, so it has to run before Disconnect.
            WipeOutDirectory(remoteTempDir_);
        }
    }
    Disconnect();
    return connected;
}

bool NetComputer::PrepareRemoteTempDir() {
    // The empty check comes first, so that no folder is created from an empty path.
    if (remoteTempDir_.GetDir().empty() || !FileOp::DirExists(remoteTempDir_, true)) {
        GetDebugLog() << "NetComputer::Connect: temp path could not be created." << std::endl;
        GetDebugLog() << "\tTemp path: " << remoteTempDir_.GetDir() << std::endl;
        return false;
    }
    return true;
}

bool NetComputer::Disconnect() {
    uint32_t error = platform::WNetCancelConnection2("\\\\" + name_, 0, true);
    // A missing computer connection does not stop the share's cancel, whose result then replaces
    // error. When the first Connect of an object failed at its first step, adminShare_ is empty
    // and the missing connection counts as success.
    if ((error == platform::kErrorSuccess || error == platform::kNerrUseNotFound) &&
        !adminShare_.empty()) {
        error = platform::WNetCancelConnection2(adminShare_, 0, true);
    }
    if (error != platform::kErrorSuccess && error != platform::kNerrUseNotFound) {
        GetDebugLog() << "NetComputer::Disconnect: Could not disconnect from remote machine."
                      << std::endl;
        GetDebugLog() << "\tComputer name: " << name_ << std::endl;
        GetDebugLog() << "\tError code: " << error << std::endl;
        return false;
    }
    return true;
}

bool NetComputer::RomoteHost(const CStdStr& name, CStdStr& address) {
    const WinSock winSock;
    if (!winSock.IsStarted()) {
        GetDebugLog() << "NetComputer::RomoteHost: initial WinSock failed." << std::endl;
        return false;
    }
    std::vector<platform::Ipv4Address> addresses;
    if (!platform::GetHostByName(name, &addresses)) {
        GetDebugLog() << "NetComputer::RomoteHost: gethostbyname failed." << std::endl;
        return false;
    }
    address = platform::InetNtoa(addresses.front());
    return true;
}

CStdStr NetComputer::GetLocalMachineIP() {
    CStdStr address;
    // RomoteHost starts the library again inside this start-up; start-ups are counted, so its
    // release leaves this one open for the rest of the function.
    const WinSock winSock;
    if (!winSock.IsStarted()) {
        GetDebugLog() << "NetComputer::GetLocalMachineIP: initial WinSock failed." << std::endl;
        return address;
    }
    char hostName[kHostNameSize];
    if (!platform::GetHostName(hostName, sizeof(hostName))) {
        GetDebugLog() << "NetComputer::GetLocalMachineIP: gethostname failed." << std::endl;
        return address;
    }
    // The result can be ignored: on failure address is left as it was, empty.
    RomoteHost(hostName, address);
    return address;
}

bool NetComputer::GetRemoteTempDir(PathObject& out) const {
    if (adminShare_.empty()) {
        return false;
    }
    out = remoteTempDir_;
    return true;
}

// Uses the same comparison as operator<, so two names are equal exactly when neither sorts before
// the other, as with PC1 and pc1.
bool NetComputer::operator==(const NetComputer& other) const {
    return CompareIgnoreCase(name_.c_str(), other.name_.c_str()) == 0;
}

bool NetComputer::operator<(const NetComputer& other) const {
    return CompareIgnoreCase(name_.c_str(), other.name_.c_str()) < 0;
}

void AdminShareToLocalPath(PathObject& path) {
    const CStdStr dir = path.GetDir();
    if (!dir.starts_with("\\\\")) {
        return;
    }
    // In \\pc1\C$\instdir.tmp the search from index 2 finds the backslash at 5; the text from 6 on
    // is C$\instdir.tmp, and its dollar sign becomes the colon of C:\instdir.tmp.
    const int afterName = dir.Find('\\', 2);
    // Covers a missing backslash (a negative result) and an empty computer name (a backslash at
    // index 2).
    if (afterName <= 2) {
        return;
    }
    CStdStr rest = dir.Mid(afterName + 1);
    const int dollar = rest.Find('$');
    if (dollar >= 0) {
        rest[dollar] = ':';
    }
    path.SetDir(rest);
}
