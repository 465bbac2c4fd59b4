/*
 * Checks the process snapshot, the windows of declared programs, the lookup of a program's file,
 * the switchable system libraries and the local host's addresses against the simulated machine. A
 * test sets the machine up through calls such as DeclareRunningProgram, SetProgramBehaviour or
 * ChangeProfile and then reads it back through the Windows-style functions. Walk takes one whole
 * snapshot through function pointers from the kernel library, so the snapshot tests also cover the
 * lookup by name. The last error is one shared value that later calls may overwrite, so it is read
 * directly after the call under test.
 */
#include "platform/Toolhelp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/LastError.h"
#include "platform/MessageQueue.h"
#include "platform/Process.h"
#include "platform/Sockets.h"
#include "platform/SystemLibraries.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

class ToolhelpTest : public MachineTest {
  protected:
    // The file names of a whole snapshot walk, through the kernel library.
    static std::vector<std::string> Walk() {
        KernelLibrary kernel;
        auto create = kernel.Get<CreateToolhelp32SnapshotFunction>("CreateToolhelp32Snapshot");
        auto first = kernel.Get<Process32Function>("Process32First");
        auto next = kernel.Get<Process32Function>("Process32Next");
        std::vector<std::string> names;
        const SnapshotHandle snapshot = create(kTh32csSnapProcess, 0);
        EXPECT_NE(snapshot, kInvalidSnapshot);
        ProcessEntry32 entry;
        // The caller sets the size before the first call; Process32First refuses an entry whose
        // size is too small.
        entry.size = sizeof(entry);
        // On an empty machine the first call already returns false, so the body never runs and the
        // list stays empty.
        for (bool more = first(snapshot, &entry); more; more = next(snapshot, &entry)) {
            names.emplace_back(entry.exeFile);
        }
        // Both ways out of the loop, an empty list and the end of a walk, must leave this error.
        // It is read before CloseSnapshot, which could set another.
        EXPECT_EQ(GetLastError(), kErrorNoMoreFiles);
        EXPECT_TRUE(CloseSnapshot(snapshot));
        return names;
    }
};

// Each Walk takes a new snapshot, so the lists follow the programs declared and ended between the
// calls. The expected names stand in the order of declaration.
TEST_F(ToolhelpTest, SnapshotListsStartedAndDeclaredPrograms) {
    EXPECT_TRUE(Walk().empty());
    DeclareRunningProgram("Spool.exe");
    const uint32_t id = DeclareRunningProgram("Word.exe");
    ASSERT_TRUE(WriteFile("C:\\Windows\\System32\\stand.bat"));
    ProcessInformation info;
    ASSERT_TRUE(CreateProcess("C:\\Windows\\System32\\cmd.exe", "cmd.exe /c exit 0", 0, "",
                              StartupInfo{}, &info));
    SetProgramBehaviour("cmd.exe", {});
    // A stand-in ends at its start: only the declared programs run.
    EXPECT_EQ(Walk(), (std::vector<std::string>{"Spool.exe", "Word.exe"}));
    EXPECT_TRUE(EndRunningProgram(id));
    // The id went with the first call, so ending it again finds no declared program.
    EXPECT_FALSE(EndRunningProgram(id));
    EXPECT_EQ(Walk(), (std::vector<std::string>{"Spool.exe"}));
    CloseProcessHandle(info.process);
    CloseProcessHandle(info.thread);
}

// Both process handles stay open until the end of the test. The second walk is therefore empty
// because the process has ended, not because its last handle was closed.
TEST_F(ToolhelpTest, AStartedProgramRunsUntilItsTimeIsUp) {
    ASSERT_TRUE(SetProgramBehaviour("cmd.exe", {0, 5000, false, 0}));
    ProcessInformation info;
    ASSERT_TRUE(CreateProcess("C:\\Windows\\System32\\cmd.exe", "cmd.exe /c exit 0", 0, "",
                              StartupInfo{}, &info));
    EXPECT_EQ(Walk(), (std::vector<std::string>{"cmd.exe"}));
    // The wait allows 10000 against the 5000 set above, so it returns 0 for an ended process and
    // not a timeout.
    EXPECT_EQ(WaitForProcess(info.process, 10000), 0u);
    EXPECT_TRUE(Walk().empty());
    CloseProcessHandle(info.process);
    CloseProcessHandle(info.thread);
}

