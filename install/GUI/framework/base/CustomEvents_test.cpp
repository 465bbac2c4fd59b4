/*
 * Checks the event numbers and names against a table written out by hand, the gap between them and
 * the toolkit's own types, and the way an event travels from a control to its parent. The posting
 * test binds a recorder on the parent for each type, posts, and then runs the event loop with
 * guitest::RunUntil until the queue has been handled.
 */
#include "framework/base/CustomEvents.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <string>
#include <vector>

#include "framework/base/testsupport/GuiTest.h"

namespace {

using CustomEventsTest = guitest::GuiTest;

struct EventCase {
    const CommandEventType& type;
    int number;
    const char* name;
};

const EventCase kEvents[] = {
    {kEvtDataFinished, 7000, "DataFinished"},
    {kEvtTreeChecked, 7010, "TreeChecked"},
    {kEvtImageListChange, 7020, "ImageListChange"},
    {kEvtLinkClicked, 7030, "LinkClicked"},
    {kEvtMenuClick, 7040, "MenuClick"},
    {kEvtRadioSelect, 7777, "RadioSelect"},
    {kEvtCheckboxCheck, 7778, "CheckboxCheck"},
    {kEvtIpChange, 8000, "IPChange"},
};

TEST_F(CustomEventsTest, FixedNumbersAndNames) {
    for (const EventCase& event : kEvents) {
        EXPECT_EQ(static_cast<wxEventType>(event.type), event.number) << event.name;
        ASSERT_NE(CustomEventName(event.type), nullptr) << event.name;
        EXPECT_STREQ(CustomEventName(event.type), event.name);
    }
    // A toolkit type has no row, so the search runs off the end of the table and gives null.
    EXPECT_EQ(CustomEventName(wxEVT_BUTTON), nullptr);
}

TEST_F(CustomEventsTest, TheToolkitNumbersItsOwnTypesAboveOurs) {
    // The toolkit hands out its event types at start-up from wxEVT_FIRST up; a type made now
    // comes after all of them.
    EXPECT_GT(static_cast<int>(wxEVT_FIRST), 8000);
    EXPECT_GT(static_cast<int>(wxNewEventType()), 8000);
    const wxEventType toolkitTypes[] = {wxEVT_BUTTON,    wxEVT_CHECKBOX, wxEVT_PAINT,
                                        wxEVT_SET_FOCUS, wxEVT_KEY_DOWN, wxEVT_IDLE,
                                        wxEVT_TIMER,     wxEVT_ACTIVATE};
    for (const wxEventType type : toolkitTypes) {
        EXPECT_GE(static_cast<int>(type), static_cast<int>(wxEVT_FIRST)) << type;
    }
}

TEST_F(CustomEventsTest, AControlQueuesItsEventOnItsParentWithItsId) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Events");
    auto* control = new wxButton(frame, 123, "Check");
    std::vector<std::pair<int, int>> seen;  // (type, id) in the order handled
    for (const EventCase& event : kEvents) {
        frame->Bind(event.type,
                    [&](wxCommandEvent& e) { seen.emplace_back(e.GetEventType(), e.GetId()); });
    }
    // Bound beside the recorders to show that an event posted for a button is not also taken for
    // its click.
    bool clickSeen = false;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { clickSeen = true; });

    PostToParent(*control, kEvtCheckboxCheck);
    PostToParent(*control, kEvtIpChange);
    // Queued, not handled at once.
    EXPECT_TRUE(seen.empty());
    // Both events must have arrived before their order is compared; a pair holds the type first,
    // then the button's id 123.
    ASSERT_TRUE(guitest::RunUntil([&] { return seen.size() == 2; }, "the two events"));
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{7778, 123}, {8000, 123}}));
    EXPECT_FALSE(clickSeen);

    // A window without a parent posts nothing.
    PostToParent(*frame, kEvtMenuClick);
    // The count below means something only once nothing is pending: an event queued by mistake
    // would by then have been recorded as a third.
    ASSERT_TRUE(guitest::RunUntil([] { return !wxTheApp->HasPendingEvents(); }, "the queue"));
    EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
