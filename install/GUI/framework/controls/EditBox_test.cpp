#include "framework/controls/EditBox.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <string>
#include <vector>

#include "framework/base/WxBridge.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/controls/PasswordText.h"
#include "platform/MessageBox.h"

namespace {

class EditBoxTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Edit boxes", wxDefaultPosition, wxSize(240, 130));
        panel_ = new wxPanel(frame_);
    }

    EditBox* Add(const CStdStr& format, long style = 0, int y = 10, int maxLength = 0) {
        return new EditBox(panel_, wxID_ANY, "", wxPoint(10, y), wxSize(120, 20), style, format,
                           maxLength);
    }

    // Shows the frame with the keyboard focus in the box and the caret at the position.
    void FocusAt(EditBox& box, long caret) {
        frame_->Show();
        ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
        box.SetFocus();
        ASSERT_TRUE(guitest::RunUntil([&] { return wxWindow::FindFocus() == &box; }, "the focus"));
        box.SetInsertionPoint(caret);
    }

    // Presses and releases the keys one after the other, each handled before the next.
    static void Press(wxWindow& window, std::initializer_list<int> keys) {
        for (const int key : keys) {
            bool released = false;
            const auto seen = [&](wxKeyEvent& event) {
                released = true;
                event.Skip();
            };
            window.Bind(wxEVT_KEY_UP, seen);
            guitest::PressKey(key);
            guitest::RunUntil([&] { return released; }, "the key " + std::to_string(key));
            window.Unbind(wxEVT_KEY_UP, seen);
        }
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
};

TEST_F(EditBoxTest, AnAddressBoxTypesIntoItsFields) {
    EditBox* box = Add("ipaddress");
    EXPECT_TRUE(box->IsIpMode());
    EXPECT_EQ(box->GetValue(), "   .   .   .   ");
    FocusAt(*box, 0);

    Press(*box, {'1', '9', '2'});
    EXPECT_EQ(box->GetValue(), "192.   .   .   ");
    EXPECT_EQ(box->GetInsertionPoint(), 4);

    // A letter changes nothing.
    Press(*box, {'x'});
    EXPECT_EQ(box->GetValue(), "192.   .   .   ");
    EXPECT_EQ(box->GetInsertionPoint(), 4);

    // 3 at the first place of a field, then right across the dot: the field is right-aligned.
    Press(*box, {'3', WXK_RIGHT, WXK_RIGHT, WXK_RIGHT});
    EXPECT_EQ(box->GetValue(), "192.  3.   .   ");
    EXPECT_EQ(box->GetInsertionPoint(), 8);

    // 999 becomes 255 as the caret jumps over the dot.
    Press(*box, {'9', '9', '9'});
    EXPECT_EQ(box->GetValue(), "192.  3.255.   ");
    EXPECT_EQ(box->GetInsertionPoint(), 12);

    // The last digit of the last field fixes it too.
    Press(*box, {'7', '0', '0'});
    EXPECT_EQ(box->GetValue(), "192.  3.255.255");
    EXPECT_EQ(box->GetText(), "192.3.255.255");
}

TEST_F(EditBoxTest, BackspaceAndDeleteBlankPlacesButNeverTheDots) {
    EditBox* box = Add("IPADDRESS");
    box->SetText("192.168.1.5");
    FocusAt(*box, 4);
    // Backspace from the first place of a field steps over the dot, then blanks the digit.
    Press(*box, {WXK_BACK});
    EXPECT_EQ(box->GetInsertionPoint(), 3);
    Press(*box, {WXK_BACK});
    EXPECT_EQ(box->GetValue(), "19 .168.001.005");
    EXPECT_EQ(box->GetInsertionPoint(), 2);
    Press(*box, {WXK_DELETE});
    EXPECT_EQ(box->GetValue(), "19 .168.001.005");
    EXPECT_EQ(box->GetInsertionPoint(), 2);
    box->SetInsertionPoint(0);
    Press(*box, {WXK_DELETE});
    EXPECT_EQ(box->GetValue(), " 9 .168.001.005");
    // Leaving the next field to the left fixes it; the caret then goes on to the left.
    box->SetInsertionPoint(8);
    box->SetValue("   .   .1 2.   ");
    box->SetInsertionPoint(8);
    Press(*box, {WXK_LEFT});
    EXPECT_EQ(box->GetValue(), "   .   . 12.   ");
    EXPECT_EQ(box->GetInsertionPoint(), 7);
}

