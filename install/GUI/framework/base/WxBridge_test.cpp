/*
 * Checks each conversion against fixed pairs of values, and the handles against a real frame with
 * a button in it. The machine's code page and its folder decide the results, so the tests set the
 * profile or write a file first and convert afterwards.
 */
#include "framework/base/WxBridge.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>

#include "framework/base/testsupport/GuiTest.h"

namespace {

using WxBridgeTest = guitest::GuiTest;

struct TextCase {
    uint32_t codePage;
    const char* ansi;
    const wchar_t* wide;
};

// Each row is read in both directions. In code page 1252 the bytes FC, DF and 80 are ü, ß and the
// euro sign U+20AC. The literal is split before "e" because a hex escape would take that letter as
// one more digit.
const TextCase kTexts[] = {
    {65001, "", L""},
    {65001, "Grüße", L"Grüße"},
    {65001, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", L"\x05E9\x05DC\x05D5\x05DD"},
    {1252,
     "Gr\xFC\xDF"
     "e \x80",
     L"Grüße \x20AC"},
};

TEST_F(WxBridgeTest, TextsCrossInTheMachinesCodePage) {
    for (const TextCase& c : kTexts) {
        // The profile must name the row's code page before either conversion runs.
        ChangeProfile([&](platform::MachineProfile& profile) { profile.codePage = c.codePage; });
        EXPECT_EQ(ToWxString(c.ansi), wxString(c.wide)) << c.ansi;
        EXPECT_EQ(FromWxString(c.wide), c.ansi) << c.ansi;
    }
}

TEST_F(WxBridgeTest, BytesTheCodePageDoesNotHoldBecomeReplacementCharacters) {
    // The byte FF occurs nowhere in UTF-8, so it alone is replaced and its neighbours stay.
    EXPECT_EQ(ToWxString("a\xFF"
                         "b"),
              wxString(L"a\xFFFD"
                       L"b"));
    ChangeProfile([](platform::MachineProfile& profile) { profile.codePage = 1252; });
    // U+05E9 is a Hebrew letter, which code page 1252 has no byte for.
    EXPECT_EQ(FromWxString(L"\x05E9"), "?");
}

TEST_F(WxBridgeTest, PathsResolveInTheMachineFolder) {
    ASSERT_TRUE(WriteFile("C:\\Config\\Image\\Logo.bmp", "BM"));
    // The path is asked for in another case than the file was written in; the result has the
    // spelling on the disk.
    EXPECT_EQ(ToWxPath("c:\\config\\image\\LOGO.BMP"),
              wxString::FromUTF8((Root() / "drive_c/Config/Image/Logo.bmp").string()));
}

TEST_F(WxBridgeTest, AHostPathTheToolkitGivesBecomesTheMachinesWindowsPath) {
    ASSERT_TRUE(WriteFile("C:\\Docs\\a.txt", "x"));
    EXPECT_EQ(FromWxPath(wxString::FromUTF8((Root() / "drive_c/Docs/a.txt").string())),
              "C:\\Docs\\a.txt");
    // This path lies outside the machine folder, so it gets no drive letter and only its slashes
    // change.
    EXPECT_EQ(FromWxPath("/tmp/pkg/x.inf"), "\\tmp\\pkg\\x.inf");
    EXPECT_EQ(FromWxPath(""), "");
}

TEST_F(WxBridgeTest, AWindowIsFoundByItsHandleOnlyWhileItExists) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main");
    auto* button = new wxButton(frame, wxID_ANY, "Next");
    EXPECT_EQ(HandleOf(nullptr), 0u);
    EXPECT_EQ(WindowOfHandle(0), nullptr);
    EXPECT_EQ(WindowOfHandle(HandleOf(frame)), frame);
    // The handle is taken while the button lives, because its pointer may not be used after the
    // delete.
    const platform::WindowHandle handle = HandleOf(button);
    EXPECT_EQ(WindowOfHandle(handle), button);
    // Deleting the button takes it out of the frame's children, so the search no longer meets it.
    delete button;
    EXPECT_EQ(WindowOfHandle(handle), nullptr);
}

}  // namespace
