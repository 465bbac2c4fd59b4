/*
 * Imitates network connections with an in-process list instead of touching a network. Connecting
 * first consumes a pending injected failure, then parses the remote name, looks up the computer's
 * profile, and checks the account against both the profile and the connections already held before
 * adding an entry. The access check later searches the same list by computer, so any entry for a
 * computer, whether for the machine itself or a share, opens it. List and injected failures share
 * one mutex, and results pass through one helper that also sets the thread's last error.
 */
#include "platform/Network.h"

#include <algorithm>
#include <mutex>

#include "platform/AsciiText.h"
#include "platform/LastError.h"
#include "platform/Machine.h"

namespace platform {

namespace {

// The computer part is stored apart from the full name because entries for "\\PC" and "\\PC\C$"
// belong to one session and must agree on the account.
struct Connection {
    std::string remoteName;
    std::string computer;  // upper case
    std::string userName;
};

struct Injected {
    std::string function;
    std::string remoteName;
    uint32_t error;
    // Calls still to fail; the entry is erased when this reaches zero.
    int times;
};

struct NetworkState {
    std::mutex mutex;
    std::vector<Connection> connections;
    std::vector<Injected> injected;
};

NetworkState& State() {
    static NetworkState state;
    return state;
}

uint32_t Finish(uint32_t error) {
    SetLastError(error);
    return error;
}

// Takes one injected failure of the call for that name; 0 when none is pending. Holds the lock.
uint32_t TakeInjected(NetworkState& state, std::string_view function, std::string_view name) {
    // The oldest matching entry wins, so a "*" entry injected first is used up before a later one
    // for the exact name. The function name is compared with case, the remote name without.
    for (auto it = state.injected.begin(); it != state.injected.end(); ++it) {
        if (it->function == function &&
            (it->remoteName == "*" || EqualIgnoringCase(it->remoteName, name))) {
            const uint32_t error = it->error;
            if (--it->times <= 0) {
                state.injected.erase(it);
            }
            return error;
        }
    }
    return 0;
}

// Splits "\\NAME" or "\\NAME\SHARE"; false when the name has another form.
bool SplitRemoteName(std::string_view name, std::string_view* computer, std::string_view* share) {
    if (!name.starts_with("\\\\")) {
        return false;
    }
    name.remove_prefix(2);
    const std::size_t slash = name.find('\\');
    *computer = name.substr(0, slash);
    *share = slash == std::string_view::npos ? std::string_view() : name.substr(slash + 1);
    // One trailing backslash is tolerated after a share: "\\PC\C$\" gives "PC" and "C$". "\\PC\"
    // still fails below, since a separator must be followed by a share name.
    if (share->ends_with('\\')) {
        share->remove_suffix(1);
    }
    return !computer->empty() && (slash == std::string_view::npos || !share->empty()) &&
           share->find('\\') == std::string_view::npos;
}

bool HasAdminShare(const MachineProfile& profile, std::string_view share) {
    if (share.size() != 2 || share[1] != '$') {
        return false;
    }
    // "c$" is looked up as drive 'C'; a drive that is present but not fixed does not count.
    const char letter = AsciiUpper(share.substr(0, 1))[0];
    return std::any_of(profile.drives.begin(), profile.drives.end(), [&](const MachineDrive& d) {
        return d.letter == letter && d.type == kDriveFixed;
    });
}

}  // namespace

uint32_t WNetAddConnection2(const NetResource& resource, std::string_view password,
                            std::string_view userName, uint32_t /*flags*/) {
    NetworkState& state = State();
    {
        // The lock is released again before the machine lookup. Injected failures come before
        // validation, so they win even over an empty or malformed name.
        std::lock_guard lock(state.mutex);
        if (const uint32_t error = TakeInjected(state, "WNetAddConnection2", resource.remoteName)) {
            return Finish(error);
        }
    }
    if (resource.remoteName.empty()) {
        return Finish(kErrorInvalidParameter);
    }
    std::string_view computerName;
    std::string_view share;
    if (!SplitRemoteName(resource.remoteName, &computerName, &share)) {
        return Finish(kErrorBadNetName);
    }
    Machine* machine = Machine::Remote(computerName);
    if (machine == nullptr) {
        return Finish(kErrorBadNetPath);
    }
    const MachineProfile profile = machine->Profile();
    if (!share.empty() && !HasAdminShare(profile, share)) {
        return Finish(kErrorBadNetName);
    }
    const std::string computer = AsciiUpper(computerName);
    // Held to the end, so that the session found, the account check and the insertion see one
    // state of the list and two threads cannot add the same name twice.
    std::lock_guard lock(state.mutex);
    const auto session = std::find_if(state.connections.begin(), state.connections.end(),
                                      [&](const Connection& c) { return c.computer == computer; });
    const bool noAccount = userName.empty() && password.empty();
    if (noAccount) {
        if (session == state.connections.end() && profile.logonRequired != 0) {
            return Finish(kErrorLogonFailure);
        }
    } else {
        // Tested before the logon data, so a second user name gets the conflict error even with a
        // wrong password. A session under the process's own account has an empty user name and
        // therefore conflicts with any named user.
        if (session != state.connections.end() && !userName.empty() &&
            !EqualIgnoringCase(session->userName, userName)) {
            return Finish(kErrorSessionCredentialConflict);
        }
        if (!profile.logonUser.empty() && (!EqualIgnoringCase(userName, profile.logonUser) ||
                                           password != profile.logonPassword)) {
            return Finish(kErrorLogonFailure);
        }
    }
    // With "\\PC" held as "bob", connecting "\\PC\C$" without an account records "bob" too. The
    // name is copied here because push_back may invalidate the session iterator.
    const std::string account =
        noAccount && session != state.connections.end() ? session->userName : std::string(userName);
    const bool held = std::any_of(
        state.connections.begin(), state.connections.end(),
        [&](const Connection& c) { return EqualIgnoringCase(c.remoteName, resource.remoteName); });
    if (!held) {
        state.connections.push_back({resource.remoteName, computer, account});
    }
    return Finish(kErrorSuccess);
}

uint32_t WNetCancelConnection2(std::string_view name, uint32_t /*flags*/, bool /*force*/) {
    NetworkState& state = State();
    std::lock_guard lock(state.mutex);
    if (const uint32_t error = TakeInjected(state, "WNetCancelConnection2", name)) {
        return Finish(error);
    }
    // Names are held once, so erasing one entry is enough. Other entries for the same computer
    // stay and keep its session and access alive.
    const auto found =
        std::find_if(state.connections.begin(), state.connections.end(),
                     [&](const Connection& c) { return EqualIgnoringCase(c.remoteName, name); });
    if (found == state.connections.end()) {
        return Finish(kNerrUseNotFound);
    }
    state.connections.erase(found);
    return Finish(kErrorSuccess);
}

std::vector<NetworkConnection> NetworkConnections() {
    NetworkState& state = State();
    std::lock_guard lock(state.mutex);
    std::vector<NetworkConnection> list;
    for (const Connection& c : state.connections) {
        list.push_back({c.remoteName, c.userName});
    }
    return list;
}

bool RemoteAccessAllowed(const Machine& machine) {
    if (&machine == &Machine::Local() || machine.Profile().logonRequired == 0) {
        return true;
    }
    // The last component of the machine's root folder serves as its name, upper-cased to match the
    // form stored when connecting: a root ending in "srv1" matches "SRV1".
    const std::string computer = AsciiUpper(machine.Root().filename().string());
    NetworkState& state = State();
    std::lock_guard lock(state.mutex);
    return std::any_of(state.connections.begin(), state.connections.end(),
                       [&](const Connection& c) { return c.computer == computer; });
}

void InjectNetworkError(std::string_view function, std::string_view remoteName, uint32_t error,
                        int times) {
    NetworkState& state = State();
    std::lock_guard lock(state.mutex);
    // Appended, so failures for the same call are delivered in the order they were injected: two
    // of A, then one of B, gives A, A, B.
    state.injected.push_back({std::string(function), std::string(remoteName), error, times});
}

void ResetNetworkForTests() {
    NetworkState& state = State();
    std::lock_guard lock(state.mutex);
    state.connections.clear();
    state.injected.clear();
}

}  // namespace platform
