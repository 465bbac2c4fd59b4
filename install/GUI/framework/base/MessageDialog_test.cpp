#include "framework/base/MessageDialog.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>

#include <cstdint>
#include <vector>

#include "core/NlsFile.h"
#include "framework/base/WxBridge.h"
#include "framework/base/testsupport/GuiTest.h"
#include "platform/MessageBox.h"

namespace {

class MessageDialogTest : public guitest::GuiTest {
  protected:
    static void UseLanguage(const char* code) {
        NlsFile::LoadFile(CStdStr("C:\\Config\\nls\\") + code + ".nls", code);
    }
};

using namespace platform;

struct BoxCase {
    long style;
    const char* language;
    int answer;      // queued for MessageBoxA
    uint32_t flags;  // what MessageBoxA was asked for (no owner)
    int result;      // what ShowModal gives
};

const BoxCase kBoxes[] = {
    // Yes and No, No the default, in a right-to-left language.
    {0x8a, "he", kIdNo, kMbYesNo | kMbDefButton2 | kMbTaskModal | kMbRtlReading | kMbRight,
     wxID_NO},
    {0x8a, "he", kIdYes, kMbYesNo | kMbDefButton2 | kMbTaskModal | kMbRtlReading | kMbRight,
     wxID_YES},
    {0x8a, "iw", kIdNo, kMbYesNo | kMbDefButton2 | kMbTaskModal | kMbRtlReading | kMbRight,
     wxID_NO},
    {0x8a, "en", kIdNo, kMbYesNo | kMbDefButton2 | kMbTaskModal, wxID_NO},
    // OK and Cancel; cancelling gives Cancel.
    {0x14, "en", kIdCancel, kMbOkCancel | kMbTaskModal, wxID_CANCEL},
    {0x14, "en", kIdOk, kMbOkCancel | kMbTaskModal, wxID_OK},
    // OK wins over Yes.
    {0x6, "en", kIdOk, kMbOk | kMbTaskModal, wxID_OK},
    // Cancel alone adds nothing; no button bit at all gives OK.
    {0x10, "en", kIdOk, kMbOk | kMbTaskModal, wxID_OK},
    {0x0, "en", kIdOk, kMbOk | kMbTaskModal, wxID_OK},
    // Yes, No and Cancel; No alone means Yes and No too.
    {0x1a, "en", kIdCancel, kMbYesNoCancel | kMbTaskModal, wxID_CANCEL},
    {0x8, "en", kIdYes, kMbYesNo | kMbTaskModal, wxID_YES},
    // The first icon of exclamation, error, information and question that is set.
    {0x300, "en", kIdOk, kMbOk | kMbIconExclamation | kMbTaskModal, wxID_OK},
    {0xe04, "en", kIdOk, kMbOk | kMbIconHand | kMbTaskModal, wxID_OK},
    {0xc04, "en", kIdOk, kMbOk | kMbIconAsterisk | kMbTaskModal, wxID_OK},
    {0x40a, "en", kIdYes, kMbYesNo | kMbIconQuestion | kMbTaskModal, wxID_YES},
    {0x8004, "en", kIdOk, kMbOk | kMbTopmost | kMbTaskModal, wxID_OK},
    // Every other answer, and a box that cannot be shown, is Cancel.
    {0x4, "en", kIdRetry, kMbOk | kMbTaskModal, wxID_CANCEL},
    {0x4, "en", 0, kMbOk | kMbTaskModal, wxID_CANCEL},
};

TEST_F(MessageDialogTest, StyleBitsBecomeMessageBoxFlagsAndAnswersButtonIds) {
    for (const BoxCase& c : kBoxes) {
        ResetMessageBoxesForTests();
        UseLanguage(c.language);
        QueueMessageBoxAnswer(c.answer);
        MessageDialog dialog(nullptr, "Remove the printer?", "Uninstall", c.style);
        EXPECT_EQ(dialog.ShowModal(), c.result) << std::hex << c.style << " " << c.language;
        const MessageBoxCall call{0, "Remove the printer?", "Uninstall", c.flags};
        EXPECT_EQ(GetMessageBoxCalls(), std::vector<MessageBoxCall>{call})
            << std::hex << c.style << " " << c.language;
    }
}

TEST_F(MessageDialogTest, WithAParentTheBoxIsModalToItsApplication) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main");
    auto* button = new wxButton(frame, wxID_ANY, "Remove");
    frame->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame));
    QueueMessageBoxAnswer(kIdOk);
    // The box belongs to the top-level window of the control that asks for it.
    MessageDialog(button, "Done.", "Uninstall", wxOK | wxICON_INFORMATION).ShowModal();
    const MessageBoxCall call{HandleOf(frame), "Done.", "Uninstall",
                              kMbOk | kMbIconAsterisk | kMbApplModal};
    EXPECT_EQ(GetMessageBoxCalls(), std::vector<MessageBoxCall>{call});
}

TEST_F(MessageDialogTest, WithoutAParentTheShownTopWindowOwnsTheBox) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main");
    wxTheApp->SetTopWindow(frame);
    frame->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame));
    QueueMessageBoxAnswer(kIdOk);
    MessageDialog(nullptr, "Done.", "Uninstall", wxOK).ShowModal();
    ASSERT_EQ(GetMessageBoxCalls().size(), 1u);
    EXPECT_EQ(GetMessageBoxCalls()[0].owner, HandleOf(frame));
    EXPECT_EQ(GetMessageBoxCalls()[0].flags, kMbOk | kMbApplModal);
}

TEST_F(MessageDialogTest, TextsReachTheBoxAsTheyWereGiven) {
    // Hebrew text in the machine's code page (UTF-8) arrives unchanged.
    UseLanguage("he");
    QueueMessageBoxAnswer(kIdOk);
    MessageDialog(nullptr, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD7\x90", wxOK).ShowModal();
    ASSERT_EQ(GetMessageBoxCalls().size(), 1u);
    EXPECT_EQ(GetMessageBoxCalls()[0].text, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");
    EXPECT_EQ(GetMessageBoxCalls()[0].caption, "\xD7\x90");
}

}  // namespace