TEST_F(ToolhelpTest, SnapshotFailsWhenSwitchedAndEntriesCheckTheirSize) {
    SetSnapshotFailing(true);
    EXPECT_EQ(CreateToolhelp32Snapshot(kTh32csSnapProcess, 0), kInvalidSnapshot);
    EXPECT_EQ(GetLastError(), kErrorNotEnoughMemory);
    // The switch stays on until it is turned off, and the size check below needs a snapshot that
    // opens.
    SetSnapshotFailing(false);
    const SnapshotHandle snapshot = CreateToolhelp32Snapshot(kTh32csSnapProcess, 0);
    ProcessEntry32 entry;
    // Four bytes cover no more than the size member itself. The snapshot is good, so the failure
    // can only come from the size.
    entry.size = 4;
    EXPECT_FALSE(Process32First(snapshot, &entry));
    EXPECT_EQ(GetLastError(), kErrorBadLength);
    EXPECT_TRUE(CloseSnapshot(snapshot));
    // The first close used the handle up; a second one reports it as invalid.
    EXPECT_FALSE(CloseSnapshot(snapshot));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

// The program's windows are declared before the test's own window is made, yet the own window is
// enumerated first. The declared ones follow in their order, hidden ones included, so the indexes
// 1 and 2 below are the visible and the hidden window.
TEST_F(ToolhelpTest, WindowsOfDeclaredProgramsAreEnumerated) {
    const uint32_t id =
        DeclareRunningProgram("Word.exe", {{"Letter - Word", true}, {"hidden", false}});
    const WindowHandle own = CreateMessageWindow([](const Message&) { return 0; });
    std::vector<WindowHandle> windows;
    EXPECT_TRUE(EnumWindows([&windows](WindowHandle window) {
        windows.push_back(window);
        return true;
    }));
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[0], own);
    uint32_t processId = 0;
    EXPECT_NE(GetWindowThreadProcessId(windows[1], &processId), 0u);
    EXPECT_EQ(processId, id);
    WindowInfo info;
    ASSERT_TRUE(GetWindowInfo(windows[1], &info));
    EXPECT_EQ(info.style & kWsVisible, kWsVisible);
    ASSERT_TRUE(GetWindowInfo(windows[2], &info));
    EXPECT_EQ(info.style & kWsVisible, 0u);
    // The title "Letter - Word" has 13 characters. A buffer of 8 holds 7 of them and the closing
    // null, so the call returns 7 and the text ends after the space.
    char title[8];
    EXPECT_EQ(GetWindowTextA(windows[1], title, sizeof(title)), 7);
    EXPECT_STREQ(title, "Letter ");
    // No window has this handle: the thread id is 0 and the last error names the bad window.
    EXPECT_EQ(GetWindowThreadProcessId(0x7777, &processId), 0u);
    EXPECT_EQ(GetLastError(), kErrorInvalidWindowHandle);
    // The enumeration stops when the visitor says so.
    int visited = 0;
    // The first visit gives 1 < 2 and goes on, the second 2 < 2 and stops. Three windows exist, so
    // a count of 2 shows that the third was not visited.
    EnumWindows([&visited](WindowHandle) { return ++visited < 2; });
    EXPECT_EQ(visited, 2);
}

// This test makes no window of its own, so the indexes 0 to 2 are the declared windows: "Letter",
// the wizard and "Other". Class and title must both fit the same window, and the title must fit as
// a whole: "Letter" under the class "#32770" and the shortened wizard title find nothing.
TEST_F(ToolhelpTest, FindWindowMatchesClassAndTitleIgnoringCase) {
    DeclareRunningProgram("Word.exe", {{"Letter", true, "OpusApp"}});
    const uint32_t wizard = DeclareRunningProgram(
        "rundll32.exe", {{"Found New Hardware Wizard", true, "#32770"}, {"Other", true, "#32770"}},
        "C:\\Windows\\System32\\rundll32.exe");
    std::vector<WindowHandle> windows;
    EnumWindows([&windows](WindowHandle window) {
        windows.push_back(window);
        return true;
    });
    ASSERT_EQ(windows.size(), 3u);
    struct Case {
        const char* className;
        const char* title;
        WindowHandle found;
    } const cases[] = {
        {"#32770", "found new hardware WIZARD", windows[1]},
        {nullptr, "Other", windows[2]},
        {"opusapp", nullptr, windows[0]},
        {"#32770", "Letter", kNullWindow},
        {"#32770", "Found New Hardware", kNullWindow},
    };
    for (const Case& c : cases) {
        // A value no call sets makes sure that the error checked after a miss comes from this
        // FindWindowA.
        SetLastError(0xdeadbeef);
        // FindWindow compares class names and titles without regard to case; null matches any.
        EXPECT_EQ(FindWindowA(c.className, c.title), c.found) << (c.title ? c.title : "(any)");
        if (c.found == kNullWindow) {
            EXPECT_EQ(GetLastError(), kErrorInvalidWindowHandle);
        }
    }
    uint32_t owner = 0;
    GetWindowThreadProcessId(windows[1], &owner);
    EXPECT_EQ(owner, wizard);
    // FindWindowEx goes on after the window it is given.
    EXPECT_EQ(FindWindowExA(kNullWindow, windows[1], "#32770", nullptr), windows[2]);
    // The search does not wrap round: after the last window there is nothing left, although
    // windows[1] has the same class.
    EXPECT_EQ(FindWindowExA(kNullWindow, windows[2], "#32770", nullptr), kNullWindow);
}

