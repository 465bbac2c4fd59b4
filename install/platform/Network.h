// Connections to other computers of the network (WNetAddConnection2, WNetCancelConnection2).
//
// Windows reaches the resources of another computer through connections made for the process's
// logon session: WNetAddConnection2 with a NETRESOURCE of type disk connects to "\\NAME" (the
// computer itself, with an account: user name and password) or to a share "\\NAME\C$" (the
// administrative share of drive C:); WNetCancelConnection2 drops one by the same name. Both
// return their error code (0 on success) and set the thread's last error to it.
//
// Behaviour reproduced here:
// - A computer is a machine folder network/<NAME> (Machine::Remote); an absent one gives 53
//   (network path not found). A share that is not the admin share of a drive the computer has
//   ("X$" with X one of its profile's drives that is fixed) gives 67 (network name not found);
//   any other remote name gives 67 as well, an empty one 87.
// - The account is checked against the remote computer's profile (LogonUser, LogonPassword):
//   a user name given that differs (ignoring case) or a password that differs gives 1326 (logon
//   failure). A profile without LogonUser accepts any account. A connection without user name and
//   password uses the account of an existing connection to that computer, or the process's own,
//   which a computer whose profile asks for a logon (LogonRequired) refuses with 1326.
// - One session holds one account per computer: a second connection to the same computer with
//   another user name gives 1219 (multiple connections by different users not allowed).
// - A connection made twice is held once. WNetCancelConnection2 gives 2250 (NERR_UseNotFound)
//   for a name that is not connected; the force flag drops it even with files open (files are
//   not tracked here, so every cancel is a forced one).
// - A computer whose profile asks for a logon answers 5 on its shares (paths "\\NAME\C$\..."),
//   its remote registry and its service manager until this process holds a connection to it
//   (RemoteAccessAllowed, used by the path resolver, Registry.h and ServiceManager.h).
// - Tests make any call fail with a given code for a remote name (InjectNetworkError) and list
//   the connections held (NetworkConnections). Passwords are never kept in the list.
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Machine;

inline constexpr uint32_t kResourceTypeDisk = 1;
inline constexpr uint32_t kConnectUpdateProfile = 0x1;

// The parts of NETRESOURCE that a connection uses.
struct NetResource {
    uint32_t type = kResourceTypeDisk;
    std::string localName;   // empty: no local device
    std::string remoteName;  // "\\NAME" or "\\NAME\X$"
    std::string provider;    // empty: the system picks the provider
};

// Connects; 0 or the error code, also set as the thread's last error. An empty password or user
// name means none.
uint32_t WNetAddConnection2(const NetResource& resource, std::string_view password,
                            std::string_view userName, uint32_t flags);
// Drops the connection of that remote name (matched ignoring case); 2250 when there is none.
uint32_t WNetCancelConnection2(std::string_view name, uint32_t flags, bool force);

// One connection held by this process: the remote name as connected and the account's user
// name (empty for the process's own account).
struct NetworkConnection {
    std::string remoteName;
    std::string userName;
    bool operator==(const NetworkConnection&) const = default;
};

// The connections held now, in the order they were made (tests).
std::vector<NetworkConnection> NetworkConnections();

// False when machine is another computer whose profile asks for a logon and this process holds
// no connection to it (its shares, registry and service manager then answer 5).
bool RemoteAccessAllowed(const Machine& machine);

// Makes the next `times` calls of function ("WNetAddConnection2" or "WNetCancelConnection2")
// for that remote name (ignoring case; "*" for any) fail with error, doing nothing.
void InjectNetworkError(std::string_view function, std::string_view remoteName, uint32_t error,
                        int times = 1);

// Drops every connection and injected error (tests).
void ResetNetworkForTests();

}  // namespace platform
