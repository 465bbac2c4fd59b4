// FakeEngine: the Engine library of a test, put where the program loads it from
// (C:\Package\install\x64\engine.dll) and answering as the test plans.
//
// The library is the small fake of testsupport/fakeengine, which hands every call to this object.
// It records each call with its arguments and the uninstall script's text when the run starts.
// SetupGuiIpc opens Engine's end of the progress channel (when the program's end exists) and
// keeps it, as Engine does; DoUninstallA sends the planned records through it, one at a time
// (each waits for the program's answer, at most 250 ms), runs the test's action, and answers the
// planned result; GetRebootAlert answers the planned alert.
//
// The object keeps a load of the library from Install to its destruction, so the library's hook
// outlives every load of the program. The calls arrive on the program's engine thread; the
// accessors may be called from any thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Library.h"

namespace uninstalltest {

// A record for the fake to send. A text of 512 characters or more fills the record's whole text
// field with its first 512, without a NUL.
struct FakeRecord {
    int kind = 0;
    std::string text;
    int value = 0;
};

class FakeEngine {
  public:
    enum class Exports { kAll, kWithoutRebootAlert };

    // Where the program loads Engine from.
    static constexpr char kLibraryPath[] = "C:\\Package\\install\\x64\\engine.dll";

    FakeEngine();
    ~FakeEngine();
    FakeEngine(const FakeEngine&) = delete;
    FakeEngine& operator=(const FakeEngine&) = delete;

    // Copies the fake library to kLibraryPath, loads it and takes its calls; false when that
    // fails.
    bool Install(Exports exports = Exports::kAll);

    // The plan; set it before the run.
    void SetResult(bool done);
    void SetRebootAlert(bool alert);
    // Whether ValidateScriptA accepts the scripts it is asked about (false until set).
    void SetValidScripts(bool valid);
    void AddRecord(const FakeRecord& record);
    // Runs on the engine's thread in each DoUninstallA, after the records.
    void SetDuringRun(std::function<void()> action);

    // Every call so far: "SetupGuiIpc", "SetLanguageA(de)", "SetTestMode(1)",
    // "DoUninstallA(<script>|<defines>|<log>)", "GetRebootAlert", "ValidateScriptA(<script>)".
    std::vector<std::string> Calls() const;
    // The script's text at the start of each DoUninstallA.
    std::vector<std::string> Scripts() const;
    // For each record sent: whether the program answered it in time.
    std::vector<bool> Answers() const;
    // Whether every planned record of every run so far has been sent.
    bool AllSent(size_t runs = 1) const;

  private:
    class Sender;

    static int onCall(void* context, const char* name, const char* first, const char* second,
                      const char* third);
    int call(const std::string& name, const char* first, const char* second, const char* third);

    platform::ModuleHandle module_ = nullptr;
    mutable std::mutex mutex_;
    bool result_ = true;
    bool rebootAlert_ = false;
    bool validScripts_ = false;
    std::vector<FakeRecord> records_;
    std::function<void()> duringRun_;
    std::vector<std::string> calls_;
    std::vector<std::string> scripts_;
    std::vector<bool> answers_;
    std::unique_ptr<Sender> sender_;
};

}  // namespace uninstalltest
