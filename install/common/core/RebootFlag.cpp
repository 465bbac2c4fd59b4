#include "core/RebootFlag.h"

#include <atomic>

namespace {

std::atomic<bool>& Flag() {
    static std::atomic<bool> flag{false};
    return flag;
}

}  // namespace

void RebootFlag::Raise() {
    Flag() = true;
}

void RebootFlag::Lower() {
    Flag() = false;
}

bool RebootFlag::IsRaised() {
    return Flag();
}
