/*
 * Checks how a record of GUI element properties turns setting texts into positions, colours,
 * styles, images and captions, and what becomes of malformed texts. The fixture lays out a package
 * folder, gives the system button colours distinct values and resets the record, so an expected
 * value shows where it came from. The tests call setters, compare fields and getters, and take the
 * debug log as the second half of the outcome. Taking the log empties it, so a log check covers
 * only the calls since the previous one.
 */
#include "framework/templates/ElementProperties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/NlsFile.h"
#include "core/PathObject.h"
#include "core/SystemPath.h"
#include "core/testsupport/LogTestSupport.h"
#include "framework/base/WxBridge.h"
#include "platform/SystemColors.h"

namespace {

// The package: the working directory C:\Pkg\Install\Win, so its configuration folder is
// C:\Pkg\Install\Config and the image folder C:\Pkg\Install\Config\Image.
constexpr char kPropertiesWorkingDir[] = "C:\\Pkg\\Install\\Win";
constexpr char kPropertiesImageDir[] = "C:\\Pkg\\Install\\Config\\Image";

class ElementPropertiesTest : public logtest::LogTest {
  protected:
    // The order matters: the configuration folder follows from the working directory and Reset
    // hands out the system colours, so both are in place before the record is reset.
    void SetUp() override {
        LogTest::SetUp();
        SystemPath::SetWorkingDir(kPropertiesWorkingDir);
        ASSERT_TRUE(MakeDirs(kPropertiesImageDir));
        // Each button element gets a colour of its own, told apart by its blue.
        ASSERT_TRUE(platform::SetSysColors(
            {platform::kColorHighlight, platform::kColorBtnFace, platform::kColorBtnShadow,
             platform::kColorBtnHighlight, platform::kColor3dDkShadow},
            {platform::Rgb(1, 1, 13), platform::Rgb(1, 1, 15), platform::Rgb(1, 1, 16),
             platform::Rgb(1, 1, 20), platform::Rgb(1, 1, 21)}));
        properties_.Reset(false);
    }

    // Loads English from the configuration folder's nls folder.
    static void LoadPropertyLanguage() {
        PathObject folder;
        folder.SetDir("C:\\Pkg\\Install\\Config\\nls");
        // The test has to write en.nls into the folder first. A failed ASSERT leaves only this
        // helper, not the test that called it.
        ASSERT_TRUE(NlsFile::InitializeFromFiles(folder, "en"));
    }

    // The debug-log lines written since the last call.
    static std::vector<std::string> PropertyLog() { return TakeLog(); }

