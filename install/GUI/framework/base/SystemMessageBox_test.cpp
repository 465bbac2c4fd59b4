/*
 * Tests the message box in two ways: built directly from flags and inspected without being shown,
 * and shown through MessageDialog or MessageBoxA by way of the installed presenter. A shown box
 * blocks its caller in a modal loop, so those tests hand their click or key press to WhenReady
 * before they make the call. Afterwards the platform layer's list of calls tells which flags
 * reached it.
 */
#include "framework/base/SystemMessageBox.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/statbmp.h>

#include <thread>
#include <vector>

#include "core/NlsFile.h"
#include "framework/base/MessageDialog.h"
#include "framework/base/WxBridge.h"
#include "framework/base/testsupport/GuiTest.h"

namespace {

using namespace platform;

class SystemMessageBoxTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        // Routes the platform layer's message boxes to the real box, which the tests that go
        // through MessageDialog and MessageBoxA depend on.
        InstallMessageBoxPresenter();
    }

    static void UseLanguage(const char* code) {
        NlsFile::LoadFile(CStdStr("C:\\Config\\nls\\") + code + ".nls", code);
    }

    // The ids of the box's buttons, in the order they were made.
    static std::vector<int> ButtonIds(const wxWindow& box) {
        std::vector<int> ids;
        // The icon and the text are children of the box too, so the cast picks out the buttons.
        for (const wxWindow* child : box.GetChildren()) {
            if (dynamic_cast<const wxButton*>(child) != nullptr) {
                ids.push_back(child->GetId());
            }
        }
        return ids;
    }

    static bool HasIcon(const wxWindow& box) {
        for (const wxWindow* child : box.GetChildren()) {
            if (dynamic_cast<const wxStaticBitmap*>(child) != nullptr) {
                return true;
            }
        }
        return false;
    }
};

// One combination of flags and what the box must make of it. The buttons, the default and the
// escape are toolkit ids, not Windows answers; wxID_NONE as the escape means that Esc and the
// close button do nothing.
struct LayoutCase {
    uint32_t flags;
    std::vector<int> buttons;
    int defaultButton;
    int escape;
    bool icon;
};

// The box shifts the default-button flag down by 8 bits to get an index. kMbDefButton3 (0x200)
// gives 2, which is wxID_IGNORE among three buttons but lies past the end of Yes and No, where
// index 0, wxID_YES, is taken instead.
const LayoutCase kLayouts[] = {
    {kMbOk, {wxID_OK}, wxID_OK, wxID_OK, false},
    {kMbOkCancel | kMbIconExclamation, {wxID_OK, wxID_CANCEL}, wxID_OK, wxID_CANCEL, true},
    {kMbOkCancel | kMbDefButton2, {wxID_OK, wxID_CANCEL}, wxID_CANCEL, wxID_CANCEL, false},
    {kMbAbortRetryIgnore | kMbDefButton3 | kMbIconHand,
     {wxID_ABORT, wxID_RETRY, wxID_IGNORE},
     wxID_IGNORE,
     wxID_NONE,
     true},
    {kMbYesNoCancel | kMbIconQuestion,
     {wxID_YES, wxID_NO, wxID_CANCEL},
     wxID_YES,
     wxID_CANCEL,
     true},
    {kMbYesNo | kMbDefButton2 | kMbRtlReading | kMbRight,
     {wxID_YES, wxID_NO},
     wxID_NO,
     wxID_NONE,
     false},
    {kMbRetryCancel | kMbIconAsterisk, {wxID_RETRY, wxID_CANCEL}, wxID_RETRY, wxID_CANCEL, true},
    // A default button beyond the last is the first.
    {kMbYesNo | kMbDefButton3, {wxID_YES, wxID_NO}, wxID_YES, wxID_NONE, false},
};

TEST_F(SystemMessageBoxTest, TheFlagsChooseButtonsDefaultEscapeAndIcon) {
    for (const LayoutCase& c : kLayouts) {
        // The constructor already settles everything checked here, so the box is never shown and
        // no modal loop has to be ended.
        SystemMessageBox box(nullptr, MessageBoxCall{0, "Text", "Caption", c.flags});
        EXPECT_EQ(ButtonIds(box), c.buttons) << std::hex << c.flags;
        // Asserted rather than expected, because the next check dereferences the item.
        ASSERT_NE(box.GetDefaultItem(), nullptr) << std::hex << c.flags;
        EXPECT_EQ(box.GetDefaultItem()->GetId(), c.defaultButton) << std::hex << c.flags;
        EXPECT_EQ(box.GetEscapeId(), c.escape) << std::hex << c.flags;
        EXPECT_EQ(HasIcon(box), c.icon) << std::hex << c.flags;
        const bool rtl = (c.flags & kMbRtlReading) != 0;
        EXPECT_EQ(box.GetLayoutDirection(), rtl ? wxLayout_RightToLeft : wxLayout_LeftToRight);
    }
}

