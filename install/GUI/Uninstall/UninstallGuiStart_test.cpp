// The GUI start of the Uninstall program: the GUI script, the templates and the main window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <map>
#include <string>
#include <vector>

#include "Uninstall/UninstallApp.h"
#include "Uninstall/testsupport/UninstallTest.h"
#include "core/NlsFile.h"
#include "core/RebootFlag.h"
#include "framework/base/WxBridge.h"
#include "framework/controls/TreeControl.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/ScriptControl.h"
#include "platform/MessageBox.h"
#include "platform/Reboot.h"

namespace {

using namespace uninstalltest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// The start's notice has one OK button, an information sign and is task modal. The four tests that
// expect a failed start with a box compare against these flags through kBuildTemplateBox.
constexpr uint32_t kGuiStartNoticeFlags =
    platform::kMbOk | platform::kMbIconAsterisk | platform::kMbTaskModal;
// The tests compare the complete list of recorded calls with this one entry, so a second box fails
// them just as a changed text does.
const platform::MessageBoxCall kBuildTemplateBox{0, "The windows cannot be shown.", "Uninstall",
                                                 kGuiStartNoticeFlags};

// The script functions of the fixture's scripts, standing for those of the program's library:
// ChangeWindow(window, place), ExitApp(), AddComponent(tree, path, text).
int ChangeWindowFunction(std::vector<CStdStr>& args, std::map<CStdStr, CStdStr>&) {
    // The count is checked before args is indexed; a wrong count gives a non-zero result and
    // leaves the windows alone.
    if (args.size() != 2) {
        return 87;
    }
    // args[0] is the ID of a window template such as "Components", and args[1] a place such as
    // "mainSplitter.left". The change is made on the current top window.
    ScriptControl::ChangeWindow(wxGetApp().GetTopWindow(), args[0], args[1], false);
    return 0;
}

int ExitAppFunction(std::vector<CStdStr>& args, std::map<CStdStr, CStdStr>&) {
    // An argument makes the first operand false, so ExitApp is not called then and the result is
    // 1. Success gives 0, as in the two other functions.
    return args.empty() && wxGetApp().ExitApp(false) ? 0 : 1;
}

int AddComponentFunction(std::vector<CStdStr>& args, std::map<CStdStr, CStdStr>&) {
    if (args.size() != 3) {
        return 87;
    }
    // dynamic_cast of a null pointer gives null, so an unknown name and a control that is not a
    // TreeControl both end in the result 1 without a call on the tree.
    auto* tree = dynamic_cast<TreeControl*>(WindowRegistry::FindWindow(args[0]));
    return tree != nullptr && tree->AddItem(args[1], args[2], "", true, false, false).IsOk() ? 0
                                                                                             : 1;
}

// Passed to Start as a callback. The names entered here must be those that the scripts below call,
// or their lines in Main.Init find no function.
bool RegisterFixtureFunctions(ScriptFunctionMap& functions) {
    functions.insert({"ChangeWindow", ChangeWindowFunction});
    functions.insert({"ExitApp", ExitAppFunction});
    functions.insert({"AddComponent", AddComponentFunction});
    return true;
}

// The fixture package's templates: the main window with its splitter, the component tree's page
// and a page of 20 controls.
std::string FixtureTemplates(const std::string& mainTitle = "%Uninstall.Title%") {
    // Five rows of a label, an edit box, a check box and a button.
    std::string page;
    for (int i = 1; i <= 5; ++i) {
        const std::string n = std::to_string(i);
        // Rows are 44 apart: the first is at 20 and the fifth at 20 + 4 * 44 = 196. The tallest
        // control is 24 high, so the last row ends at 220, inside the page's height of 290.
        const std::string y = std::to_string(20 + (i - 1) * 44);
        // The columns start at 10, 115, 275 and 400. The button is 80 wide and so ends at 480,
        // exactly the page's width; a wider control needs a wider page too.
        page += "<StaticText ID=\"Label" + n + "\"><POSITION>10," + y +
                "</POSITION><SIZE>100,20</SIZE><CAPTION>%Uninstall.Printer% " + n +
                "</CAPTION></StaticText>";
        // This caption is plain text without a reference, so it stays "Printer 1" to "Printer 5"
        // in each language, unlike the label beside it.
        page += "<EditBox ID=\"Name" + n + "\"><POSITION>115," + y +
                "</POSITION><SIZE>150,22</SIZE><CAPTION>Printer " + n + "</CAPTION></EditBox>";
        page += "<CheckBox ID=\"Keep" + n + "\"><POSITION>275," + y +
                "</POSITION><SIZE>120,22</SIZE><CAPTION>%Uninstall.Keep%</CAPTION></CheckBox>";
        page += "<Button ID=\"Remove" + n + "\"><POSITION>400," + y +
                "</POSITION><SIZE>80,24</SIZE><CAPTION>%Uninstall.Remove%</CAPTION></Button>";
    }
    return "<GUI>"
           "<Window ID=\"MAIN\"><PROPERTIES><TITLE>" +
           mainTitle +
           "</TITLE><SIZE>700,300</SIZE></PROPERTIES>"
           "<Splitter ID=\"mainSplitter\"><POSITION>0,0</POSITION><SIZE>700,300</SIZE>"
           "<MODE>SPLIT_VERTICAL</MODE><SASH>200</SASH></Splitter></Window>"
           "<Window ID=\"Components\"><PROPERTIES><SIZE>190,290</SIZE><BGCOLOR>255,255,255"
           "</BGCOLOR><FGCOLOR>0,0,0</FGCOLOR></PROPERTIES>"
           "<Tree ID=\"ComponentTree\" ROOTNAME=\"Components\"><POSITION>0,0</POSITION>"
           "<SIZE>190,290</SIZE></Tree></Window>"
           "<Window ID=\"Printers\"><PROPERTIES><SIZE>480,290</SIZE><BGCOLOR>255,255,255"
           "</BGCOLOR><FGCOLOR>0,0,0</FGCOLOR></PROPERTIES>" +
           page + "</Window></GUI>";
}

// The fixture's script: Main.Init puts the pages into the splitter and fills the tree.
constexpr char kFixtureScript[] =
    "[Version]\n"
    "ScriptVersion=10.6.0\n"
    "[Main.Init]\n"
    "ChangeWindow(\"Components\", \"mainSplitter.left\");\n"
    "ChangeWindow(\"Printers\", \"mainSplitter.right\");\n"
    "AddComponent(\"ComponentTree\", \"Drivers\", \"%Uninstall.Drivers%\");\n"
    "AddComponent(\"ComponentTree\", \"Drivers.Laser\", \"%Uninstall.Laser%\");\n"
    "AddComponent(\"ComponentTree\", \"Utility\", \"%Uninstall.Utility%\");\n";

// The fixture's texts in the language (en, de or he), with the start-up's English texts.
std::string LanguageTexts(const std::string& language) {
    // The texts below are filled in by position, so a member added or moved here needs the same
    // change in all three lists.
    struct Texts {
        const char* title;
        const char* printer;
        const char* keep;
        const char* remove;
        const char* drivers;
        const char* laser;
        const char* utility;
    };
    // Any language other than "de" and "he" gets the English texts, so a new parameter value
    // without its own branch still runs, but in English.
    const Texts texts =
        language == "de" ? Texts{"Beispieldrucker entfernen",
                                 "Drucker",
                                 "Behalten",
                                 "Entfernen",
                                 "Druckertreiber",
                                 "Beispiel-Laser",
                                 "Hilfsprogramme"}
        : language == "he"
            ? Texts{"הסרת מדפסת לדוגמה", "מדפסת",        "שמור",         "הסר",
                    "מנהלי מדפסות",      "לייזר לדוגמה", "תוכניות שירות"}
            : Texts{
                  "Remove Example Printer", "Printer",         "Keep", "Remove", "Printer drivers",
                  "Example Laser",          "Utility programs"};
    // No section header is written before these keys, so they belong to the last section of
    // kMessages. That has to be the section which the templates read as "%Uninstall.Title%" and
    // the like.
    return std::string(kMessages) + "Title=" + texts.title + "\nPrinter=" + texts.printer +
           "\nKeep=" + texts.keep + "\nRemove=" + texts.remove + "\nDrivers=" + texts.drivers +
           "\nLaser=" + texts.laser + "\nUtility=" + texts.utility + "\n";
}

class UninstallGuiStartTest : public UninstallTest {
  protected:
    // Makes the application with the fixture's script functions, as the program makes it.
    bool StartWithFunctions(const std::vector<std::string>& arguments) {
        // The files have to be written before this call, because the start reads them.
        return Start(arguments, {RegisterFixtureFunctions});
    }