TEST_F(EditBoxTest, AMaskKeepsItsLiteralsAndSkipsThem) {
    EditBox* box = Add("##-##");
    EXPECT_FALSE(box->IsIpMode());
    EXPECT_EQ(box->GetValue(), "  -  ");
    FocusAt(*box, 0);
    Press(*box, {'4', '2', '7', 'a', '1'});
    EXPECT_EQ(box->GetValue(), "42-71");
    // Behind the mask only Left and a Backspace after a placeholder pass.
    EXPECT_EQ(box->GetInsertionPoint(), 5);
    Press(*box, {'3', WXK_BACK});
    EXPECT_EQ(box->GetValue(), "42-7");
    EXPECT_EQ(box->GetText(), "42-7");
}

struct SetTextCase {
    const char* value;
    const char* shown;
    const char* read;  // GetText
};

const SetTextCase kAddresses[] = {
    {"192.168.1.5", "192.168.001.005", "192.168.1.5"},
    {"Blank_IP", "   .   .   .   ", "   .   .   .   "},
    {"blank_ip", "   .   .   .   ", "   .   .   .   "},
    {"   .   .   .   ", "   .   .   .   ", "   .   .   .   "},
    // Numbers beyond a field's range are clamped.
    {"1000.-5.1.2", "255.000.001.002", "255.0.1.2"},
    {"99999999999999999999.0.0.0", "255.000.000.000", "255.0.0.0"},
    // A field that cannot be read stays blank.
    {"10.20", "010.020.   .   ", "010.020.   .   "},
    {"10.x.30.40", "010.   .   .   ", "010.   .   .   "},
    {"", "   .   .   .   ", "   .   .   .   "},
    // Blanks before a number are read over.
    {" 1. 2. 3. 4", "001.002.003.004", "1.2.3.4"},
};

TEST_F(EditBoxTest, SetTextWritesAnAddressFieldByField) {
    EditBox* box = Add("IPADDRESS");
    for (const SetTextCase& c : kAddresses) {
        box->SetText(c.value);
        EXPECT_EQ(box->GetValue(), c.shown) << c.value;
        EXPECT_EQ(box->GetText(), c.read) << c.value;
    }
    // Blanks before each number, as the fields are right-aligned.
    box->SetValue("  1. 22.  3.  4");
    EXPECT_EQ(box->GetText(), "1.22.3.4");
    // Another box shows a value as it is.
    EditBox* plain = Add("", 0, 40);
    plain->SetText("192.168.1.5 ");
    EXPECT_EQ(plain->GetText(), "192.168.1.5 ");
}

TEST_F(EditBoxTest, ADigitsOnlyBoxBeepsOnLettersAndPassesControlKeys) {
    EditBox* box = Add("", EditBox::kNumberStyle);
    EXPECT_TRUE(box->IsDigitsOnly());
    FocusAt(*box, 0);
    Press(*box, {'1', 'a', '2', ' ', '3'});
    EXPECT_EQ(box->GetValue(), "123");
    EXPECT_EQ(platform::GetMessageBeeps(),
              (std::vector<uint32_t>{platform::kSimpleBeep, platform::kSimpleBeep}));
    Press(*box, {WXK_LEFT, WXK_BACK});
    EXPECT_EQ(box->GetValue(), "13");
    EXPECT_EQ(platform::GetMessageBeeps().size(), 2u);
}

TEST_F(EditBoxTest, DisablingGreysTheBoxOnceAndDropsWhatIsTyped) {
    EditBox* box = Add("");
    box->SetText("abc");
    FocusAt(*box, 3);
    EXPECT_TRUE(box->Enable(false));
    EXPECT_FALSE(box->Enable(false));
    EXPECT_FALSE(box->IsBoxEnabled());
    EXPECT_EQ(box->GetForegroundColour(), wxColour(128, 128, 128));
    EXPECT_EQ(box->GetBackgroundColour(), wxColour(212, 208, 200));
    EXPECT_FALSE(box->IsEditable());
    // The native control stays enabled: its text can still be selected and copied.
    EXPECT_TRUE(box->IsEnabled());
    Press(*box, {'d', WXK_BACK});
    EXPECT_EQ(box->GetValue(), "abc");

    EXPECT_TRUE(box->Enable(true));
    EXPECT_EQ(box->GetForegroundColour(), wxColour(0, 0, 0));
    EXPECT_EQ(box->GetBackgroundColour(), wxColour(255, 255, 255));
    EXPECT_TRUE(box->IsEditable());
    Press(*box, {'d'});
    EXPECT_EQ(box->GetValue(), "abcd");

    // A read-only box stays read-only.
    EditBox* readOnly = Add("", wxTE_READONLY, 40);
    readOnly->Enable(false);
    readOnly->Enable(true);
    EXPECT_FALSE(readOnly->IsEditable());
}

