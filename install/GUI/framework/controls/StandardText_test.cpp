/*
 * Checks that the text reaches the native control and that Tab moves from the box before it to the
 * box after it.
 */
#include "framework/controls/StandardText.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "framework/base/testsupport/GuiTest.h"
#include "framework/controls/EditBox.h"

namespace {

using StandardTextTest = guitest::GuiTest;

TEST_F(StandardTextTest, ItShowsItsTextAndTabPassesItBy) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Text", wxDefaultPosition, wxSize(300, 120));
    auto* panel = new wxPanel(frame);
    auto* first = new EditBox(panel, wxID_ANY, "", wxPoint(10, 10), wxSize(120, 20), 0, "", 0);
    // Six UTF-8 bytes make two characters: E6 96 87 is U+6587 and E5 AD 97 is U+5B57.
    auto* text = new StandardText(panel, wxID_ANY, "\xE6\x96\x87\xE5\xAD\x97", wxPoint(10, 40),
                                  wxSize(120, 20), wxBORDER_NONE | wxTE_READONLY);
    // Created last, so it follows the text in tab order: focus here shows that Tab passed the text
    // by.
    auto* last = new EditBox(panel, wxID_ANY, "", wxPoint(10, 70), wxSize(120, 20), 0, "", 0);
    EXPECT_EQ(text->GetValue(), wxString(L"\x6587\x5B57"));
    EXPECT_EQ(text->GetName(), "text");
    EXPECT_FALSE(text->AcceptsFocus());
    frame->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame));
    first->SetFocus();
    ASSERT_TRUE(guitest::RunUntil([&] { return first->HasFocus(); }, "the focus"));
    guitest::PressKey(WXK_TAB);
    EXPECT_TRUE(guitest::RunUntil([&] { return last->HasFocus(); }, "the focus on the last box"));
}

}  // namespace