// The path comes from the declared name when that has a folder, from the path given at the
// declaration, or from the start of the process. A bare name without a path is a running program
// whose file is unknown, which is a different error from an unknown id.
TEST_F(ToolhelpTest, TheImagePathOfAProcessIsItsProgramFile) {
    const uint32_t named = DeclareRunningProgram("C:\\Tools\\a.exe");
    const uint32_t bare = DeclareRunningProgram("b.exe");
    const uint32_t given = DeclareRunningProgram("c.exe", {}, "C:\\Windows\\System32\\c.exe");
    ProcessInformation info;
    ASSERT_TRUE(SetProgramBehaviour("cmd.exe", {0, 5000, false, 0}));
    ASSERT_TRUE(CreateProcess("C:\\Windows\\System32\\cmd.exe", "cmd.exe /c exit 0", 0, "",
                              StartupInfo{}, &info));
    struct Case {
        uint32_t id;
        bool found;
        std::string path;
        uint32_t error;
    } const cases[] = {
        {named, true, "C:\\Tools\\a.exe", 0},
        {bare, false, "sentinel", kErrorGenFailure},
        {given, true, "C:\\Windows\\System32\\c.exe", 0},
        {info.processId, true, "C:\\Windows\\System32\\cmd.exe", 0},
        {0x7777, false, "sentinel", kErrorInvalidParameter},
    };
    for (const Case& c : cases) {
        // A failing call must leave the caller's string as it was, so the failing cases expect
        // this text back.
        std::string path = "sentinel";
        SetLastError(0);
        EXPECT_EQ(QueryFullProcessImageName(c.id, &path), c.found) << c.path;
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    // The handles are closed only after the loop, because a started program counts as running only
    // while one of them is open.
    CloseProcessHandle(info.process);
    CloseProcessHandle(info.thread);
}

TEST_F(ToolhelpTest, LibraryFunctionsCanBeSwitchedMissing) {
    // Only the named function is missing; its neighbour in the same library is still found.
    SetMissingKernelFunction("Process32Next");
    SetUser32LibraryMissing(true);
    KernelLibrary kernel;
    EXPECT_NE(kernel.GetProc("Process32First"), nullptr);
    EXPECT_EQ(kernel.GetProc("Process32Next"), nullptr);
    User32Library user;
    EXPECT_FALSE(user.IsLoaded());
    ResetSystemLibraryFaults();
    // A new library object is made after the faults are reset, since the earlier one was loaded
    // while the library was missing.
    User32Library again;
    EXPECT_NE(again.GetProc("GetWindowTextA"), nullptr);
}

TEST_F(ToolhelpTest, LocalHostAnswersTheProfilesAddresses) {
    ChangeProfile([](MachineProfile& profile) {
        // The entry that is not an address is left out of the answer, and the other two keep their
        // order.
        profile.ipv4Addresses = {"10.0.0.5", "bad", "192.168.1.20"};
    });
    std::vector<Ipv4Address> addresses;
    // Name lookups need a successful WsaStartup first; the same call succeeds once it has run.
    EXPECT_FALSE(GetHostByName("", &addresses));
    EXPECT_EQ(GetLastError(), static_cast<uint32_t>(kWsaNotInitialised));
    ASSERT_EQ(WsaStartup(0x0202), 0);
    ASSERT_TRUE(GetHostByName("", &addresses));
    EXPECT_EQ(addresses, (std::vector<Ipv4Address>{{10, 0, 0, 5}, {192, 168, 1, 20}}));
    EXPECT_FALSE(GetHostByName("other", &addresses));
    EXPECT_EQ(GetLastError(), static_cast<uint32_t>(kWsaHostNotFound));
    EXPECT_EQ(WsaCleanup(), 0);
    // One cleanup balances the one startup, so a second has nothing left to end.
    EXPECT_EQ(WsaCleanup(), kWsaNotInitialised);
    SetSocketsStartupFailing(true);
    EXPECT_EQ(WsaStartup(0x0202), kWsaSysNotReady);
}

}  // namespace
}  // namespace platform