TEST_F(EditBoxTest, TheTextIsLimitedToTheMaximumLength) {
    EditBox* box = Add("", 0, 10, 3);
    FocusAt(*box, 0);
    Press(*box, {'1', '2', '3', '4'});
    EXPECT_EQ(box->GetValue(), "123");
}

struct KeptTextCase {
    int maxLength;  // 0: none given, which limits typing to 255 characters
    std::string text;
};

const KeptTextCase kKeptTexts[] = {
    {0, std::string(300, 'x')},
    {3, "abcdef"},
};

// The limit stops typing only: a text that the program sets is kept whole however long, and a box
// that holds more than its limit takes no typed character, also after the user deleted some.
TEST_F(EditBoxTest, ATextThatTheProgramSetsIsKeptWholePastTheLimit) {
    for (const KeptTextCase& c : kKeptTexts) {
        EditBox* box = Add("", 0, 10, c.maxLength);
        box->SetText(c.text);
        EXPECT_EQ(box->GetText(), c.text) << c.maxLength;
        box->SetValue(c.text + "1");
        EXPECT_EQ(FromWxString(box->GetValue()), c.text + "1") << c.maxLength;
        box->ChangeValue(c.text);
        EXPECT_EQ(FromWxString(box->GetValue()), c.text) << c.maxLength;

        FocusAt(*box, static_cast<long>(c.text.size()));
        Press(*box, {'z', WXK_BACK, 'z'});
        EXPECT_EQ(FromWxString(box->GetValue()), c.text.substr(0, c.text.size() - 1))
            << c.maxLength;
        box->Destroy();
    }
    // A smaller limit keeps the text there is.
    EditBox* box = Add("", 0, 10, 0);
    box->SetText("abcdef");
    box->SetMaxLength(2);
    EXPECT_EQ(box->GetText(), "abcdef");
    EXPECT_EQ(box->GetMaxLength(), 2u);
}

// A password box remembers each value it held, given, set or typed, also once it holds another;
// a plain box remembers none.
TEST_F(EditBoxTest, APasswordBoxRemembersEveryValueItHeld) {
    auto* box = new EditBox(panel_, wxID_ANY, "given", wxPoint(10, 10), wxSize(120, 20),
                            wxTE_PASSWORD, "", 0);
    Add("", 0, 40)->SetText("plain");
    box->SetText("s3cret");
    FocusAt(*box, 6);
    Press(*box, {'7'});
    ASSERT_EQ(box->GetValue(), "s3cret7");
    box->SetText("");
    for (const char* held : {"given", "s3cret", "s3cret7"}) {
        EXPECT_TRUE(IsPasswordBoxText(held)) << held;
    }
    for (const char* other : {"", "plain", "s3cre", "S3CRET"}) {
        EXPECT_FALSE(IsPasswordBoxText(other)) << other;
    }
}

// Tab moves the keyboard focus on also from a masked box and from a disabled one, which take every
// other key themselves.
TEST_F(EditBoxTest, TabLeavesAMaskedAndADisabledBox) {
    EditBox* address = Add("IPADDRESS");
    EditBox* disabled = Add("", 0, 40);
    EditBox* last = Add("", 0, 70);
    disabled->Enable(false);
    FocusAt(*address, 0);
    guitest::PressKey(WXK_TAB);
    EXPECT_TRUE(guitest::RunUntil([&] { return wxWindow::FindFocus() == disabled; }, "focus"));
    guitest::PressKey(WXK_TAB);
    EXPECT_TRUE(guitest::RunUntil([&] { return wxWindow::FindFocus() == last; }, "focus"));
}

TEST_F(EditBoxTest, PlainAddressAndDisabledBoxesLookAsOnWindows) {
    // The keyboard focus rests in a window of one pixel, so that no box shows it.
    auto* elsewhere = new wxWindow(panel_, wxID_ANY, wxPoint(0, 0), wxSize(1, 1));
    EditBox* plain = Add("", 0, 10);
    plain->SetText("Office printer");
    EditBox* address = Add("IPADDRESS", 0, 40);
    address->SetText("192.168.1.5");
    EditBox* disabled = Add("", 0, 70);
    disabled->SetText("\\\\SERVER\\Laser");
    disabled->Enable(false);
    frame_->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
    elsewhere->SetFocus();
    ASSERT_TRUE(guitest::RunUntil([&] { return wxWindow::FindFocus() == elsewhere; }, "focus"));
    EXPECT_TRUE(guitest::MatchesScreen(*frame_, "editboxes"));
}

}  // namespace
