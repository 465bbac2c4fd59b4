/*
 * Runs message lines in each mode and checks the debug log and the fixture's sink, with and
 * without a front end and with an unknown mode word.
 */
#include "actions/PostMessageAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/testsupport/ActionTestSupport.h"

namespace {

// The constructor empties the vector it is given, so it gets this function's own copy.
std::unique_ptr<PostMessageAction> Line(std::vector<CStdStr> fields) {
    return std::make_unique<PostMessageAction>(fields);
}

using PostMessageActionTest = actiontest::ActionTest;

TEST_F(PostMessageActionTest, EachModeReachesTheLogTheSinkOrBoth) {
    const std::string logLine = "[" + GetTimeString("%X") + "]Title: the text";
    struct Case {
        const char* mode;
        bool shown;
        bool logged;
    } const cases[] = {
        {"LOG", false, true},
        {"display", true, false},
        {"DisplayLog", true, true},
    };
    for (const Case& c : cases) {
        // Both outputs are cleared for each case; otherwise the log line of LOG would still be
        // found when "display" is checked.
        ClearLog();
        sink_.messages.clear();
        EXPECT_TRUE(Line({c.mode, "Title", "the text"})->Perform()) << c.mode;
        EXPECT_EQ(sink_.messages.size(), c.shown ? 1u : 0u) << c.mode;
        EXPECT_EQ(Logged(logLine), c.logged) << c.mode;
    }
    // The sink was last cleared before the DisplayLog case, so this is that case's message.
    EXPECT_EQ(sink_.messages.at(0), "Title\nthe text");
}

TEST_F(PostMessageActionTest, WithoutAFrontEndOnlyLogLinesWork) {
    GuiTransfer = nullptr;
    EXPECT_TRUE(Line({"LOG", "T", "x"})->Perform());
    EXPECT_FALSE(Line({"DISPLAY", "T", "x"})->Perform());
    EXPECT_TRUE(
        Logged("PostMessageAction::postMessage: GuiTransfer is NULL and there is a message "
               "to be displayed."));
    EXPECT_FALSE(Line({"DISPLAYLOG", "T", "x"})->Perform());
}

TEST_F(PostMessageActionTest, AnUnknownModeIsLoggedAndFails) {
    auto action = Line({"SHOUT", "T", "x"});
    // Checked before Perform() because the constructor already logs the bad word.
    EXPECT_TRUE(Logged("PostMessageAction::ctor: Invalid operation: SHOUT"));
    EXPECT_FALSE(action->Perform());
    EXPECT_TRUE(sink_.messages.empty());
}

}  // namespace
