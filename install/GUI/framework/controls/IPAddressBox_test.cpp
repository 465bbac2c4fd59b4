/*
 * Tests an address entry box whose four number fields and dots are separate windows laid over it
 * on the same panel. The fixture loads a message file, builds a frame and a panel, and counts the
 * change events that reach the panel; a test then adds a box and drives it through its own calls,
 * its fields, hand-made mouse events or simulated input. Tests that type or check the focus show
 * the frame first. Many expected values stand in case tables whose rows share their boxes, so a
 * row starts from what the row before left.
 */
#include "framework/controls/IPAddressBox.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "core/NlsFile.h"
#include "framework/base/CustomEvents.h"
#include "framework/base/testsupport/GuiTest.h"
#include "platform/MessageBox.h"

namespace {

// The three %u take the refused number and the two ends of its range, so 300 in a field of 0 to
// 255 reads "Value 300 is not in 0-255".
constexpr const char* kIpMessages =
    "[Global]\r\n"
    "InvalidIP=Value %u is not in %u-%u\r\n"
    "SIMPLE_ERROR_TITLE=Setup\r\n";

// Where the box stands in its panel.
const wxPoint kIpBoxAt(20, 30);

class IPAddressBoxTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        UseMessages(kIpMessages, "en");
        frame_ = new wxFrame(nullptr, wxID_ANY, "Address", wxDefaultPosition, wxSize(240, 120));
        panel_ = new wxPanel(frame_);
        // Change events arrive at the box's parent. The id check makes a test fail as soon as a
        // change from a box with another id is handled.
        panel_->Bind(kEvtIpChange, [this](wxCommandEvent& event) {
            EXPECT_EQ(event.GetId(), 150);
            ++changes_;
        });
    }

    // The file is named after its language and becomes the current one on loading, so a further
    // call switches the message texts and the writing direction in the middle of a test.
    void UseMessages(const char* messages, const char* language) {
        const std::string file = std::string("C:\\Config\\nls\\") + language + ".nls";
        ASSERT_TRUE(WriteFile(file, messages));
        NlsFile::LoadFile(file, language);
    }

    // The panel owns the box as its wx parent, so tests do not delete it. Boxes made here share
    // one id and one place, which is why a test with two of them reaches the fields through
    // GetField and not by id.
    IPAddressBox* Add(bool subnet = false, const CStdStr& text = "") {
        return new IPAddressBox(panel_, 150, kIpBoxAt, text, subnet);
    }

    void ShowFrame() {
        frame_->Show();
        ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
    }

    // The number of 8000 events queued since the last call, once handled.
    int TakeChanges() {
        // Changes are queued rather than handled at once, so the queue must run empty before the
        // count means anything.
        guitest::RunUntil([] { return !wxTheApp->HasPendingEvents(); }, "the queued events");
        // Reading sets the count back to 0; some tests call this without using the result, to drop
        // what came before.
        return std::exchange(changes_, 0);
    }

    // The field's selection as "from-to".
    static std::string SelectionOf(const wxTextCtrl& field) {
        long from = 0;
        long to = 0;
        field.GetSelection(&from, &to);
        return std::to_string(from) + "-" + std::to_string(to);
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    int changes_ = 0;
};

// x counts from the box's left edge; the top (2) and the height (16) are the same for all parts.
// Id 2004 with x 8 thus stands at (28, 32) in the panel, 25 wide.
struct IpFacePart {
    int id;
    int x;
    int width;
    const char* text;
};

// From left to right: 2008 and 2009 close the ends, 2001 to 2003 are the dots, 2004 to 2007 the
// fields. A dot and the field beside it overlap by one pixel: the first field reaches to 8 + 25 =
// 33, the dot begins at 32.
const IpFacePart kIpFace[] = {
    {2008, 2, 6, "  "},     {2004, 8, 25, ""},     {2001, 32, 12, " . "},
    {2005, 43, 25, ""},     {2002, 67, 12, " . "}, {2006, 78, 25, ""},
    {2003, 102, 12, " . "}, {2007, 113, 25, ""},   {2009, 138, 4, "  "},
};