TEST_F(SystemMessageBoxTest, AnEnglishBoxBeforeAnyTopWindowIsShownAndAnswersItsButton) {
    UseLanguage("en");
    // Runs while ShowModal below is blocking; the click is what ends the box and lets the test go
    // on.
    guitest::WhenReady([](wxTopLevelWindow& box) {
        EXPECT_TRUE(guitest::MatchesScreen(box, "messagebox-en"));
        wxWindow* cancel = box.FindWindow(wxID_CANCEL);
        ASSERT_NE(cancel, nullptr);
        guitest::Click(*cancel);
    });
    MessageDialog dialog(nullptr, "Remove the printer \"Office LaserJet\" and its driver?",
                         "Uninstall", wxOK | wxCANCEL | wxICON_EXCLAMATION);
    // The click ends the box with wxID_CANCEL, Run turns that into kIdCancel for the platform
    // layer, and the dialog gives it back as the toolkit's id.
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    ASSERT_EQ(GetMessageBoxCalls().size(), 1u);
    // The style passed in does not ask for kMbTaskModal; the dialog adds it.
    EXPECT_EQ(GetMessageBoxCalls()[0].flags, kMbOkCancel | kMbIconExclamation | kMbTaskModal);
}

TEST_F(SystemMessageBoxTest, AHebrewBoxReadsRightToLeftAndEnterTakesItsDefaultButton) {
    UseLanguage("he");
    guitest::WhenReady([](wxTopLevelWindow& box) {
        EXPECT_TRUE(guitest::MatchesScreen(box, "messagebox-he"));
        guitest::PressKey(WXK_RETURN);
    });
    // "Remove the printer and its driver?", a line of Latin letters, and "Uninstall": every line
    // reads right to left, from the right edge.
    MessageDialog dialog(
        nullptr,
        "\xD7\x9C\xD7\x94\xD7\xA1\xD7\x99\xD7\xA8 \xD7\x90\xD7\xAA "
        "\xD7\x94\xD7\x9E\xD7\x93\xD7\xA4\xD7\xA1\xD7\xAA \xD7\x95\xD7\x90\xD7\xAA "
        "\xD7\x94\xD7\x9E\xD7\xA0\xD7\x94\xD7\x9C \xD7\xA9\xD7\x9C\xD7\x94?\n"
        "Office LaserJet 4.",
        "\xD7\x94\xD7\xA1\xD7\xA8\xD7\x94", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    EXPECT_EQ(dialog.ShowModal(), wxID_NO);
    ASSERT_EQ(GetMessageBoxCalls().size(), 1u);
    // The last two flags come with the Hebrew language, as the English call has neither.
    // wxNO_DEFAULT becomes kMbDefButton2, index 1, so Enter answers No.
    EXPECT_EQ(GetMessageBoxCalls()[0].flags,
              kMbYesNo | kMbDefButton2 | kMbIconQuestion | kMbTaskModal | kMbRtlReading | kMbRight);
}

TEST_F(SystemMessageBoxTest, TheBoxBelongsToTheTopLevelWindowOfItsOwner) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main");
    auto* button = new wxButton(frame, wxID_ANY, "Remove");
    frame->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame));
    wxWindow* parent = nullptr;
    guitest::WhenReady([&](wxTopLevelWindow& box) {
        // Noted while the box is open, because the presenter's box is a local object that is gone
        // once MessageBoxA returns.
        parent = box.GetParent();
        guitest::PressKey(WXK_ESCAPE);
    });
    // The owner handle is the button's, yet the parent must be its frame. Esc gives kIdOk since OK
    // is the only button.
    EXPECT_EQ(MessageBoxA(HandleOf(button), "Gone.", "Uninstall", kMbOk), kIdOk);
    EXPECT_EQ(parent, frame);
}

TEST_F(SystemMessageBoxTest, NoBoxIsShownFromAnotherThread) {
    // Starts at a value that the presenter does not give here, so the 0 below must have come from
    // the call.
    int answer = -1;
    std::thread([&] {
        answer = PresentMessageBox(MessageBoxCall{0, "Text", "Title", kMbOk});
    }).join();
    // Reading the answer is free of a race because the thread has been joined.
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{
                             "PresentMessageBox: a message box can be shown on the GUI thread "
                             "only: Title"});
}

}  // namespace
