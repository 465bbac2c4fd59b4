/*
 * Keeps the one hooks pointer that Set stores and Get returns; it is null at first and again after
 * a test reset.
 */
#include "framework/LineTreeHooks.h"

#include "platform/TestReset.h"

namespace {

LineTreeHooks*& Current() {
    static LineTreeHooks* hooks = nullptr;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset([] { Current() = nullptr; });
    return hooks;
}

}  // namespace

void LineTreeHooks::Set(LineTreeHooks* hooks) {
    Current() = hooks;
}

LineTreeHooks* LineTreeHooks::Get() {
    return Current();
}