    // The ASSERT macros return from the function they stand in, which therefore has to be void. A
    // failed write ends this helper but not the test that called it.
    static void WriteFixture(const std::string& base, const std::string& templates,
                             const std::string& script) {
        // Templates and script share the base name and differ in the ending, .xml and .cgf. Tests
        // that need one of the two write it themselves.
        ASSERT_TRUE(WriteFile(std::string(kConfig) + "\\" + base + ".xml", templates));
        ASSERT_TRUE(WriteFile(std::string(kConfig) + "\\" + base + ".cgf", script));
    }
};

TEST_F(UninstallGuiStartTest, TheMainWindowShowsCentredWithItsTemplatedCaptionAndSize) {
    // The title is given as plain text because this test writes no language file that could supply
    // "%Uninstall.Title%".
    WriteFixture("uninstall", FixtureTemplates("Remove Example Printer"), kFixtureScript);
    ASSERT_TRUE(StartWithFunctions({}));
    EXPECT_EQ(App().GetExitStatus(), UninstallApp::kExitDone);
    FrameWindow* frame = App().GetMainWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(App().GetTopWindow(), frame);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(FromWxString(frame->GetTitle()), "Remove Example Printer");
    // The template's 700 by 300 is the client area; the frame itself is larger by its title bar
    // and borders.
    EXPECT_EQ(frame->GetClientSize(), wxSize(700, 300));
    // The place on the screen is read after this wait, since a window that has just been shown may
    // not have its final position yet.
    ASSERT_TRUE(guitest::WaitUntilReady(*frame));
    const wxRect screen = wxGetClientDisplayRect();
    const wxRect place = frame->GetScreenRect();
    // Halving whole numbers can move a centre by a pixel: a frame 701 wide at 289 gives 289 + 350
    // = 639, against 640 on a screen 1280 wide. The tolerance covers this.
    EXPECT_NEAR(place.x + place.width / 2, screen.x + screen.width / 2, 2);
    EXPECT_NEAR(place.y + place.height / 2, screen.y + screen.height / 2, 30);
    EXPECT_THAT(platform::GetMessageBoxCalls(), IsEmpty());
}

TEST_F(UninstallGuiStartTest, TheMainWindowCarriesTheProgramsIcon) {
    WriteFixture("uninstall", FixtureTemplates("Remove Example Printer"), kFixtureScript);
    ASSERT_TRUE(StartWithFunctions({}));
    FrameWindow* frame = App().GetMainWindow();
    ASSERT_NE(frame, nullptr);
    // The icon is asserted to be valid before its size is read, as an invalid one has no size to
    // compare.
    const wxIcon icon = frame->GetIcon();
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetSize(), wxSize(32, 32));
}

