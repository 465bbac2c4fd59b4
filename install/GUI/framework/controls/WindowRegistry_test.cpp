/*
 * Checks the registry's ids, name lookups, texts and button list through its public functions.
 * Some tests expect literal ids such as 100 and 102, which holds only when a test starts with an
 * empty table and the counter at its first value. Real frames and buttons are made where a pointer
 * has to be stored or where the shown and enabled flags matter.
 */
#include "framework/controls/WindowRegistry.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "framework/base/testsupport/GuiTest.h"
#include "framework/controls/ExtButton.h"

namespace {

using WindowRegistryTest = guitest::GuiTest;

TEST_F(WindowRegistryTest, IdsCountFrom100AndAreNeverReused) {
    EXPECT_EQ(WindowRegistry::Register("Main"), 100);
    EXPECT_EQ(WindowRegistry::Register("Next"), 101);
    // Leaves the counter at 102, so the second "Main" gets 102 and not the freed 100.
    WindowRegistry::Unregister(100);
    EXPECT_EQ(WindowRegistry::Register("Main"), 102);
    // The first "Main" is gone, so the scan finds only the new one.
    EXPECT_EQ(WindowRegistry::GetId("Main"), 102);
    WindowRegistry::Unregister(555);  // no entry: nothing happens
    EXPECT_EQ(WindowRegistry::GetName(101), "Next");
}

// Two entries whose names differ only in case both match "NEXT"; the one registered first has the
// lower id and wins until it is removed.
TEST_F(WindowRegistryTest, NamesAreFoundIgnoringCaseLowestIdFirst) {
    const int upper = WindowRegistry::Register("Next");
    const int lower = WindowRegistry::Register("next");
    EXPECT_EQ(WindowRegistry::GetId("NEXT"), upper);
    WindowRegistry::Unregister(upper);
    EXPECT_EQ(WindowRegistry::GetId("NEXT"), lower);
    // The name comes back as registered, not as it was looked up.
    EXPECT_EQ(WindowRegistry::GetName(lower), "next");
    // Whole names only.
    EXPECT_EQ(WindowRegistry::GetId("Nex"), -1);
}

TEST_F(WindowRegistryTest, WindowsAreFoundByIdAndName) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main");
    const int id = WindowRegistry::Register("Main");
    EXPECT_EQ(WindowRegistry::GetWindow(id), nullptr);  // registered before the window exists
    WindowRegistry::SetWindow(id, frame);
    EXPECT_EQ(WindowRegistry::GetWindow(id), frame);
    // Goes by name to the id and from there to the window, again ignoring case.
    EXPECT_EQ(WindowRegistry::FindWindow("MAIN"), frame);
}

TEST_F(WindowRegistryTest, LookupsOfWhatIsNotThereAddNothing) {
    EXPECT_EQ(WindowRegistry::GetWindow(-1), nullptr);
    // The unknown name becomes -1, which GetWindow answers with null.
    EXPECT_EQ(WindowRegistry::FindWindow("nope"), nullptr);
    EXPECT_EQ(WindowRegistry::GetWindow(100), nullptr);
    EXPECT_EQ(WindowRegistry::GetId(""), -1);
    // Nothing was added: the first registration still gets the first id.
    EXPECT_EQ(WindowRegistry::Register("First"), WindowRegistry::kFirstId);
}

TEST_F(WindowRegistryTest, TextsAddressEntriesLikeAMapSubscript) {
    EXPECT_EQ(WindowRegistry::GetText(555), "");
    // GetText left an entry with an empty name behind.
    EXPECT_EQ(WindowRegistry::GetId(""), 555);

    // The counter takes no notice of the entry made under 555; this id still comes from the
    // counter.
    const int id = WindowRegistry::Register("Path");
    WindowRegistry::SetText(id, "C:\\Temp");
    EXPECT_EQ(WindowRegistry::GetText(id), "C:\\Temp");
    // An entry set again after its removal comes back with an empty name.
    WindowRegistry::Unregister(id);
    // The removal took the name and the text together, so this builds a new entry under the old id
    // that holds only the text.
    WindowRegistry::SetText(id, "again");
    EXPECT_EQ(WindowRegistry::GetName(id), "");
    EXPECT_EQ(WindowRegistry::GetText(id), "again");
    EXPECT_EQ(WindowRegistry::GetId("Path"), -1);
}

TEST_F(WindowRegistryTest, TheActiveButtonIsTheFirstShownAndEnabledOne) {
    // The frame is never shown, yet its buttons count as shown, because IsShown reads each
    // window's own flag.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main");
    auto* panel = new wxPanel(frame);
    // Buttons that are no default buttons: the test puts them into the list itself.
    const auto make = [&] {
        return new ExtButton(panel, wxID_ANY, nullptr, wxDefaultPosition, wxSize(80, 24),
                             ExtButton::kDefaultStyle);
    };
    ExtButton* hidden = make();
    ExtButton* disabled = make();
    ExtButton* active = make();
    hidden->Hide();
    disabled->Disable();
    // The cast gives the braced list a single element type; a bare nullptr beside the button
    // pointers would not compile. The order matters: each entry that must be passed over stands
    // before the active one.
    for (ExtButton* button : {static_cast<ExtButton*>(nullptr), hidden, disabled, active}) {
        WindowRegistry::AddButton(button);
    }
    // The search passes the null, the hidden and the disabled entry and stops at the fourth.
    EXPECT_EQ(WindowRegistry::FindActiveButton(), active);
    // The button's own flags count, not its parent's.
    panel->Disable();
    EXPECT_EQ(WindowRegistry::FindActiveButton(), active);
    active->Disable();
    EXPECT_EQ(WindowRegistry::FindActiveButton(), nullptr);
    // Showing it is enough: its own enabled flag was never cleared, although the panel is
    // disabled.
    hidden->Show();
    EXPECT_EQ(WindowRegistry::FindActiveButton(), hidden);
}

// The list goes from twice, other, twice to other, twice. Removing the last place instead would
// leave twice in front, and the first check would fail.
TEST_F(WindowRegistryTest, RemovingAButtonAddedTwiceRemovesItsFirstPlace) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main");
    const auto make = [&] {
        return new ExtButton(frame, wxID_ANY, nullptr, wxDefaultPosition, wxSize(80, 24),
                             ExtButton::kDefaultStyle);
    };
    ExtButton* twice = make();
    ExtButton* other = make();
    WindowRegistry::AddButton(twice);
    WindowRegistry::AddButton(other);
    WindowRegistry::AddButton(twice);
    WindowRegistry::RemoveButton(twice);
    EXPECT_EQ(WindowRegistry::FindActiveButton(), other);
    other->Hide();
    // With other hidden, the search reaches the place that is left.
    EXPECT_EQ(WindowRegistry::FindActiveButton(), twice);
    WindowRegistry::RemoveButton(twice);
    // Only the hidden button is still in the list.
    EXPECT_EQ(WindowRegistry::FindActiveButton(), nullptr);
    // A button that is not there: nothing happens.
    WindowRegistry::RemoveButton(twice);
    // Shown again, it is found, so the removal without a match left the list as it was.
    other->Show();
    EXPECT_EQ(WindowRegistry::FindActiveButton(), other);
}

}  // namespace