TEST_F(IPAddressBoxTest, TheNinePartsOfTheFaceLieOverTheBox) {
    IPAddressBox* box = Add();
    EXPECT_EQ(box->GetRect(), wxRect(kIpBoxAt, wxSize(144, 20)));
    EXPECT_EQ(box->GetClassInfo()->GetClassName(), wxString("IPAddressBox"));
    EXPECT_EQ(box->GetClassInfo()->GetBaseClassName1(), wxString("wxControl"));
    for (const IpFacePart& part : kIpFace) {
        // The parts are siblings of the box, not its children, so they are looked up in the panel
        // and their rectangles are in panel coordinates.
        wxWindow* window = panel_->FindWindow(part.id);
        ASSERT_NE(window, nullptr) << part.id;
        EXPECT_EQ(window->GetParent(), panel_) << part.id;
        EXPECT_EQ(window->GetRect(), wxRect(kIpBoxAt + wxPoint(part.x, 2), wxSize(part.width, 16)))
            << part.id;
        // A text control keeps its text as a value, the other parts as a label.
        const wxString text = dynamic_cast<wxTextCtrl*>(window) != nullptr
                                  ? static_cast<wxTextCtrl*>(window)->GetValue()
                                  : window->GetLabel();
        EXPECT_EQ(text, part.text) << part.id;
        EXPECT_EQ(window->GetBackgroundColour(), *wxWHITE) << part.id;
    }
    EXPECT_EQ(box->GetValue(), "...");
}

struct IpValueCase {
    const char* text;
    const char* value;
};

const IpValueCase kIpValues[] = {
    {"10.1", "10.1.0.0"},
    {"192.168.1.5", "192.168.1.5"},
    {"Blank_IP", "..."},
    {"blank_ip", "..."},
    {"EMPTY", "..."},
    {"", "..."},
    // Parts after the fourth are dropped; an empty part stays empty.
    {"1.2.3.4.5", "1.2.3.4"},
    {"1..3", "1..3.0"},
};

TEST_F(IPAddressBoxTest, SetValueSplitsTheTextIntoTheFields) {
    IPAddressBox* box = Add();
    for (const IpValueCase& c : kIpValues) {
        box->SetValue(c.text);
        EXPECT_EQ(box->GetValue(), c.value) << c.text;
    }
    // Made with a value, before the checks are in place.
    IPAddressBox* made = Add(false, "0.300.2");
    // The leading 0 and the 300 lie outside the ranges of their fields, yet a value given at
    // creation is kept as it is and shows no message.
    EXPECT_EQ(made->GetValue(), "0.300.2.0");
    EXPECT_TRUE(platform::GetMessageBoxCalls().empty());
    // Neither the SetValue calls nor the constructor queue a change.
    EXPECT_EQ(TakeChanges(), 0);
}

TEST_F(IPAddressBoxTest, AThreeDigitNumberMovesTheFocusToTheNextField) {
    IPAddressBox* box = Add();
    ShowFrame();
    box->SetValue("192.16.1");
    EXPECT_EQ(box->GetValue(), "192.16.1.0");
    // Three digits in the first field send the focus on to the second; "16" has two, so it stays
    // there. The labels count fields from 1, GetField from 0.
    EXPECT_TRUE(guitest::RunUntil([&] { return box->GetField(1)->HasFocus(); }, "field 2"));
    box->FocusFirstField();
    EXPECT_TRUE(guitest::RunUntil([&] { return box->GetField(0)->HasFocus(); }, "field 1"));
}