TEST_F(UninstallGuiStartTest, AnotherBaseNameReadsItsOwnScriptAndTemplates) {
    // Both pairs of files exist and differ in the title, so the caption tells which templates were
    // read.
    WriteFixture("uninstall", FixtureTemplates("Default"), kFixtureScript);
    WriteFixture("other", FixtureTemplates("Other"), kFixtureScript);
    ASSERT_TRUE(StartWithFunctions({"/R:other"}));
    ASSERT_NE(App().GetMainWindow(), nullptr);
    EXPECT_EQ(FromWxString(App().GetMainWindow()->GetTitle()), "Other");
    // The version is the leading number of "10.6.0". Both pairs hold the same script, so this
    // shows that a script was read, while the title shows the choice of the templates.
    EXPECT_EQ(ScriptControl::GetScriptVersion(), 10);
}

TEST_F(UninstallGuiStartTest, WithoutScriptAndTemplatesTheStartEndsWithTheBox) {
    // The answer is queued before the start because the box opens within it, with no user there to
    // press OK.
    platform::QueueMessageBoxAnswer(platform::kIdOk);
    EXPECT_FALSE(StartWithFunctions({}));
    EXPECT_EQ(App().GetExitStatus(), UninstallApp::kExitFailed);
    EXPECT_EQ(App().GetMainWindow(), nullptr);
    // Two lines in this order show that the missing script alone did not stop the start; it went
    // on to the templates and ended there.
    EXPECT_THAT(LinesStartingWith("UninstallApp::"),
                ElementsAre("UninstallApp::OnInit: ScriptControl::Initialize() failed.",
                            "UninstallApp::OnInit: buildTemplates() failed."));
    EXPECT_EQ(platform::GetMessageBoxCalls(),
              std::vector<platform::MessageBoxCall>{kBuildTemplateBox});
}