    ElementProperties properties_;
};

// Gives a colour as decimal "r,g,b", so a failed comparison is readable. An invalid colour is told
// apart from black, which is "0,0,0".
std::string RgbOf(const wxColour& colour) {
    if (!colour.IsOk()) {
        return "unset";
    }
    return std::to_string(colour.Red()) + "," + std::to_string(colour.Green()) + "," +
           std::to_string(colour.Blue());
}

// A short position is refused, logged and leaves the old one; a short size silently becomes
// wxDefaultSize.
TEST_F(ElementPropertiesTest, APositionNeedsTwoFieldsASizeFallsBack) {
    EXPECT_TRUE(properties_.SetPosition("10,20"));
    EXPECT_EQ(properties_.position, wxPoint(10, 20));
    EXPECT_TRUE(PropertyLog().empty());
    EXPECT_FALSE(properties_.SetPosition("10"));
    EXPECT_EQ(properties_.position, wxPoint(10, 20));
    EXPECT_EQ(PropertyLog(),
              std::vector<std::string>{
                  "Parsing GUI elements: Position property is not defined correctly."});
    // Blanks around a number are skipped, reading stops at the first character that is no digit,
    // and a third field is ignored: " 7px" gives 7.
    EXPECT_TRUE(properties_.SetPosition(" -5 , 7px, 9"));
    EXPECT_EQ(properties_.position, wxPoint(-5, 7));

    // With two fields, text without a number counts as 0 and a number too large for an int is held
    // at 2147483647. With fewer, the whole size falls back, so "300" does not give a width of 300.
    const struct {
        const char* text;
        wxSize size;
    } sizes[] = {
        {"300,200,7", wxSize(300, 200)},
        {"300", wxDefaultSize},
        {"", wxDefaultSize},
        {"abc,12", wxSize(0, 12)},
        {"99999999999,1", wxSize(2147483647, 1)},
    };
    for (const auto& c : sizes) {
        properties_.SetSize(c.text);
        EXPECT_EQ(properties_.size, c.size) << c.text;
    }
    EXPECT_TRUE(PropertyLog().empty());
}

TEST_F(ElementPropertiesTest, ButtonTextPositionAndFocusRectKeepTheirValueWhenMalformed) {
    // Good values come first, so that the short texts below have something to spoil. The point
    // needs two fields, the rectangle four.
    properties_.SetButtonTextPosition("4,5");
    properties_.SetButtonFocusRect("1,2,3,4");
    EXPECT_TRUE(PropertyLog().empty());
    properties_.SetButtonTextPosition("4");
    properties_.SetButtonFocusRect("1,2,3");
    EXPECT_EQ(properties_.buttonTextPosition, wxPoint(4, 5));
    EXPECT_EQ(properties_.buttonFocusRect, wxRect(1, 2, 3, 4));
    EXPECT_EQ(PropertyLog(),
              (std::vector<std::string>{
                  "Parsing GUI elements: Button Text Position property is not defined correctly.",
                  "Parsing GUI elements: Button Focus Rect property is not defined correctly."}));
}

struct ColourCase {
    int colour;
    const char* text;
    const char* rgb;
};

// With three fields each number keeps its low eight bits: 300 becomes 300 - 256 = 44, -1 becomes
// 255 and 256 becomes 0. With fewer, the background falls back to black, the text to white and the
// button parts to system colours.
const ColourCase kColourCases[] = {
    {ElementProperties::kBackgroundColour, "255,0,0", "255,0,0"},
    {ElementProperties::kBackgroundColour, "300,0,0", "44,0,0"},
    {ElementProperties::kBackgroundColour, "-1, 256, 12", "255,0,12"},
    {ElementProperties::kBackgroundColour, "red", "0,0,0"},
    {ElementProperties::kTextColour, "1,2", "255,255,255"},
    {ElementProperties::kButtonFaceColour, "", "1,1,15"},
    // The focus colour falls back to the highlight, not to its reset value.
    {ElementProperties::kButtonFocusColour, "7", "1,1,13"},
    {ElementProperties::kButtonShadowColour, "x", "1,1,16"},
    {ElementProperties::kButtonOutlineColour, "1,2", "1,1,20"},
    {ElementProperties::kButtonOutlineColour, "1,2,3", "1,2,3"},
};

TEST_F(ElementPropertiesTest, AColourNeedsThreeFieldsOrFallsBack) {
    for (const ColourCase& c : kColourCases) {
        // Starts each row from the defaults, so a colour set by the row before cannot pass for a
        // fallback.
        properties_.Reset(false);
        properties_.SetColour(c.colour, c.text);
        // The getters stand in the order of the colour constants, because the constant is the
        // index below. A constant added or moved needs the same change here.
        const wxColour colours[] = {
            properties_.GetBackgroundColour(),   properties_.GetTextColour(),
            properties_.GetButtonFaceColour(),   properties_.GetButtonFocusColour(),
            properties_.GetButtonShadowColour(), properties_.GetButtonOutlineColour(),
        };
        EXPECT_EQ(RgbOf(colours[c.colour]), c.rgb) << c.text;
    }
    EXPECT_TRUE(PropertyLog().empty());
}

TEST_F(ElementPropertiesTest, ResetGivesTheButtonsTheSystemColours) {
    // A record of its own, because the fixture's was already reset in SetUp and no longer shows
    // the unset state.
    ElementProperties fresh;
    EXPECT_EQ(RgbOf(fresh.GetBackgroundColour()), "unset");
    fresh.Reset(false);
    EXPECT_EQ(RgbOf(fresh.GetBackgroundColour()), "0,0,0");
    EXPECT_EQ(RgbOf(fresh.GetTextColour()), "255,255,255");
    EXPECT_EQ(RgbOf(fresh.GetButtonFaceColour()), "1,1,15");
    EXPECT_EQ(RgbOf(fresh.GetButtonFocusColour()), "1,1,21");
    EXPECT_EQ(RgbOf(fresh.GetButtonShadowColour()), "1,1,16");
    EXPECT_EQ(RgbOf(fresh.GetButtonOutlineColour()), "1,1,20");
    // BUTTONCOLORALL: each of the four with the same text.
    for (int colour = ElementProperties::kButtonFaceColour;
         colour <= ElementProperties::kButtonOutlineColour; ++colour) {
        fresh.SetColour(colour, "1,2");
    }
    // Only the focus colour is checked, because its fallback, 13, differs from its reset value,
    // 21. For the other three both are the same colour.
    EXPECT_EQ(RgbOf(fresh.GetButtonFocusColour()), "1,1,13");
}

struct PropertyStyleCase {
    const char* text;
    uint32_t style;
};

// Words are joined by |, matched ignoring case and the blanks around them, and or-ed: TE_MULTILINE
// gives 0x20, te_readonly adds 0x10, together 0x30. An unknown word adds nothing and is not
// logged.
const PropertyStyleCase kStyleCases[] = {
    {"te_multiline | te_readonly", 0x30},
    {"TE_MULTILINE|NOSUCH", 0x20},
    {"NOSUCH", 0},
    // Windows' own style names are not names of the templates.
    {"WS_CHILD|WS_VISIBLE", 0},
    {"SP_NOBORDER|TR_SINGLE", 0},
    {"DEFAULT_FRAME_STYLE", 0x20400E40},
    {"XP2K_WS_EX_LAYOUTRTL|9X_WS_EX_LAYOUTRTL", 0x400000},
    // A language text is resolved first.
    {"%ListStyle%|LC_HRULES", 0x22},
};

TEST_F(ElementPropertiesTest, AStyleIsTheOrOfTheWordsTheTableKnows) {
    ASSERT_TRUE(
        WriteFile("C:\\Pkg\\Install\\Config\\nls\\en.nls", "[Global]\r\nListStyle=lc_report\r\n"));
    LoadPropertyLanguage();
    for (const PropertyStyleCase& c : kStyleCases) {
        // No row expects this value, so the rows expecting 0 prove that SetStyle overwrites the
        // field instead of leaving it or adding to it.
        properties_.style = 12345;
        properties_.SetStyle(c.text);
        EXPECT_EQ(properties_.style, c.style) << c.text;
        properties_.SetExStyle(c.text);
        EXPECT_EQ(properties_.exStyle, c.style) << c.text;
    }
    EXPECT_TRUE(PropertyLog().empty());
}

// Unlike a style, a mode is not split at | and its leading blanks are not trimmed, though case is
// still ignored.
TEST_F(ElementPropertiesTest, AModeIsOneWholeWord) {
    EXPECT_TRUE(properties_.SetMode("split_vertical"));
    EXPECT_EQ(properties_.mode, 2);
    // Brings the mode back from 2 to -1, so the last check shows that the refused texts did not
    // touch it.
    properties_.Reset(false);
    EXPECT_FALSE(properties_.SetMode("SPLIT_VERTICAL|SP_3D"));
    EXPECT_FALSE(properties_.SetMode(" SPLIT_HORIZONTAL"));
    EXPECT_EQ(properties_.mode, -1);
}

// The sash grows with dpi / 96: 200 at 120 dpi is 200 * 1.25 = 250, at 72 dpi 200 * 0.75 = 150. At
// 100 dpi, close to 96, it stays 200. 2000000000 * 1.25 exceeds an int and is held at 2147483647.
TEST_F(ElementPropertiesTest, ASashIsScaledOutsideTheDeadBandOnly) {
    const struct {
        uint32_t dpi;
        const char* text;
        int sash;
    } cases[] = {
        {120, "200", 250}, {96, "200", 200}, {100, "200", 200},
        {72, "200", 150},  {120, "x", 0},    {120, "2000000000", 2147483647},
    };
    for (const auto& c : cases) {
        ChangeProfile([&](platform::MachineProfile& profile) { profile.dpi = c.dpi; });
        properties_.SetSash(c.text);
        EXPECT_EQ(properties_.sash, c.sash) << c.dpi << " " << c.text;
    }
    // MAXSIZE is never scaled.
    properties_.SetMaxSize("200");
    // The last row left the profile at 120 dpi, so a scaled value would show up as 250.
    EXPECT_EQ(properties_.maxSize, 200);
}

TEST_F(ElementPropertiesTest, AnImageIsAFileOfTheImageFolderWithAKnownExtension) {
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Install\\Config\\Image\\LOGO", "bmp"));
    // This file exists, so its refusal below can only come from the format.
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Install\\Config\\Image\\logo.gif", "gif"));
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Install\\Config\\Image\\sub\\Back.JPG", "jpg"));

    // No extension: the format test takes it as BMP; the name is found ignoring case.
    EXPECT_TRUE(properties_.SetImage("logo"));
    // The path is the folder plus the name as it was asked for, not as it is spelled on disk.
    EXPECT_EQ(properties_.GetImagePath(), std::string(kPropertiesImageDir) + "\\logo");
    EXPECT_EQ(properties_.GetImage(), ToWxPath(properties_.GetImagePath()));
    EXPECT_TRUE(properties_.SetImage("sub\\back.jpg"));
    EXPECT_TRUE(PropertyLog().empty());

    // An unsupported format leaves the previous image in place.
    EXPECT_FALSE(properties_.SetImage("logo.gif"));
    EXPECT_EQ(properties_.GetImagePath(), std::string(kPropertiesImageDir) + "\\sub\\back.jpg");
    EXPECT_EQ(PropertyLog(),
              std::vector<std::string>{
                  "Parsing GUI elements: Image format not supported: GIF(Filename: logo.gif)"});

    // A missing file clears the path instead. Both patterns would match LOGO if wildcards were
    // expanded, but they are taken as plain names.
    for (const char* missing : {"x.bmp", "lo*o", "l?go"}) {
        EXPECT_FALSE(properties_.SetImage(missing)) << missing;
        EXPECT_TRUE(properties_.GetImagePath().empty()) << missing;
        EXPECT_TRUE(properties_.GetImage().empty()) << missing;
        EXPECT_EQ(PropertyLog(),
                  std::vector<std::string>{"Parsing GUI elements: Image file not found: " +
                                           std::string(kPropertiesImageDir) + "\\" + missing});
    }
}

TEST_F(ElementPropertiesTest, AButtonImageLogsAndGoesOn) {
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Install\\Config\\Image\\up.png", "png"));
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Install\\Config\\Image\\logo.bmp", "bmp"));
    ASSERT_TRUE(properties_.SetImage("logo.bmp"));

    // An unsupported format is logged, yet the path is stored all the same, where SetImage would
    // keep the old one.
    properties_.SetButtonImage(ElementProperties::kUpImage, "up.png");
    EXPECT_EQ(properties_.buttonImages[ElementProperties::kUpImage],
              std::string(kPropertiesImageDir) + "\\up.png");
    EXPECT_EQ(PropertyLog(),
              std::vector<std::string>{
                  "Parsing GUI elements: Image format not supported: PNG(Filename: up.png)"});

    // A missing file leaves the stored path alone, where SetImage would clear its own. The main
    // image set above must survive as well.
    properties_.SetButtonImage(ElementProperties::kUpImage, "gone.bmp");
    EXPECT_EQ(properties_.buttonImages[ElementProperties::kUpImage],
              std::string(kPropertiesImageDir) + "\\up.png");
    EXPECT_EQ(properties_.GetImagePath(), std::string(kPropertiesImageDir) + "\\logo.bmp");
    EXPECT_EQ(PropertyLog(),
              std::vector<std::string>{"Parsing GUI elements: Image file not found: " +
                                       std::string(kPropertiesImageDir) + "\\gone.bmp"});
}

TEST_F(ElementPropertiesTest, ATextFileReplacesTheCaption) {
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Install\\Config\\terms.txt", "Terms\r\nof use"));
    // The same name in both folders, with different contents, shows that the configuration folder
    // is searched before its parent. readme.txt is only in the parent and is still found.
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Install\\terms.txt", "package"));
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Install\\readme.txt", "read me"));

    properties_.SetText(ElementProperties::kCaption, "old");
    EXPECT_TRUE(properties_.SetTextFile("terms.txt"));
    // CR LF becomes LF, and the last line gets a line feed too, although the file ends without
    // one.
    EXPECT_EQ(properties_.GetCaption(), "Terms\nof use\n");
    EXPECT_TRUE(properties_.SetTextFile("README.TXT"));
    EXPECT_EQ(properties_.GetCaption(), "read me\n");
    EXPECT_TRUE(properties_.SetTextFile("C:\\Pkg\\Install\\Config\\terms.txt"));
    EXPECT_TRUE(PropertyLog().empty());

    properties_.SetText(ElementProperties::kCaption, "kept");
    EXPECT_FALSE(properties_.SetTextFile("missing.txt"));
    EXPECT_EQ(properties_.GetCaption(), "kept");
    EXPECT_EQ(PropertyLog(),
              std::vector<std::string>{"Parsing GUI elements: Text file not found:missing.txt"});
    // A path with a folder is used as written: not found there, the caption is gone.
    EXPECT_FALSE(properties_.SetTextFile("C:\\Elsewhere\\terms.txt"));
    EXPECT_EQ(properties_.GetCaption(), "");
    EXPECT_EQ(PropertyLog(),
              std::vector<std::string>{
                  "Parsing GUI elements: Text file not found:C:\\Elsewhere\\terms.txt"});
}

TEST_F(ElementPropertiesTest, TextsLoseTheirLeadingBlanksAndAreResolvedAgain) {
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Install\\Config\\nls\\en.nls",
                          "[Global]\r\nGreeting=Hello\r\nFilter=*.txt\r\n"));
    LoadPropertyLanguage();
    // Only the leading blanks go; the one after "there" stays.
    properties_.SetText(ElementProperties::kTitle, "  %Greeting% there ");
    EXPECT_EQ(properties_.GetTitle(), "Hello there ");
    properties_.SetText(ElementProperties::kCaptionDisabled, "off");
    EXPECT_EQ(properties_.GetCaptionDisabled(), "off");
    properties_.SetWildcard("%Filter%");
    EXPECT_EQ(properties_.GetWildcard(), "*.txt");
}

