/*
 * Keeps one atomic flag in a function, made on first use, when Lower is also registered as its
 * test reset.
 */
#include "core/RebootFlag.h"

#include <atomic>

#include "platform/TestReset.h"

namespace {

std::atomic<bool>& Flag() {
    static std::atomic<bool> flag{false};
    [[maybe_unused]] static const bool registered = platform::RegisterTestReset(&RebootFlag::Lower);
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