TEST_F(IPAddressBoxTest, ANumberOutOfRangeIsToldAndReplacedByTheHighEnd) {
    IPAddressBox* box = Add();
    ShowFrame();
    ASSERT_TRUE(guitest::FocusOn(*box->GetField(1)));
    // The answer has to be queued before the typing, since the message box opens while the third
    // digit is handled: 3 and 30 are still in range.
    platform::QueueMessageBoxAnswer(platform::kIdOk);
    guitest::TypeText("300");
    ASSERT_TRUE(guitest::RunUntil([&] { return box->GetField(1)->GetValue() == "255"; }, "255"));
    const std::vector<platform::MessageBoxCall> boxes = platform::GetMessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Value 300 is not in 0-255");
    EXPECT_EQ(boxes[0].caption, "Setup");
    EXPECT_EQ(boxes[0].flags & (platform::kMbTypeMask | platform::kMbIconMask),
              platform::kMbOk | platform::kMbIconExclamation);
    EXPECT_TRUE(box->GetField(1)->HasFocus());
    EXPECT_EQ(SelectionOf(*box->GetField(1)), "0-3");
    // One change for each typed digit; putting 255 in place of 300 adds none.
    EXPECT_EQ(TakeChanges(), 3);

    // A text without "%u" shows no box; the field is replaced all the same.
    UseMessages("[Global]\r\nInvalidIP=Wrong address\r\n", "de");
    // wxTextCtrl::SetValue sends its text event while it runs, so the replaced text can be read on
    // the next line without waiting.
    box->GetField(2)->SetValue("256");
    EXPECT_EQ(box->GetField(2)->GetValue(), "255");
    EXPECT_EQ(platform::GetMessageBoxCalls().size(), 1u);
}

struct IpRangeCase {
    bool subnet;
    int field;
    const char* text;
    const char* kept;
};

// The high end also replaces a number that is too low: 0 in the first field of an address becomes
// 223, not 1. The same 0 stays in a subnet mask, whose first field begins at 0.
const IpRangeCase kIpRanges[] = {
    {false, 0, "0", "223"},
    {false, 0, "224", "223"},
    {false, 0, "1", "1"},
    {false, 0, "223", "223"},
    {true, 0, "0", "0"},
    {true, 0, "255", "255"},
    {true, 0, "256", "255"},
    {false, 1, "0", "0"},
    {false, 3, "256", "255"},
    // Not a number reads as 0; a negative number is out of every range.
    {false, 0, "ab", "223"},
    {false, 2, "ab", "ab"},
    {false, 2, "-1", "255"},
};

TEST_F(IPAddressBoxTest, TheFirstFieldOfAnAddressTakesOneTo223AndOfASubnetMaskZeroTo255) {
    IPAddressBox* address = Add(false);
    IPAddressBox* mask = Add(true);
    EXPECT_TRUE(mask->IsSubnet());
    for (const IpRangeCase& c : kIpRanges) {
        wxTextCtrl* field = (c.subnet ? mask : address)->GetField(c.field);
        // ChangeValue would send no text event on which the box could check the number.
        field->SetValue(c.text);
        EXPECT_EQ(field->GetValue(), c.kept) << c.subnet << " " << c.field << " " << c.text;
    }
}

