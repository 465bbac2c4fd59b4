/*
 * Exercises a DropdownMenu on a scripted page, from the items of a TestBoxData to the entries of
 * its wxMenu, and from a chosen entry to the stored text and the script section that runs. The
 * fixture's script counts its runs in the variables clicks and finished, which the tests read with
 * Number. Script sections run from queued events, so a test must pump events with RunUntil before
 * it checks a counter. The tests with threaded data use a gate to hold the fill at a known point.
 */
#include "framework/controls/DropdownMenu.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "framework/controldata/testsupport/TestBoxData.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/testsupport/ScriptedControlTest.h"

namespace {

using guitest::ScriptedPage;
using guitest::TestBoxData;

class DropdownMenuTest : public guitest::ScriptedControlTest {
  protected:
    void SetUp() override {
        ScriptedControlTest::SetUp();
        UseScript(
            "[Main.Menu1.MenuClick]\nclicks = clicks + 1;\n"
            "[Main.Menu1.DataFinished]\nfinished = finished + 1;\n",
            {"Menu1"});
        Run("clicks = 0; finished = 0;");
    }

    // Registers the menu as "Menu1", the name that the script's section headings carry.
    DropdownMenu* Add(ControlData* data) {
        return Registered(
            new DropdownMenu(page_, Register("Menu1"), data, wxPoint(20, 30), wxSize(10, 10), 0));
    }

    // Each entry as "<id> <label>", a separator as "-".
    static std::vector<std::string> Entries(const DropdownMenu& menu) {
        std::vector<std::string> entries;
        for (const wxMenuItem* item : menu.GetMenu().GetMenuItems()) {
            entries.push_back(item->IsSeparator() ? "-"
                                                  : std::to_string(item->GetId()) + " " +
                                                        item->GetItemLabelText().utf8_string());
        }
        return entries;
    }

    // Chooses the entry as the popup menu does.
    static void Choose(DropdownMenu& menu, int id) {
        // The event is processed synchronously, so the chosen value can be checked as soon as this
        // returns; only the script section comes later.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(&menu.GetMenu());
        menu.ProcessWindowEvent(event);
    }
};

TEST_F(DropdownMenuTest, EntriesAndSeparatorsFromValueAndLabel) {
    TestBoxData data;
    // An item reads as value, bar, label. A lone bar gives a separator, quotes keep a bar inside
    // the value, and an item without a bar shows its whole text.
    for (const char* item : {"a|First", "|", "b|Second", "'x|y'|Both", "plain"}) {
        data.AddItem(item);
    }
    DropdownMenu* menu = Add(&data);
    // Ids count up from 400 and pass over separators: "b|Second" is the third item but gets 401.
    EXPECT_EQ(Entries(*menu),
              (std::vector<std::string>{"400 First", "-", "401 Second", "402 Both", "403 plain"}));
    EXPECT_EQ(menu->GetEntryValue(402), "x|y");
    // 404 is one past the last entry, and an unknown id gives an empty value.
    EXPECT_EQ(menu->GetEntryValue(404), "");
    EXPECT_FALSE(menu->IsEnabled());
    EXPECT_EQ(menu->GetName(), "Window");

    // A rebuild replaces the entries.
    menu->FillMenu(menu->GetMenu(), true, true);
    EXPECT_EQ(Entries(*menu).size(), 5u);
}

TEST_F(DropdownMenuTest, AChoiceStoresTheValueAndRunsMenuClick) {
    TestBoxData data;
    for (const char* item : {"a|First", "|", "b|Second", "'x|y'|Both"}) {
        data.AddItem(item);
    }
    DropdownMenu* menu = Add(&data);
    Choose(*menu, 401);
    EXPECT_EQ(WindowRegistry::GetText(menu->GetId()), "b");
    // Queued: the section runs when the window handles its events.
    EXPECT_EQ(Number("clicks"), 0);
    ASSERT_TRUE(guitest::RunUntil([this] { return Number("clicks") == 1; }, "MenuClick"));
    EXPECT_EQ(page_->GetSeen(), (std::vector<ScriptedPage::Seen>{{kEvtMenuClick, menu->GetId()}}));
    Choose(*menu, 402);
    EXPECT_EQ(WindowRegistry::GetText(menu->GetId()), "x|y");
}

TEST_F(DropdownMenuTest, ThePoppedUpMenuTakesTheUsersChoice) {
    TestBoxData data;
    for (const char* item : {"a|First", "|", "b|Second"}) {
        data.AddItem(item);
    }
    DropdownMenu* menu = Add(&data);
    frame_->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
    bool opened = false;
    menu->Bind(wxEVT_MENU_OPEN, [&opened](wxMenuEvent& event) {
        opened = true;
        event.Skip();
    });
    // The keys go to the menu once it is open; ShowMenu returns when it closes.
    wxTheApp->CallAfter([&opened] {
        // Queued before ShowMenu because that call blocks; this code then runs while the menu is
        // open.
        guitest::RunUntil([&opened] { return opened; }, "the menu open");
        wxUIActionSimulator input;
        // The first Down selects "First", the second passes over the separator to "Second", and
        // Return chooses it, which stores "b".
        input.Char(WXK_DOWN);
        input.Char(WXK_DOWN);
        input.Char(WXK_RETURN);
    });
    menu->ShowMenu();
    ASSERT_TRUE(guitest::RunUntil([this] { return Number("clicks") == 1; }, "MenuClick"));
    EXPECT_EQ(WindowRegistry::GetText(menu->GetId()), "b");
}

TEST_F(DropdownMenuTest, DataFilledInTheBackgroundGiveTheEntriesWithDataFinished) {
    TestBoxData data(TestBoxData::kThreaded, "Wait");
    data.SetSource({"a|First", "b|Second"});
    // The gate is closed before the menu exists, so the fill cannot finish before the checks on
    // the unfilled state.
    data.CloseGate();
    DropdownMenu* menu = Add(&data);
    data.WaitUntilAtGate();
    EXPECT_TRUE(menu->IsFilling());
    EXPECT_TRUE(Entries(*menu).empty());
    // No fill while one runs.
    menu->FillMenu(menu->GetMenu(), true, true);
    EXPECT_TRUE(Entries(*menu).empty());

    data.OpenGate();
    ASSERT_TRUE(guitest::RunUntil([this] { return Number("finished") == 1; }, "DataFinished"));
    EXPECT_EQ(Entries(*menu), (std::vector<std::string>{"400 First", "401 Second"}));
    // A single DataFinished also shows that the refused FillMenu started no second fill.
    EXPECT_EQ(page_->GetSeen(),
              (std::vector<ScriptedPage::Seen>{{kEvtDataFinished, menu->GetId()}}));
    EXPECT_FALSE(menu->IsFilling());
}

TEST_F(DropdownMenuTest, AMenuDestroyedWhileItsThreadRunsWaitsForIt) {
    TestBoxData data(TestBoxData::kThreaded, "Wait");
    data.SetSource({"a|First"});
    data.CloseGate();
    DropdownMenu* menu = Add(&data);
    data.WaitUntilAtGate();
    // Opened before Destroy: a Destroy that waits for the thread would not return while the gate
    // holds it.
    data.OpenGate();
    menu->Destroy();
    EXPECT_EQ(data.GetFillCount(), 1);
    // Gives a DataFinished that might still be queued the chance to arrive, so that the empty list
    // means something.
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(page_->GetSeen().empty());
}

}  // namespace
