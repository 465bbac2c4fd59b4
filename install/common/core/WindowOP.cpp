/*
 * Finds windows in two nested walks: ForEachProcess goes through the process snapshot, and for a
 * process of interest EnumWindows goes through the top-level windows, with VisitWindow judging
 * each one. GetAllWindowsVisible collects in the shared list behind Titles, while
 * AppendVisibleTitle collects in the caller's own. System functions are looked up by name at run
 * time, and a missing one leads to fewer or no titles.
 */
#include "core/WindowOP.h"

#include <string_view>

#include "core/DebugLog.h"
#include "core/OSInfo.h"
#include "platform/SystemLibraries.h"
#include "platform/TestReset.h"

namespace {

// The longest window title read, NUL included.
constexpr int kWindowTextSize = 1024;
constexpr char kLogPrefix[] = "WindowOP::GetAllWindowsVisible:";

// The list is created on first use, and the static beside it registers ResetForTests once at that
// moment.
std::vector<CStdStr>& Titles() {
    static std::vector<CStdStr> titles;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&WindowOP::ResetForTests);
    return titles;
}

// The text after the last backslash.
CStdStr FileNameOf(std::string_view path) {
    const size_t slash = path.find_last_of('\\');
    return CStdStr(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The enumeration step of EnumVisibleWindow, adding to titles.
bool VisitWindow(platform::WindowHandle window, uint32_t processId, std::vector<CStdStr>& titles) {
    const platform::User32Library user;
    if (!user.IsLoaded()) {
        return false;
    }
    const auto windowProcess =
        user.Get<platform::GetWindowThreadProcessIdFunction>("GetWindowThreadProcessId");
    uint32_t owner = 0;
    // The comma expression makes the call fill owner before the comparison reads it.
    if (windowProcess == nullptr || (windowProcess(window, &owner), owner != processId)) {
        return true;
    }
    const auto windowInfo = user.Get<platform::GetWindowInfoFunction>("GetWindowInfo");
    const auto windowText = user.Get<platform::GetWindowTextFunction>("GetWindowTextA");
    platform::WindowInfo info;
    if (windowInfo == nullptr || windowText == nullptr || !windowInfo(window, &info) ||
        (info.style & platform::kWsVisible) == 0) {
        return true;
    }
    char title[kWindowTextSize] = {};
    // A window without a title is passed over, so a later window of the same process can still
    // supply one.
    if (windowText(window, title, kWindowTextSize) <= 0) {
        return true;
    }
    titles.emplace_back(title);
    return false;
}

}  // namespace

std::vector<CStdStr> WindowOP::GetAllWindowsVisible(const CStdStr& processName) {
    std::vector<CStdStr>& titles = Titles();
    titles.clear();
    CStdStr wanted = FileNameOf(processName);
    // Also true for a path that ends in a backslash, since nothing follows it.
    if (wanted.empty()) {
        return titles;
    }
    wanted.MakeUpper();
    ForEachProcess(kLogPrefix, false, [&](const CStdStr& fileName, uint32_t processId) {
        CStdStr name = fileName;
        // Both names are in upper case here, which makes the match ignore case; the change is made
        // to a copy because fileName is const.
        if (name.MakeUpper() == wanted) {
            const platform::User32Library user;
            const auto enumWindows = user.Get<platform::EnumWindowsFunction>("EnumWindows");
            if (enumWindows != nullptr) {
                // Ending this walk at the first title leaves the process walk running, so two
                // processes of the same name give two titles.
                enumWindows([processId](platform::WindowHandle window) {
                    return EnumVisibleWindow(window, processId);
                });
            }
        }
    });
    return titles;
}

// Adds to the shared list without emptying it; GetAllWindowsVisible does that before its walk.
bool WindowOP::EnumVisibleWindow(platform::WindowHandle window, uint32_t processId) {
    return VisitWindow(window, processId, Titles());
}

void WindowOP::AppendVisibleTitle(uint32_t processId, std::vector<CStdStr>& titles) {
    const platform::User32Library user;
    const auto enumWindows = user.Get<platform::EnumWindowsFunction>("EnumWindows");
    if (enumWindows == nullptr) {
        return;
    }
    enumWindows(
        [&](platform::WindowHandle window) { return VisitWindow(window, processId, titles); });
}

bool WindowOP::ForEachProcess(
    const char* logPrefix, bool logMissingLibrary,
    const std::function<void(const CStdStr& fileName, uint32_t processId)>& visit) {
    const platform::KernelLibrary kernel;
    // With logMissingLibrary the code goes on without the library and reports the first function
    // as missing.
    if (!kernel.IsLoaded() && !logMissingLibrary) {
        return false;
    }
    const char* missing = nullptr;
    const auto snapshotOf =
        kernel.Get<platform::CreateToolhelp32SnapshotFunction>("CreateToolhelp32Snapshot");
    const auto first = kernel.Get<platform::Process32Function>("Process32First");
    const auto next = kernel.Get<platform::Process32Function>("Process32Next");
    if (snapshotOf == nullptr) {
        missing = "CreateToolhelp32Snapshot";
    } else if (first == nullptr) {
        missing = "Process32First";
    } else if (next == nullptr) {
        missing = "Process32Next";
    }
    if (missing != nullptr) {
        GetDebugLog() << logPrefix << "Failed to load " << missing << std::endl;
        return false;
    }
    const platform::SnapshotHandle snapshot = snapshotOf(platform::kTh32csSnapProcess, 0);
    if (snapshot == platform::kInvalidSnapshot) {
        GetDebugLog() << logPrefix << "Failed to retrieve process snapshot" << std::endl;
        return false;
    }
    const bool fullPaths = OSInfo().Is9x();
    platform::ProcessEntry32 entry;
    // Process32First fails unless the structure's size is set beforehand.
    entry.size = sizeof(entry);
    for (bool more = first(snapshot, &entry); more; more = next(snapshot, &entry)) {
        visit(fullPaths ? FileNameOf(entry.exeFile) : CStdStr(entry.exeFile), entry.processId);
    }
    platform::CloseSnapshot(snapshot);
    return true;
}

void WindowOP::ResetForTests() {
    Titles().clear();
}
