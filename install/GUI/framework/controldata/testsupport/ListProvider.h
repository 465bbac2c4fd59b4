// ListProvider: a list-provider library of a test, put at a Windows path of the machine folder
// and answering as the test plans.
//
// The library is the small one of testsupport/listprovider, which hands its calls to this object.
// It records the paths SetupDebugLog gets and each call of the list function with its parameters
// and thread, and answers with the planned list (or null). A closed gate holds the list function
// until the test opens it, so that a test sees the list while its fill runs:
//
//   ListProvider provider;
//   ASSERT_TRUE(provider.Install("C:\\A\\B\\list.dll"));
//   provider.SetList({"Laser|LPT1:"});
//   provider.CloseGate();
//   ... a list starts its fill ...
//   provider.WaitUntilAtGate();
//   provider.OpenGate();
//
// The object keeps a load of the library from Install to its destruction, so its hooks stay for
// every load of the data under test. The calls arrive on any thread; the accessors may be called
// from any thread.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/CStdStr.h"
#include "platform/Library.h"

namespace guitest {

class ListProvider {
  public:
    enum class Exports { kAll, kWithoutSetupDebugLog };

    // The name of the library's list function.
    static const char* const kListFunction;

    ListProvider() = default;
    ~ListProvider();
    ListProvider(const ListProvider&) = delete;
    ListProvider& operator=(const ListProvider&) = delete;

    // Copies the library to the Windows path (creating its folders), loads it and takes its
    // calls; false when that fails.
    bool Install(const std::string& windowsPath, Exports exports = Exports::kAll);

    // What the list function answers from now on: the texts, or null. At first: no texts.
    void SetList(std::vector<CStdStr> texts);
    void SetNullList();

    // Calls of the list function that begin from now on wait at the gate until it opens.
    void CloseGate();
    // Waits until a call waits at the closed gate.
    void WaitUntilAtGate();
    void OpenGate();

    // One call of the list function.
    struct Call {
        std::vector<CStdStr> parameters;
        std::thread::id thread;
    };
    std::vector<Call> Calls() const;
    // The paths SetupDebugLog was called with, in order.
    std::vector<std::string> DebugLogPaths() const;

  private:
    static void onDebugLog(void* context, const char* path);
    static std::vector<CStdStr>* onList(void* context, std::vector<CStdStr>* parameters);

    platform::ModuleHandle module_ = nullptr;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_ = false;
    bool atGate_ = false;
    bool null_ = false;
    std::vector<CStdStr> list_;
    // The list the last call gave: the library's, as the caller reads it after the call.
    std::vector<CStdStr> answer_;
    std::vector<Call> calls_;
    std::vector<std::string> debugLogPaths_;
};

}  // namespace guitest
