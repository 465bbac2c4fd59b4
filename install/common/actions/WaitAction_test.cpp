/*
 * Runs Wait lines against a test machine's services and reads the outcome from the freeze flag,
 * the action set and the debug log. Line builds the action under test; Marker supplies a following
 * action whose log text shows whether the set got past the wait. One test drives both through
 * ActionSet::Thaw, the others call Perform first and then WantsFreeze, because the flag starts out
 * false.
 */
#include "actions/WaitAction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "actions/ActionSet.h"
#include "actions/PostMessageAction.h"
#include "core/testsupport/ServiceTestSupport.h"
#include "platform/ServiceManager.h"

namespace {

// Taking the vector by value gives each call its own copy, which the constructor may consume
// through its non-const reference.
std::unique_ptr<WaitAction> Line(std::vector<CStdStr> fields) {
    return std::make_unique<WaitAction>(fields);
}

std::unique_ptr<PostMessageAction> Marker() {
    std::vector<CStdStr> fields = {"LOG", "Marker", "after the wait"};
    return std::make_unique<PostMessageAction>(fields);
}

class WaitActionTest : public servicetest::ServiceTest {
  protected:
    static bool Logged(const std::string& line) {
        const std::vector<std::string> lines = LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Lines of the debug log that the marker wrote.
    static int MarkerLines() {
        // A count, not a yes or no, so that a marker run twice after the resume would also fail
        // the test.
        int count = 0;
        for (const std::string& line : LogLines()) {
            count += line.find("Marker: after the wait") != std::string::npos ? 1 : 0;
        }
        return count;
    }
};

TEST_F(WaitActionTest, TheListFreezesWhileTheServiceIsStoppedAndGoesOnOnceItRuns) {
    AddService("vntbces");
    ActionSet set;
    // The case differs from the name added above, so the test also needs the service lookup to
    // ignore case.
    set.Add(Line({"SERVICE", "VNTBCES"}));
    set.Add(Marker());
    EXPECT_EQ(set.Thaw("Comp", false), ActionSet::kStatusFrozen);
    // Index 0 is the Wait line itself; the marker at index 1 has not run yet.
    EXPECT_EQ(set.GetFrozenIndex(), 0);
    EXPECT_EQ(MarkerLines(), 0);
    ASSERT_TRUE(platform::SetServiceState("vntbces", platform::kServiceRunning));
    EXPECT_EQ(set.Thaw("Comp", true), ActionSet::kStatusDone);
    EXPECT_EQ(MarkerLines(), 1);
    set.Clear();
}

TEST_F(WaitActionTest, ARunningSpoolerLetsTheListGoOnAndAMissingServiceFreezesIt) {
    auto spooler = Line({"service", "spooler"});
    EXPECT_TRUE(spooler->Perform());
    EXPECT_FALSE(spooler->WantsFreeze());
    auto missing = Line({"SERVICE", "NoSuchService"});
    // A missing service is no failure: Perform still succeeds, and the freeze flag carries the
    // result.
    EXPECT_TRUE(missing->Perform());
    EXPECT_TRUE(missing->WantsFreeze());
}

TEST_F(WaitActionTest, AnUnknownOperationIsLoggedAndFails) {
    auto action = Line({"PROCESS", "spooler"});
    EXPECT_TRUE(Logged("WaitAction::ctor: Invalid operation: PROCESS"));
    EXPECT_FALSE(action->Perform());
    EXPECT_FALSE(action->WantsFreeze());
}

}  // namespace
