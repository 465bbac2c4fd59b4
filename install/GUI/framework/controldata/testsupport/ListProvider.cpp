/*
 * Puts a built list-provider library at a Windows path, loads it and has its calls come back to
 * this object through two static hooks, with the object itself as their context. The test plans
 * answers and reads records while calls may run on another thread, so the plan, the gate flags and
 * the records share one mutex. One condition variable serves the gate in both directions: a call
 * reports its arrival on it, and the opening gate releases the call through it.
 */
#include "framework/controldata/testsupport/ListProvider.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "framework/controldata/testsupport/listprovider/ListProviderHooks.h"
#include "platform/Machine.h"

namespace guitest {

const char* const ListProvider::kListFunction = listprovider::kListFunction;

ListProvider::~ListProvider() {
    if (module_ == nullptr) {
        return;
    }
    // The hooks go before the load does: another load may keep the library in memory, and its
    // hooks would then still point at this destroyed object.
    if (const auto set = reinterpret_cast<listprovider::SetHooksFunction>(
            platform::GetProcAddress(module_, listprovider::kSetHooks))) {
        set(nullptr, nullptr, nullptr);
    }
    platform::FreeLibrary(module_);
}

bool ListProvider::Install(const std::string& windowsPath, Exports exports) {
    const char* built = exports == Exports::kAll ? VANTREL_LIST_PROVIDER
                                                 : VANTREL_LIST_PROVIDER_WITHOUT_SETUP_DEBUG_LOG;
    const std::filesystem::path target = platform::HostPath(windowsPath);
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    // A folder that could not be made shows up here, as the copy then fails.
    if (!std::filesystem::copy_file(built, target,
                                    std::filesystem::copy_options::overwrite_existing, error)) {
        return false;
    }
    module_ = platform::LoadLibrary(windowsPath);
    const auto set = reinterpret_cast<listprovider::SetHooksFunction>(
        platform::GetProcAddress(module_, listprovider::kSetHooks));
    if (set == nullptr) {
        return false;
    }
    set(&ListProvider::onDebugLog, &ListProvider::onList, this);
    return true;
}

void ListProvider::SetList(std::vector<CStdStr> texts) {
    std::lock_guard lock(mutex_);
    list_ = std::move(texts);
    null_ = false;
}

void ListProvider::SetNullList() {
    std::lock_guard lock(mutex_);
    null_ = true;
}

void ListProvider::CloseGate() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    // Forgets an earlier arrival, so that WaitUntilAtGate waits for a call that comes after this
    // closing.
    atGate_ = false;
}

void ListProvider::WaitUntilAtGate() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return atGate_; });
}

void ListProvider::OpenGate() {
    std::lock_guard lock(mutex_);
    closed_ = false;
    changed_.notify_all();
}

std::vector<ListProvider::Call> ListProvider::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> ListProvider::DebugLogPaths() const {
    std::lock_guard lock(mutex_);
    return debugLogPaths_;
}

void ListProvider::onDebugLog(void* context, const char* path) {
    auto* self = static_cast<ListProvider*>(context);
    std::lock_guard lock(self->mutex_);
    self->debugLogPaths_.emplace_back(path);
}

std::vector<CStdStr>* ListProvider::onList(void* context, std::vector<CStdStr>* parameters) {
    auto* self = static_cast<ListProvider*>(context);
    std::unique_lock lock(self->mutex_);
    self->calls_.push_back({*parameters, std::this_thread::get_id()});
    self->atGate_ = self->closed_;
    self->changed_.notify_all();
    // The wait gives up the mutex, so the test can still change the plan. The plan is read after
    // it: a list set while a call is held is the one that call gives.
    self->changed_.wait(lock, [self] { return !self->closed_; });
    if (self->null_) {
        return nullptr;
    }
    // The caller reads the answer without the mutex, so it gets a copy that a later SetList does
    // not touch; the next call that gives a list overwrites it.
    self->answer_ = self->list_;
    return &self->answer_;
}

}  // namespace guitest