// Every value of the record, the kept ones first, one per line.
std::string DumpProperties(const ElementProperties& p) {
    // The reset test cannot compare a value missing from this dump, so a new property belongs here
    // as well.
    std::string dump = "kept: " + p.GetImageDir() + "|" + p.GetImageException() + "|" +
                       p.GetWildcard() + "|" + p.GetCaptionDisabled() + "|" +
                       std::to_string(p.listSize) + "|" + p.fileName + "|" + p.function + "|" +
                       p.GetFunctionParms() + "\n";
    // Reset clears these, despite their place next to the kept values: the reset test gives them
    // to only one of its two records, and the dumps must still agree.
    for (const CStdStr& image : p.buttonImages) {
        dump += "button image " + image + "\n";
    }
    const wxRect& rect = p.buttonFocusRect;
    dump += "numbers " + std::to_string(p.buttonTextPosition.x) + "," +
            std::to_string(p.buttonTextPosition.y) + " " + std::to_string(rect.x) + "," +
            std::to_string(rect.y) + "," + std::to_string(rect.width) + "," +
            std::to_string(rect.height) + " " + std::to_string(p.position.x) + "," +
            std::to_string(p.position.y) + " " + std::to_string(p.size.x) + "," +
            std::to_string(p.size.y) + " " + std::to_string(p.style) + " " +
            std::to_string(p.exStyle) + " " + std::to_string(p.sash) + " " +
            std::to_string(p.mode) + " " + std::to_string(p.maxSize) + "\n";
    dump += "texts " + p.GetTitle() + "|" + p.GetCaption() + "|" + p.GetCaptionSelected() + "|" +
            p.GetCaptionClicked() + "|" + p.GetCaptionSelectedClicked() + "|" + p.GetMask() + "|" +
            p.GetImagePath() + "\n";
    dump += "colours " + RgbOf(p.GetBackgroundColour()) + " " + RgbOf(p.GetTextColour()) + " " +
            RgbOf(p.GetButtonFaceColour()) + " " + RgbOf(p.GetButtonFocusColour()) + " " +
            RgbOf(p.GetButtonShadowColour()) + " " + RgbOf(p.GetButtonOutlineColour()) + "\n";
    // One letter for a flag that is set, a dash for one that is not: all four set give "hmfs",
    // none "----".
    dump += std::string("flags ") + (p.forceHtml ? "h" : "-") + (p.mouseOverFocus ? "m" : "-") +
            (p.focusDotOnly ? "f" : "-") + (p.skipHighlight ? "s" : "-");
    return dump;
}

