/*
 * Plays Engine's part in a test: the fake library's hook leads each call through onCall to call,
 * which picks the answer by the function's name. The plan set by the test and the log of calls,
 * scripts and answers share one mutex, since the test's thread and the engine's thread both use
 * them. A run copies its plan under the lock and then sends without it. Install has to succeed
 * before any call can arrive.
 */
#include "Uninstall/testsupport/FakeEngine.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "channel/IpcHandler.h"
#include "platform/CodePage.h"
#include "platform/Machine.h"

namespace uninstalltest {

// Engine's end of the progress channel.
class FakeEngine::Sender : public IpcHandler {
  protected:
    bool WritePacket(int kind, const CStdStr& text, int value) override {
        if (Packet() == nullptr) {
            return false;
        }
        // The strict comparison leaves room for the NUL: with a 512-byte field, 511 bytes still
        // take this way, while 512 are copied raw below, without IpcPacket::Write.
        if (text.size() < sizeof(IpcPacket::text)) {
            IpcPacket::Write(Packet(), kind, text, value, platform::AnsiCodePage());
            return true;
        }
        Packet()->kind = kind;
        std::memcpy(Packet()->text, text.data(), sizeof(IpcPacket::text));
        Packet()->value = value;
        return true;
    }
    bool OnMessage() override { return true; }
};

namespace {

using Hook = int (*)(void*, const char*, const char*, const char*, const char*);

// A file that cannot be opened gives an empty string; binary mode keeps the line ends as they are.
std::string HostFileText(const std::string& windowsPath) {
    std::ifstream file(platform::HostPath(windowsPath), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

FakeEngine::FakeEngine() = default;

FakeEngine::~FakeEngine() {
    if (module_ != nullptr) {
        // The program may hold its own load, which keeps the library in memory after FreeLibrary,
        // so the hook must first let go of this object.
        if (auto set = reinterpret_cast<void (*)(Hook, void*)>(
                platform::GetProcAddress(module_, "FakeEngineSetHook"))) {
            set(nullptr, nullptr);
        }
        platform::FreeLibrary(module_);
    }
}

bool FakeEngine::Install(Exports exports) {
    const char* built =
        exports == Exports::kAll ? VANTREL_FAKE_ENGINE : VANTREL_FAKE_ENGINE_WITHOUT_REBOOT_ALERT;
    const std::filesystem::path target = platform::HostPath(kLibraryPath);
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    // Also reports a folder that could not be made, as the copy then fails; module_ stays null and
    // the destructor has nothing to undo.
    if (!std::filesystem::copy_file(built, target,
                                    std::filesystem::copy_options::overwrite_existing, error)) {
        return false;
    }
    module_ = platform::LoadLibrary(kLibraryPath);
    auto set = reinterpret_cast<void (*)(Hook, void*)>(
        platform::GetProcAddress(module_, "FakeEngineSetHook"));
    if (set == nullptr) {
        return false;
    }
    set(&FakeEngine::onCall, this);
    return true;
}

void FakeEngine::SetResult(bool done) {
    std::lock_guard lock(mutex_);
    result_ = done;
}

void FakeEngine::SetRebootAlert(bool alert) {
    std::lock_guard lock(mutex_);
    rebootAlert_ = alert;
}

void FakeEngine::SetValidScripts(bool valid) {
    std::lock_guard lock(mutex_);
    validScripts_ = valid;
}

void FakeEngine::AddRecord(const FakeRecord& record) {
    std::lock_guard lock(mutex_);
    records_.push_back(record);
}

void FakeEngine::SetDuringRun(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    duringRun_ = std::move(action);
}

std::vector<std::string> FakeEngine::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> FakeEngine::Scripts() const {
    std::lock_guard lock(mutex_);
    return scripts_;
}

std::vector<bool> FakeEngine::Answers() const {
    std::lock_guard lock(mutex_);
    return answers_;
}

// Failed sends count too: 3 records and 2 runs need 6 answers, whatever they are. With no records
// planned it is true even before a run.
bool FakeEngine::AllSent(size_t runs) const {
    std::lock_guard lock(mutex_);
    return answers_.size() >= records_.size() * runs;
}

// The hook is a plain function pointer, so the object travels as the context that Install
// registered.
int FakeEngine::onCall(void* context, const char* name, const char* first, const char* second,
                       const char* third) {
    return static_cast<FakeEngine*>(context)->call(name, first, second, third);
}

int FakeEngine::call(const std::string& name, const char* first, const char* second,
                     const char* third) {
    std::unique_lock lock(mutex_);
    if (name == "SetupGuiIpc") {
        calls_.push_back(name);
        // Engine keeps its end from one run to the next; a new setup replaces it.
        sender_ = std::make_unique<Sender>();
        // On failure sender_ becomes null, and later runs log false for each record without
        // waiting; the call itself answers 0 either way.
        if (!sender_->Initialize(IpcHandler::kOpener)) {
            sender_.reset();
        }
        return 0;
    }
    if (name == "GetRebootAlert") {
        calls_.push_back(name);
        return rebootAlert_ ? 1 : 0;
    }
    // Other functions log just their first argument and answer 0, except ValidateScriptA when
    // scripts are planned as valid.
    if (name != "DoUninstallA") {
        calls_.push_back(name + "(" + first + ")");
        return name == "ValidateScriptA" && validScripts_ ? 1 : 0;
    }
    calls_.push_back(name + "(" + first + "|" + second + "|" + third + ")");
    scripts_.push_back(HostFileText(first));
    // Copies keep this run's plan fixed: a SetResult made by the action affects the next run, not
    // this one.
    const std::vector<FakeRecord> records = records_;
    const std::function<void()> duringRun = duringRun_;
    const bool result = result_;
    Sender* sender = sender_.get();
    // The program's end answers on its own thread, and a test's action may read this object.
    lock.unlock();
    for (const FakeRecord& record : records) {
        const bool answered =
            sender != nullptr && sender->Send(record.kind, record.text, record.value);
        // Locked per record, after Send returns, so another thread can follow the progress through
        // AllSent while the run goes on.
        std::lock_guard relock(mutex_);
        answers_.push_back(answered);
    }
    if (duringRun) {
        duringRun();
    }
    return result ? 1 : 0;
}

}  // namespace uninstalltest