// Either file alone is enough to go on; templates without a main window are not.
TEST_F(UninstallGuiStartTest, TemplatesWithoutAMainWindowEndTheStartWithTheBox) {
    // This is well-formed and holds a window, but none with the ID "MAIN". The script is complete,
    // so the log must not name ScriptControl::Initialize().
    WriteFixture("uninstall", "<GUI><Window ID=\"Page\"><Button ID=\"B\"/></Window></GUI>",
                 kFixtureScript);
    platform::QueueMessageBoxAnswer(platform::kIdOk);
    EXPECT_FALSE(StartWithFunctions({}));
    EXPECT_EQ(App().GetExitStatus(), UninstallApp::kExitFailed);
    EXPECT_EQ(App().GetMainWindow(), nullptr);
    EXPECT_EQ(LinesStartingWith("UninstallApp::"),
              std::vector<std::string>{"UninstallApp::OnInit: the templates hold no main window."});
    EXPECT_EQ(platform::GetMessageBoxCalls(),
              std::vector<platform::MessageBoxCall>{kBuildTemplateBox});
}

// Half a template file holds the main window, but builds nothing: the start ends as without
// templates, with the line of the place where the file stops.
TEST_F(UninstallGuiStartTest, TemplatesCutShortEndTheStartWithTheBox) {
    const std::string templates = FixtureTemplates();
    WriteFixture("uninstall", templates.substr(0, templates.size() / 2), kFixtureScript);
    platform::QueueMessageBoxAnswer(platform::kIdOk);
    EXPECT_FALSE(StartWithFunctions({}));
    EXPECT_EQ(App().GetExitStatus(), UninstallApp::kExitFailed);
    EXPECT_EQ(App().GetMainWindow(), nullptr);
    // The column is left open because it depends on where half of the template text falls, which
    // moves with each change to the fixture.
    EXPECT_THAT(LinesStartingWith("XmlDocument::"),
                ElementsAre(StartsWith("XmlDocument::Load: " + std::string(kConfig) +
                                       "\\uninstall.xml: line 1, column ")));
    EXPECT_EQ(LinesStartingWith("UninstallApp::"),
              std::vector<std::string>{"UninstallApp::OnInit: the templates hold no main window."});
    EXPECT_EQ(platform::GetMessageBoxCalls(),
              std::vector<platform::MessageBoxCall>{kBuildTemplateBox});
}

TEST_F(UninstallGuiStartTest, AScriptWithoutTemplatesEndsTheStartWithTheBox) {
    ASSERT_TRUE(WriteFile(std::string(kConfig) + "\\uninstall.cgf", kFixtureScript));
    platform::QueueMessageBoxAnswer(platform::kIdOk);
    EXPECT_FALSE(StartWithFunctions({}));
    EXPECT_EQ(App().GetExitStatus(), UninstallApp::kExitFailed);
    // With the script present the start reports a missing main window, not the "buildTemplates()
    // failed." line that it logs when both files are absent.
    EXPECT_EQ(LinesStartingWith("UninstallApp::"),
              std::vector<std::string>{"UninstallApp::OnInit: the templates hold no main window."});
    EXPECT_EQ(platform::GetMessageBoxCalls(),
              std::vector<platform::MessageBoxCall>{kBuildTemplateBox});
}

