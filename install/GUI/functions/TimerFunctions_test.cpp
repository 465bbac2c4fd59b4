/*
 * Runs small CGF scripts that make, start and stop timers, then checks what they left behind: the
 * script's variables, the log lines and the host's timer list. The sections that the timers run
 * count into n1 and n2, so a firing shows as a changed variable. A test that needs a firing starts
 * the timer and then lets guitest::RunUntil wait for the count. The name's variable is the only
 * link between a script's timer name and the list, which is why some tests overwrite it or clear
 * the list under it.
 */
#include "functions/TimerFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "functions/testsupport/FunctionTest.h"
#include "functions/testsupport/TestScriptHost.h"

namespace functiontest {
namespace {

// Timers run on the toolkit's real clock: the tests wait for what the timers do, never for a
// time.
class TimerFunctionsTest : public FunctionTest {
  protected:
    void SetUp() override {
        FunctionTest::SetUp();
        UseScript(
            "[Main.Tick1]\nn1 = n1 + 1;\n[Main.Tick2]\nn2 = n2 + 1;\n"
            "[Main.Other]\nother = 1;\n",
            {});
        // The messages of a start and a stop are logged at kLogInfo and the tests compare them, so
        // the log has to take that level.
        UseLog(kLogInfo);
    }

    // Goes from name to timer as the script functions do: a variable holding "1" gives the second
    // timer of the list, an empty one gives null. The list keeps ownership, so the pointer is dead
    // after Clear.
    Timer* TimerOf(const char* name) { return host_.timers.Find(host_.variables[name]); }

    // Whether the lines hold the message.
    static bool Holds(const ScriptLines& lines, const std::string& message) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const ScriptLine& line) { return line.message == message; });
    }

    // gtest makes a new fixture for each test, so the list starts empty and the first TimerInit of
    // a test writes "0" into its variable.
    TestScriptHost host_;
};

TEST_F(TimerFunctionsTest, AOneShotTimerRunsOnceAndALoopingOneUntilItIsStopped) {
    // T1 leaves the flag out and so fires once; T2 loops because "false" is neither empty nor
    // TRUE.
    Run("n1 = 0; n2 = 0; a = TimerInit(\"T1\", 50, \"Main.Tick1\");"
        "b = TimerInit(\"T2\", 30, \"Main.Tick2\", \"false\");"
        "c = TimerStart(\"T1\"); d = TimerStart(\"T2\");");
    for (const char* result : {"a", "b", "c", "d"}) {
        EXPECT_EQ(Number(result), 0) << result;
    }
    EXPECT_EQ(host_.variables["T1"], "0");
    EXPECT_EQ(host_.variables["T2"], "1");
    EXPECT_EQ(TakeLines(),
              (ScriptLines{{"ScriptAppFncts.cpp", "TimerStart",
                            "INFO - timer <T1=0> has (re)started, and this is one shot only."},
                           {"ScriptAppFncts.cpp", "TimerStart",
                            "INFO - timer <T2=1> has (re)started, and it will loop."}}));

    // The wait takes n1 >= 1 rather than exactly 1, so that a wrong second shot ends the wait too
    // and is then caught by the exact count below.
    ASSERT_TRUE(guitest::RunUntil([&] { return Number("n1") >= 1 && Number("n2") >= 3; },
                                  "both timers' sections"));
    Run("s = TimerStop(\"T2\");");
    EXPECT_EQ(Number("s"), 0);
    EXPECT_TRUE(Holds(TakeLines(), "INFO - timer <T2=1> has been stopped."));
    EXPECT_FALSE(TimerOf("T2")->IsRunning());
    // However long the looping one ran, the one-shot ran once.
    EXPECT_FALSE(TimerOf("T1")->IsRunning());
    EXPECT_EQ(Number("n1"), 1);

    // Started again, the one-shot runs once more.
    Run("c = TimerStart(\"T1\");");
    ASSERT_TRUE(guitest::RunUntil([&] { return Number("n1") == 2; }, "the second shot"));
}

struct InitCase {
    const char* call;
    int interval;
    bool once;
};

// The order matters, since all rows use the name T: the first makes the timer with Main.Tick1, the
// others find it and only set it up again. "abc" reads as 0, and Interval() gives that 0 back
// because Restart raises it to 1 only for the toolkit.
const InitCase kInits[] = {
    {"TimerInit(\"T\", 40, \"Main.Tick1\")", 40, true},
    {"TimerInit(\"T\", \"25\", \"Main.Other\", \"false\")", 25, false},
    {"TimerInit(\"T\", \"abc\", \"Main.Other\", \"tRuE\")", 0, true},
    {"TimerInit(\"T\", 10, \"Main.Other\", \"\")", 10, true},
    {"TimerInit(\"T\", 10, \"Main.Other\", \"yes\")", 10, false},
};

