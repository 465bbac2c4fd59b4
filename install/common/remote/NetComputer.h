// A remote computer of an install script: its name, the account used to reach it and the
// connections to it (to the computer and to the administrative share of its system drive).
//
// Every Connect, failed or not, is to be followed by Disconnect: a failed Connect keeps the
// connections it made before the failing step. Passwords never reach the debug log.
#pragma once

#include "core/CStdStr.h"
#include "core/PathObject.h"

class NetComputer {
  public:
    NetComputer(const CStdStr& name, const CStdStr& userName, const CStdStr& password);

    // Connects to "\\<name>" with the account, reads the system folder from the remote registry,
    // connects to its drive's admin share and creates the remote temp folder instdir.tmp there:
    // OpenConnections, then PrepareRemoteTempDir. False (logged) at the first step that fails.
    bool Connect();
    // The connections of Connect and the name of the remote temp folder (GetRemoteTempDir),
    // without making anything on the computer: a caller that may still refuse the computer
    // prepares the folder only once it has decided to use it. False (logged) at the first step
    // that fails.
    bool OpenConnections();
    // Creates the remote temp folder, with any missing parent, when it does not exist. False
    // (logged) when it cannot be made, or while no admin share is connected.
    // NOTE: both steps log their failures under the name of Connect, whose steps they are.
    bool PrepareRemoteTempDir();
    // Drops the computer's connection and then the admin share's. False (logged) when a cancel
    // fails with another error than "no such connection". The admin-share name and the remote
    // temp folder stay set.
    bool Disconnect();
    // Whether an install could reach the computer with the account: the answer of Connect. The
    // remote temp folder that the test made for it is removed again, and Disconnect always
    // follows, so that a mere test leaves nothing on the computer and no connection behind.
    bool TestConnection();
    // The address of the computer of that name: the dotted text of the first address that the
    // name resolution (gethostbyname) gives. False (logged), address untouched, when the sockets
    // library does not start or the name is not found. The sockets library is started and
    // released within the call, so any thread may call it.
    static bool RomoteHost(const CStdStr& name, CStdStr& address);
    // The local computer's address: RomoteHost of its host name (gethostname). Empty (logged)
    // when the sockets library does not start or the host name cannot be read or resolved.
    static CStdStr GetLocalMachineIP();

    // Copies the remote temp folder; false while the admin-share name is empty.
    bool GetRemoteTempDir(PathObject& out) const;

    const CStdStr& GetName() const { return name_; }
    const CStdStr& GetUserName() const { return userName_; }
    const CStdStr& GetPassword() const { return password_; }
    const CStdStr& GetAdminShare() const { return adminShare_; }

    // By name, ignoring case.
    bool operator==(const NetComputer& other) const;
    bool operator<(const NetComputer& other) const;

  private:
    void logConnectFailure(const CStdStr& shareName, uint32_t error) const;

    CStdStr name_;
    CStdStr userName_;
    CStdStr password_;
    PathObject remoteTempDir_;
    CStdStr adminShare_;
};

// Turns a path on an administrative share ("\\pc1\C$\instdir.tmp") into the remote computer's own
// form ("C:\instdir.tmp"); a directory that does not begin with "\\", a computer name and "\" is
// left as it is. The file-name part stays.
void AdminShareToLocalPath(PathObject& path);