// The values that sibling controls share, as the first of them gives them.
void GiveSharedValues(ElementProperties& properties) {
    // Only values that Reset keeps belong here. The fresh record gets them after its reset, so a
    // value that Reset clears would make the two dumps differ.
    properties.SetImageDir("Flags");
    properties.SetImageException("en");
    properties.SetWildcard("*.bmp");
    properties.SetText(ElementProperties::kCaptionDisabled, "greyed");
    properties.listSize = 5;
    properties.fileName = "list.dll";
    properties.function = "List";
    properties.functionParms = "a|b";
}

TEST_F(ElementPropertiesTest, ResetKeepsTheValuesSiblingsShare) {
    // The image setters look in this folder even after SetImageDir("Flags").
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Install\\Config\\Image\\pic.bmp", "bmp"));
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Install\\Config\\terms.txt", "terms"));

    // The first of two sibling lists gives every value, the second none.
    GiveSharedValues(properties_);
    for (int image = 0; image < ElementProperties::kButtonImageCount; ++image) {
        properties_.SetButtonImage(image, "pic.bmp");
    }
    properties_.SetButtonTextPosition("1,2");
    properties_.SetButtonFocusRect("1,2,3,4");
    ASSERT_TRUE(properties_.SetPosition("5,6"));
    properties_.SetSize("7,8");
    properties_.SetStyle("LC_REPORT");
    properties_.SetExStyle("XP2K_WS_EX_RTLREADING");
    properties_.SetSash("120");
    properties_.SetMode("SPLIT_VERTICAL");
    properties_.SetMaxSize("9");
    // Stops before kCaptionDisabled, which Reset keeps: overwriting "greyed" here would make the
    // dumps differ.
    for (int text = ElementProperties::kTitle; text < ElementProperties::kCaptionDisabled; ++text) {
        properties_.SetText(text, "text " + std::to_string(text));
    }
    ASSERT_TRUE(properties_.SetTextFile("terms.txt"));
    ASSERT_TRUE(properties_.SetImage("pic.bmp"));
    properties_.SetMask("###");
    for (int colour = 0; colour < ElementProperties::kColourCount; ++colour) {
        properties_.SetColour(colour, "9,9,9");
    }
    properties_.forceHtml = true;
    properties_.mouseOverFocus = true;
    properties_.focusDotOnly = true;
    properties_.skipHighlight = true;
    // An empty log shows that the positions, the rectangle, the images and the text file were
    // accepted, so the reset below has real values to clear.
    EXPECT_TRUE(PropertyLog().empty());

    // The second list reads the first one's image folder, and every other value is that of a
    // record just reset.
    properties_.Reset(false);
    EXPECT_EQ(properties_.GetImageDir(), "Flags");
    ElementProperties fresh;
    fresh.Reset(false);
    GiveSharedValues(fresh);
    EXPECT_EQ(DumpProperties(properties_), DumpProperties(fresh));

    // With true the style starts as the default frame style.
    properties_.Reset(true);
    EXPECT_EQ(properties_.style, ElementProperties::kDefaultFrameStyle);
}

}  // namespace