TEST_F(TimerFunctionsTest, TimerInitAgainChangesIntervalAndFlagAndKeepsTheSection) {
    for (const InitCase& c : kInits) {
        // The -5 keeps a 0 left by the row before from passing as this call's result.
        Run(std::string("r = -5; r = ") + c.call + ";");
        EXPECT_EQ(Number("r"), 0) << c.call;
        ASSERT_EQ(host_.timers.Size(), 1u) << c.call;
        Timer* timer = TimerOf("T");
        ASSERT_NE(timer, nullptr) << c.call;
        EXPECT_EQ(timer->Section(), "Main.Tick1") << c.call;
        EXPECT_EQ(timer->Interval(), c.interval) << c.call;
        EXPECT_EQ(timer->FiresOnce(), c.once) << c.call;
    }
    EXPECT_TRUE(TakeLines().empty());
}

TEST_F(TimerFunctionsTest, ANameWithoutATimerIsNotInitialised) {
    Run("a = TimerStart(\"Nope\"); b = TimerStop(\"Nope\");");
    EXPECT_EQ(Number("a"), 1);
    EXPECT_EQ(Number("b"), 1);
    EXPECT_EQ(TakeLines(),
              (ScriptLines{{"ScriptAppFncts.cpp", "TimerStart",
                            "ERROR - timer <Nope> has not been initialized; nothing to start."},
                           {"ScriptAppFncts.cpp", "TimerStop",
                            "ERROR - timer <Nope> has not been initialized; nothing to stop."}}));

    // A timer's variable overwritten by another writer names no timer any more.
    Run("TimerInit(\"T1\", 20, \"Main.Tick1\");");
    // None of these names the only timer, index 0: "7" and "1" are past the end, "-1" and " 0" do
    // not begin with a digit, "0x" has text after its digit, and the long one is read as 1.
    for (const char* text : {"7", "-1", " 0", "0x", "1", "00000000000000000000001"}) {
        Run(std::string("r = StrToUpper(\"") + text +
            "\", \"T1\"); a = TimerStart(\"T1\");"
            "b = TimerStop(\"T1\");");
        EXPECT_EQ(Number("a"), 1) << text;
        EXPECT_EQ(Number("b"), 1) << text;
    }
    EXPECT_FALSE(host_.timers.Find("0")->IsRunning());
    // ... and TimerInit gives the name a new timer.
    Run("r = TimerInit(\"T1\", 20, \"Main.Other\");");
    // The variable still held the long text for 1 while the list had one timer, so TimerInit
    // appended a second at index 1. The first stays in the list without a name.
    EXPECT_EQ(host_.variables["T1"], "1");
    EXPECT_EQ(TimerOf("T1")->Section(), "Main.Other");
    EXPECT_EQ(host_.timers.Size(), 2u);
}

TEST_F(TimerFunctionsTest, StoppingATimerThatDoesNotRunIsNoFault) {
    Run("TimerInit(\"T1\", 20, \"Main.Tick1\"); r = TimerStop(\"T1\");");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_TRUE(Holds(TakeLines(), "INFO - timer <T1=0> has been stopped."));
}

TEST_F(TimerFunctionsTest, CountsAreChecked) {
    // One call too short and one too long for TimerInit, which takes 3 or 4 arguments, and the
    // same for the functions that take exactly one.
    for (const char* call : {"TimerInit(\"T\", 1)", "TimerInit(\"T\", 1, \"S\", \"x\", \"y\")",
                             "TimerStart()", "TimerStop(\"T\", \"U\")"}) {
        Run(std::string("r = ") + call + ";");
        EXPECT_EQ(Number("r"), 87) << call;
        EXPECT_TRUE(Holds(TakeLines(), "ERROR - Number of parameters passed is invalid.")) << call;
    }
    EXPECT_EQ(host_.timers.Size(), 0u);
}

TEST_F(TimerFunctionsTest, ClearingTheListStopsEveryTimerAndForgetsIt) {
    Run("n2 = 0; TimerInit(\"T2\", 5, \"Main.Tick2\", \"false\"); TimerStart(\"T2\");");
    ASSERT_TRUE(guitest::RunUntil([&] { return Number("n2") >= 1; }, "the first run"));
    // The variable T2 keeps its "0", but index 0 is past the end of an empty list, so the next
    // TimerStart finds no timer.
    host_.timers.Clear();
    EXPECT_EQ(host_.timers.Size(), 0u);
    Run("r = TimerStart(\"T2\");");
    EXPECT_EQ(Number("r"), 1);
}

}  // namespace
}  // namespace functiontest
