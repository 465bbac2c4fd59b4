#include "platform/Sockets.h"

#include <charconv>
#include <mutex>
#include <string>

#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/MachineProfile.h"

namespace platform {

namespace {

struct SocketsState {
    std::mutex mutex;
    int startups = 0;
    bool failing = false;
};

SocketsState& State() {
    static SocketsState state;
    return state;
}

// Four decimal bytes separated by dots; false for anything else.
bool ParseIpv4(std::string_view text, Ipv4Address* address) {
    for (size_t i = 0; i < 4; ++i) {
        unsigned value = 0;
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

}  // namespace

int WsaStartup(uint16_t /*version*/) {
    SocketsState& state = State();
    std::lock_guard lock(state.mutex);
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

bool GetHostByName(std::string_view name, std::vector<Ipv4Address>* addresses) {
    {
        SocketsState& state = State();
        std::lock_guard lock(state.mutex);
        if (state.startups == 0) {
            SetLastError(kWsaNotInitialised);
            return false;
        }
    }
    addresses->clear();
    if (name.empty()) {
        for (const std::string& text : Machine::Local().Profile().ipv4Addresses) {
            Ipv4Address address{};
            if (ParseIpv4(text, &address)) {
                addresses->push_back(address);
            }
        }
    }
    if (addresses->empty()) {
        SetLastError(kWsaHostNotFound);
        return false;
    }
    return true;
}

void SetSocketsStartupFailing(bool failing) {
    std::lock_guard lock(State().mutex);
    State().failing = failing;
}

void ResetSocketsForTests() {
    std::lock_guard lock(State().mutex);
    State().startups = 0;
    State().failing = false;
}

}  // namespace platform
