/*
 * Keeps one pointer to the scripts in use for the whole process and puts an empty set in its place
 * while it is null. Callers therefore get a usable reference and need no null check.
 */
#include "framework/base/WindowScripts.h"

#include "platform/TestReset.h"

namespace {

// The scripts before any are set: nothing to resolve, no section to run.
class NoScripts final : public WindowScripts {
  public:
    int GetScriptVersion() const override { return 0; }
    bool ResolveScriptString(const CStdStr&, CStdStr&) override { return false; }
    bool RunControlEvent(const CStdStr&, const CStdStr&, const CStdStr&) override { return false; }
    bool RunInit(const CStdStr&) override { return false; }
    bool RunLoad(const CStdStr&) override { return false; }
    bool RunClose(const CStdStr&) override { return false; }
    bool RunEnableControls(const CStdStr&) override { return false; }
    bool RunScript(wxWindow*) override { return true; }
};

// The first call also registers a reset that clears the pointer, so scripts set by one test do not
// stay in use for the next.
WindowScripts*& Current() {
    static WindowScripts* scripts = nullptr;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset([] { Current() = nullptr; });
    return scripts;
}

}  // namespace

void WindowScripts::Set(WindowScripts* scripts) {
    Current() = scripts;
}

WindowScripts& WindowScripts::Get() {
    // Static, so the reference handed out stays valid after the call.
    static NoScripts none;
    WindowScripts* scripts = Current();
    return scripts != nullptr ? *scripts : none;
}