// The steps build on each other: the 12 typed into the second field stays there to the end, and
// the neighbours are refilled or emptied as a step needs it.
TEST_F(IPAddressBoxTest, TheKeysOfTheFields) {
    IPAddressBox* box = Add();
    ShowFrame();
    wxTextCtrl* first = box->GetField(0);
    wxTextCtrl* second = box->GetField(1);
    wxTextCtrl* third = box->GetField(2);
    ASSERT_TRUE(guitest::FocusOn(*second));
    // Drops what came before, so that the counts below come from the keys.
    TakeChanges();

    // A letter does nothing; each digit queues one change.
    guitest::PressKeyAndWait('x');
    EXPECT_EQ(second->GetValue(), "");
    EXPECT_EQ(TakeChanges(), 0);
    guitest::PressKeyAndWait('1');
    guitest::PressKeyAndWait('2');
    EXPECT_EQ(second->GetValue(), "12");
    EXPECT_EQ(TakeChanges(), 2);

    // "." moves on with the next field's text selected, unless the field is wholly selected.
    third->ChangeValue("7");
    guitest::PressKeyAndWait('.');
    EXPECT_TRUE(third->HasFocus());
    EXPECT_EQ(SelectionOf(*third), "0-1");
    ASSERT_TRUE(guitest::FocusOn(*second));
    second->SelectAll();
    guitest::PressKeyAndWait('.');
    EXPECT_TRUE(second->HasFocus());
    // Nor does any other character replace the selected text.
    guitest::PressKeyAndWait('x');
    guitest::PressKeyAndWait(' ');
    guitest::PressKeyAndWait('1', wxMOD_SHIFT);
    EXPECT_EQ(second->GetValue(), "12");
    EXPECT_EQ(SelectionOf(*second), "0-2");
    // Counted since the two digits: ChangeValue, both dots and the refused characters queued
    // nothing.
    EXPECT_EQ(TakeChanges(), 0);

    // Left at the start goes to the end of the field before, Right at the end to the start of
    // the next.
    second->SetInsertionPoint(0);
    guitest::PressKeyAndWait(WXK_LEFT);
    EXPECT_TRUE(first->HasFocus());
    EXPECT_EQ(first->GetInsertionPoint(), first->GetLastPosition());
    first->ChangeValue("10");
    first->SetInsertionPointEnd();
    guitest::PressKeyAndWait(WXK_RIGHT);
    EXPECT_TRUE(second->HasFocus());
    EXPECT_EQ(second->GetInsertionPoint(), 0);

    // Backspace in an empty field goes back, and is typed there no more.
    third->ChangeValue("");
    ASSERT_TRUE(guitest::FocusOn(*third));
    guitest::PressKeyAndWait(WXK_BACK);
    EXPECT_TRUE(second->HasFocus());
    EXPECT_EQ(second->GetValue(), "12");
    // The count spans both arrow keys and Backspace, which together queue one change although they
    // alter no text.
    EXPECT_EQ(TakeChanges(), 1);
    EXPECT_EQ(box->GetValue(), "10.12..");
}

struct IpClickCase {
    const char* text;  // of field 2, which begins at x 43
    int x;             // in the box
    long caret;
};

// From x 59 on the caret goes behind the last of two or three digits, and 6 pixels further left
// mean one digit less: 53 gives 2 in "123" and 1 in "12". A single digit has its border at 56. 67
// is the field's last column (43 + 25 - 1).
const IpClickCase kIpClicks[] = {
    {"123", 46, 0}, {"123", 47, 1}, {"123", 52, 1}, {"123", 53, 2}, {"123", 58, 2},
    {"123", 59, 3}, {"12", 52, 0},  {"12", 53, 1},  {"12", 58, 1},  {"12", 59, 2},
    {"1", 55, 0},   {"1", 56, 1},   {"", 67, 0},
};

TEST_F(IPAddressBoxTest, AClickOnTheBoxPutsTheCaretIntoTheFieldThere) {
    IPAddressBox* box = Add();
    ShowFrame();
    wxTextCtrl* second = box->GetField(1);
    // Hands the event straight to the box's handlers, which run before the call returns. y 19 is
    // the bottom row of the box, below the fields, whose last row is 17.
    const auto click = [&](int x, wxEventType type = wxEVT_LEFT_DOWN) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, 19));
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
    };
    for (const IpClickCase& c : kIpClicks) {
        second->ChangeValue(c.text);
        // With the focus parked in the last field, it can only be the click that brings it to the
        // second.
        ASSERT_TRUE(guitest::FocusOn(*box->GetField(3)));
        click(c.x);
        EXPECT_TRUE(second->HasFocus()) << c.text << " " << c.x;
        EXPECT_EQ(second->GetInsertionPoint(), c.caret) << c.text << " " << c.x;
    }
    // Right of a field's reach, the dots: nothing; the right button as the left.
    ASSERT_TRUE(guitest::FocusOn(*box->GetField(3)));
    // 36 lies on the first dot (32 to 43), and 9 in the first field, which begins at 8.
    click(36);
    EXPECT_TRUE(box->GetField(3)->HasFocus());
    click(9, wxEVT_RIGHT_DOWN);
    EXPECT_TRUE(box->GetField(0)->HasFocus());

    // Right to left, x counts from the right edge and the caret a little further left.
    UseMessages(kIpMessages, "he");
    second->ChangeValue("12");
    // The box was made under "en", so the direction is looked up at the click. 85 from the left is
    // 59 from the right edge; left to right, 59 puts the caret behind the 2, here it stops one
    // digit earlier.
    click(144 - 59);
    EXPECT_TRUE(second->HasFocus());
    EXPECT_EQ(second->GetInsertionPoint(), 1);

    // A disabled box takes no click; the real pointer, below the fields, as the case.
    box->Enable(false);
    ASSERT_TRUE(guitest::FocusOn(*box->GetField(3)));
    click(144 - 59);
    EXPECT_TRUE(box->GetField(3)->HasFocus());
    box->Enable(true);
    UseMessages(kIpMessages, "en");
    wxUIActionSimulator input;
    // x 60 is past the border at 59, so the caret belongs behind the second digit. Simulated input
    // is handled later, hence the wait for the focus.
    input.MouseMove(box->GetScreenPosition() + wxPoint(60, 19));
    input.MouseClick();
    ASSERT_TRUE(guitest::RunUntil([&] { return second->HasFocus(); }, "field 2"));
    EXPECT_EQ(second->GetInsertionPoint(), 2);
}

