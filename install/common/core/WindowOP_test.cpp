/*
 * Runs the window search against programs declared to the platform layer, each with its list of
 * window titles and visibility flags. The tests compare the returned titles and the log lines,
 * covering the choice of window, the name match, the Windows 9x paths and system functions that
 * cannot be loaded.
 */
#include "core/WindowOP.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testsupport/LogTestSupport.h"
#include "platform/SystemLibraries.h"
#include "platform/Toolhelp.h"

namespace {

using Titles = std::vector<CStdStr>;

class WindowOPTest : public logtest::LogTest {};

struct VisibleCase {
    const char* processName;
    Titles titles;
};

TEST_F(WindowOPTest, TheFirstVisibleTitledWindowOfEachProgramOfTheName) {
    // Of these four windows the first has no title and the second is hidden, so "Pad" is taken and
    // the walk ends before "Two".
    platform::DeclareRunningProgram("Pad.exe",
                                    {{"", true}, {"Hidden", false}, {"Pad", true}, {"Two", true}});
    platform::DeclareRunningProgram("PAD.EXE", {{"Other pad", true}});
    platform::DeclareRunningProgram("quiet.exe", {{"Hidden", false}, {"", true}});
    const VisibleCase cases[] = {
        {"pad.exe", {"Pad", "Other pad"}},
        {"C:\\Tools\\PAD.EXE", {"Pad", "Other pad"}},
        {"QUIET.EXE", {}},
        {"missing.exe", {}},
        {"", {}},
    };
    // The calls share one title list, so the empty results after two full ones also show that it
    // is cleared each time.
    for (const VisibleCase& c : cases) {
        EXPECT_EQ(WindowOP::GetAllWindowsVisible(c.processName), c.titles) << c.processName;
    }
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(WindowOPTest, AProgramMatchesByItsWholeFileName) {
    platform::DeclareRunningProgram("PAD.EXE", {{"Pad", true}});
    // NOTEPAD.EXE ends in PAD.EXE, and PAD.EXE ends in AD.EXE, so a comparison of endings in
    // either direction would fail here.
    EXPECT_EQ(WindowOP::GetAllWindowsVisible("NOTEPAD.EXE"), Titles{});
    EXPECT_EQ(WindowOP::GetAllWindowsVisible("AD.EXE"), Titles{});
}

TEST_F(WindowOPTest, OnWindows9xTheSnapshotsFullPathIsCutToItsFileName) {
    UseWindows(machinetest::kWin98);
    platform::DeclareRunningProgram("C:\\WINDOWS\\PAD.EXE", {{"Pad", true}});
    EXPECT_EQ(WindowOP::GetAllWindowsVisible("pad.exe"), Titles{"Pad"});
}

TEST_F(WindowOPTest, MissingSystemFunctionsGiveNoTitles) {
    platform::DeclareRunningProgram("pad.exe", {{"Pad", true}});
    const struct {
        const char* missing;
        const char* line;
    } cases[] = {
        {"CreateToolhelp32Snapshot",
         "WindowOP::GetAllWindowsVisible:Failed to load CreateToolhelp32Snapshot"},
        {"Process32First", "WindowOP::GetAllWindowsVisible:Failed to load Process32First"},
        {"Process32Next", "WindowOP::GetAllWindowsVisible:Failed to load Process32Next"},
        {nullptr, "WindowOP::GetAllWindowsVisible:Failed to retrieve process snapshot"},
    };
    for (const auto& c : cases) {
        platform::ResetSystemLibraryFaults();
        // The row with a null name stands for a snapshot that fails although the functions load.
        platform::SetSnapshotFailing(c.missing == nullptr);
        if (c.missing != nullptr) {
            platform::SetMissingKernelFunction(c.missing);
        }
        EXPECT_EQ(WindowOP::GetAllWindowsVisible("pad.exe"), Titles{});
        EXPECT_EQ(TakeLog(), std::vector<std::string>{c.line});
    }
    // Without the libraries nothing runs, and nothing is logged.
    platform::ResetSystemLibraryFaults();
    platform::SetSnapshotFailing(false);
    platform::SetUser32LibraryMissing(true);
    EXPECT_EQ(WindowOP::GetAllWindowsVisible("pad.exe"), Titles{});
    // The user library is still missing here; the kernel library's absence ends the search before
    // a process is seen.
    platform::SetKernelLibraryMissing(true);
    EXPECT_EQ(WindowOP::GetAllWindowsVisible("pad.exe"), Titles{});
    EXPECT_TRUE(LogLines().empty());
}

}  // namespace