TEST_F(UninstallGuiStartTest, WithoutTheScriptTheWindowIsStillMade) {
    ASSERT_TRUE(WriteFile(std::string(kConfig) + "\\uninstall.xml", FixtureTemplates("No script")));
    ASSERT_TRUE(StartWithFunctions({}));
    ASSERT_NE(App().GetMainWindow(), nullptr);
    EXPECT_TRUE(App().GetMainWindow()->IsShown());
    // The failed script is logged but shows no box, and the window still opens: a missing script
    // is not fatal to the start.
    EXPECT_EQ(
        LinesStartingWith("UninstallApp::"),
        std::vector<std::string>{"UninstallApp::OnInit: ScriptControl::Initialize() failed."});
    EXPECT_THAT(platform::GetMessageBoxCalls(), IsEmpty());
}

// A script that ends the application before its main window shows ends the program, as a close
// of that window does: the log's footer, and the restart the run asked for.
TEST_F(UninstallGuiStartTest, ExitAppInMainInitEndsTheProgramWithoutAWindow) {
    WriteFixture("uninstall", FixtureTemplates(),
                 "[Version]\nScriptVersion=10.6.0\n[Main.Init]\nExitApp();\n");
    // The flag is raised before the start because the program ends within it; the single shutdown
    // request checked at the end follows from it.
    RebootFlag::Raise();
    // Here false does not mean failure: there is no window left to run for, and the exit status is
    // still kExitDone.
    EXPECT_FALSE(StartWithFunctions({}));
    EXPECT_EQ(App().GetExitStatus(), UninstallApp::kExitDone);
    EXPECT_TRUE(App().IsFinished());
    // The frame may already have been made when Main.Init runs, so the test accepts a frame as
    // long as it is not shown.
    EXPECT_TRUE(App().GetMainWindow() == nullptr || !App().GetMainWindow()->IsShown());
    EXPECT_THAT(platform::GetMessageBoxCalls(), IsEmpty());
    // Exactly one footer is expected, so an end through the script must not write it a second
    // time.
    EXPECT_THAT(LinesStartingWith("* Finished Uninstallation GUI : "), testing::SizeIs(1));
    EXPECT_THAT(platform::GetShutdownRequests(), testing::SizeIs(1));
}

// What the user sees first, in a language read left to right, one with longer words, and one read
// right to left.
class UninstallMainWindowScreenTest : public UninstallGuiStartTest,
                                      public ::testing::WithParamInterface<const char*> {};

TEST_P(UninstallMainWindowScreenTest, TheMainWindowShowsTheSplitterTheTreeAndThePage) {
    const std::string language = GetParam();
    // The file's name is the language code that "/L:" names below, so both come from the same
    // parameter.
    ASSERT_TRUE(
        WriteFile(std::string(kConfig) + "\\NLS\\" + language + ".nls", LanguageTexts(language)));
    WriteFixture("uninstall", FixtureTemplates(), kFixtureScript);
    ASSERT_TRUE(StartWithFunctions({"/L:" + language}));
    FrameWindow* frame = App().GetMainWindow();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(guitest::WaitUntilReady(*frame));
    // The pages that Main.Init put into the splitter paint after the frame: they are drawn anew
    // and the screenshot waits for both.
    int painted = 0;
    for (const char* page : {"Components", "Printers"}) {
        wxWindow* window = WindowRegistry::FindWindow(page);
        ASSERT_NE(window, nullptr) << page;
        // Skip passes the event on to the page's own painting; without it the page would be
        // counted but could stay blank in the screenshot.
        window->Bind(wxEVT_PAINT, [&painted](wxPaintEvent& event) {
            ++painted;
            event.Skip();
            // A paint does not wake the idle handling, where the wait looks again.
            wxWakeUpIdle();
        });
        // Refresh just marks the page for painting, and the event comes later from the event loop.
        // The handler is bound first so that this paint is counted.
        window->Refresh();
    }
    ASSERT_TRUE(guitest::RunUntil([&] { return painted >= 2; }, "the pages' paint"));
    // Each language has its own reference picture, such as "main-window-de".
    EXPECT_TRUE(guitest::MatchesScreen(*frame, "main-window-" + language));
}

// A further language needs its texts in LanguageTexts and a reference picture under its code.
INSTANTIATE_TEST_SUITE_P(Languages, UninstallMainWindowScreenTest,
                         ::testing::Values("en", "de", "he"));

}  // namespace