TEST_F(IPAddressBoxTest, DisablingGreysTheFieldsWhichStillTakeTheFocusAndTheKeys) {
    IPAddressBox* box = Add(false, "10.1.2.3");
    ShowFrame();
    // Enable returns whether the state changed, so enabling an enabled box gives false.
    EXPECT_FALSE(box->Enable(true));
    EXPECT_TRUE(box->Enable(false));
    EXPECT_FALSE(box->Enable(false));
    EXPECT_FALSE(box->IsBoxEnabled());
    const wxColour grey(212, 208, 200);
    EXPECT_EQ(box->GetBackgroundColour(), grey);
    for (const IpFacePart& part : kIpFace) {
        EXPECT_EQ(panel_->FindWindow(part.id)->GetBackgroundColour(), grey) << part.id;
    }
    wxTextCtrl* first = box->GetField(0);
    // The fields become read-only instead of disabled; a disabled window could not take the focus
    // below.
    EXPECT_FALSE(first->IsEditable());
    ASSERT_TRUE(guitest::FocusOn(*first));
    first->SetInsertionPointEnd();
    TakeChanges();
    guitest::PressKeyAndWait('5');
    EXPECT_EQ(first->GetValue(), "10");
    // The key still queues a change, though the text stays "10".
    EXPECT_EQ(TakeChanges(), 1);

    EXPECT_TRUE(box->Enable(true));
    EXPECT_TRUE(first->IsEditable());
    EXPECT_EQ(first->GetBackgroundColour(), *wxWHITE);
}

TEST_F(IPAddressBoxTest, TheFieldsOutliveTheBoxWithoutItsHandlers) {
    IPAddressBox* box = Add(false, "10.1.2.3");
    wxTextCtrl* first = box->GetField(0);
    box->Destroy();
    // Destroy deletes a child window at once, so the box's destructor has run by now. Its fields
    // belong to the panel and remain.
    ASSERT_EQ(panel_->FindWindow(2004), first);
    EXPECT_EQ(first->GetEventHandler(), first);
    // With the box alive, 0 in this field would turn into 223.
    first->SetValue("0");
    EXPECT_EQ(first->GetValue(), "0");
}

TEST_F(IPAddressBoxTest, AnAddressBoxEnabledAndDisabledLooksAsOnWindows) {
    panel_->SetBackgroundColour(wxColour(212, 208, 200));
    IPAddressBox* enabled = Add(false, "192.168.1.25");
    auto* disabled = new IPAddressBox(panel_, 151, wxPoint(20, 60), "255.255.0.0", true);
    disabled->Enable(false);
    (void)enabled;
    // The keyboard focus rests in a window of one pixel, so that no field shows it.
    auto* elsewhere = new wxWindow(panel_, wxID_ANY, wxPoint(0, 0), wxSize(1, 1));
    // This leaves 20 pixels free at the right and below: 20 + 144 + 20 = 184 and 60 + 20 + 20 =
    // 100.
    frame_->SetClientSize(184, 100);
    ShowFrame();
    ASSERT_TRUE(guitest::FocusOn(*elsewhere));
    EXPECT_TRUE(guitest::MatchesScreen(*frame_, "ipaddressbox"));
}

}  // namespace
