// The scripts' timers end with the Uninstall program's main window.
#include <gtest/gtest.h>

#include <string>

#include "Uninstall/UninstallApp.h"
#include "Uninstall/testsupport/UninstallTest.h"

namespace {

using namespace uninstalltest;

constexpr char kTimerTemplates[] =
    "<GUI><Window ID=\"MAIN\"><PROPERTIES><TITLE>Timers</TITLE><SIZE>300,200</SIZE>"
    "</PROPERTIES></Window></GUI>";

// Main.Init starts a timer that runs Main.Tick every 5 ms until it is stopped.
constexpr char kTimerScript[] =
    "[Version]\nScriptVersion=10.6.0\n"
    "[Main.Init]\n"
    "TimerInit(\"Tick\", 5, \"Main.Tick\", \"false\");\n"
    "TimerStart(\"Tick\");\n"
    "[Main.Tick]\n"
    "WriteToScript(\"Timer.Ticked\", \"1\");\n";

class UninstallTimersTest : public UninstallTest {};

TEST_F(UninstallTimersTest, TheTimersStopAndGoWhenTheMainWindowGoes) {
    ASSERT_TRUE(WriteFile(std::string(kConfig) + "\\uninstall.xml", kTimerTemplates));
    ASSERT_TRUE(WriteFile(std::string(kConfig) + "\\uninstall.cgf", kTimerScript));
    // The registrars are passed explicitly because Start, unlike Make, defaults to an empty list,
    // and the script needs its timer functions and WriteToScript.
    ASSERT_TRUE(Start({}, ScriptFunctionRegistrars()));
    FrameWindow* frame = App().GetMainWindow();
    ASSERT_NE(frame, nullptr);
    // This reference is read again once the window has gone; the application that hands it out
    // lives until TearDown.
    TimerList& timers = *App().GetTimers();
    ASSERT_EQ(timers.Size(), 1u);
    ASSERT_TRUE(guitest::RunUntil(
        [&] { return App().GetUninstallScript().GetValue("Timer", "Ticked") == "1"; },
        "the timer's section"));
    // Still running after a tick has been seen, so the empty list at the end comes from the
    // closing and not from a timer that finished by itself.
    EXPECT_TRUE(timers.Find("0")->IsRunning());

    frame->Close(true);
    // A wx top-level window is destroyed by later event handling, not inside Close, hence the
    // wait; frame must not be used after it.
    ASSERT_TRUE(guitest::RunUntil([&] { return App().GetMainWindow() == nullptr; },
                                  "the main window's end"));
    EXPECT_EQ(timers.Size(), 0u);
}

}  // namespace
