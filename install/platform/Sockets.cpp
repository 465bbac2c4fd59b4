/*
 * Answers the sockets start-up and name look-ups from the machine profile, without any network
 * traffic. A counter of open start-ups decides whether the look-ups answer at all. The counter,
 * the failure switch and the list of names asked for sit in one shared state under a mutex.
 * GetHostByName picks either the computer's own addresses or the matching host entries, and both
 * go through the same strict IPv4 parser.
 */
#include "platform/Sockets.h"

#include <charconv>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/AsciiText.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/MachineProfile.h"

namespace platform {

namespace {

// The mutex guards the members below it. It is not recursive, so a function that holds it must not
// call Started().
struct SocketsState {
    std::mutex mutex;
    int startups = 0;
    bool failing = false;
    std::vector<std::string> lookups;
};

SocketsState& State() {
    static SocketsState state;
    return state;
}

// Four decimal bytes separated by dots; false for anything else.
bool ParseIpv4(std::string_view text, Ipv4Address* address) {
    for (size_t i = 0; i < 4; ++i) {
        unsigned value = 0;
        // For an unsigned value from_chars accepts no sign and no leading blank, and it reports
        // overflow as an error, so the test against 255 sees a true number.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end == text.data() || value > 255) {
            return false;
        }
        (*address)[i] = static_cast<uint8_t>(value);
        text.remove_prefix(static_cast<size_t>(end - text.data()));
        if (i < 3) {
            if (text.empty() || text.front() != '.') {
                return false;
            }
            text.remove_prefix(1);
        }
    }
    return text.empty();
}

// Appends the dotted IPv4 texts among the texts to addresses, in order.
void AppendAddresses(const std::vector<std::string>& texts, std::vector<Ipv4Address>* addresses) {
    for (const std::string& text : texts) {
        Ipv4Address address{};
        if (ParseIpv4(text, &address)) {
            addresses->push_back(address);
        }
    }
}

// The addresses of the Hosts entries ("NAME=a.b.c.d", blanks around either side dropped) whose
// name equals name ignoring case.
void AppendHostAddresses(const std::vector<std::string>& hosts, std::string_view name,
                         std::vector<Ipv4Address>* addresses) {
    for (const std::string& entry : hosts) {
        const size_t equals = entry.find('=');
        // An entry without an equals sign is passed over. Several entries may name the same host,
        // so the loop goes on after a match and collects their addresses in list order.
        if (equals == std::string::npos ||
            !EqualIgnoringCase(TrimBlanks(std::string_view(entry).substr(0, equals)), name)) {
            continue;
        }
        Ipv4Address address{};
        if (ParseIpv4(TrimBlanks(std::string_view(entry).substr(equals + 1)), &address)) {
            addresses->push_back(address);
        }
    }
}

// True while a start-up is open; otherwise false with the last error 10093.
bool Started() {
    // The lock is released on return, so callers can take it again for their own work.
    SocketsState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.startups == 0) {
        SetLastError(kWsaNotInitialised);
        return false;
    }
    return true;
}

}  // namespace

int WsaStartup(uint16_t /*version*/) {
    SocketsState& state = State();
    std::lock_guard lock(state.mutex);
    // The code is returned and the last error is left alone. The count stays as it was, so a
    // failed start-up needs no clean-up.
    if (state.failing) {
        return kWsaSysNotReady;
    }
    ++state.startups;
    return 0;
}

int WsaCleanup() {
    SocketsState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.startups == 0) {
        return kWsaNotInitialised;
    }
    --state.startups;
    return 0;
}

bool GetHostName(char* buffer, size_t size) {
    if (!Started()) {
        return false;
    }
    const std::string name = Machine::Local().Profile().computerName;
    // The NUL needs a place too: a name of nine characters fits in ten but not in nine. Nothing is
    // written before this test passes.
    if (buffer == nullptr || name.size() >= size) {
        SetLastError(kWsaFault);
        return false;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return true;
}

bool GetHostByName(std::string_view name, std::vector<Ipv4Address>* addresses) {
    addresses->clear();
    if (!Started()) {
        return false;
    }
    {
        // Logged once a start-up is known to be open but before the name is resolved, so unknown
        // names appear in the list as well.
        std::lock_guard lock(State().mutex);
        State().lookups.emplace_back(name);
    }
    const MachineProfile profile = Machine::Local().Profile();
    if (name.empty() || EqualIgnoringCase(name, profile.computerName)) {
        AppendAddresses(profile.ipv4Addresses, addresses);
    } else {
        AppendHostAddresses(profile.hosts, name, addresses);
    }
    // This also covers a known host whose entry holds no valid IPv4 text, such as "PC3=no
    // address".
    if (addresses->empty()) {
        SetLastError(kWsaHostNotFound);
        return false;
    }
    return true;
}

std::string InetNtoa(const Ipv4Address& address) {
    return std::to_string(address[0]) + '.' + std::to_string(address[1]) + '.' +
           std::to_string(address[2]) + '.' + std::to_string(address[3]);
}

std::vector<std::string> HostLookups() {
    std::lock_guard lock(State().mutex);
    return State().lookups;
}

// Affects later start-ups; those already open stay counted.
void SetSocketsStartupFailing(bool failing) {
    std::lock_guard lock(State().mutex);
    State().failing = failing;
}

void ResetSocketsForTests() {
    std::lock_guard lock(State().mutex);
    State().startups = 0;
    State().failing = false;
    State().lookups.clear();
}

}  // namespace platform
