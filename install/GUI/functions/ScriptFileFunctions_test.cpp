/*
 * Tests the functions that write, read, clear and save the uninstall script, and ReadTextFile,
 * mostly by running short script texts and reading the script's variables back with Number and
 * Text. The program's state is a TestScriptHost, whose script and name lists the tests also read
 * directly, and TakeLines hands over the log lines to compare. The save tests add a real text
 * control in a shown frame, and queue the answer to a message box before the call that opens it.
 * The case tables pair an input with its expected outcome.
 */
#include "functions/ScriptFileFunctions.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <map>
#include <string>
#include <vector>

#include "core/NlsFile.h"
#include "functions/ScriptAppFncts.h"
#include "functions/testsupport/FunctionTest.h"
#include "functions/testsupport/TestScriptHost.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"

namespace functiontest {
namespace {

using namespace platform;

// The messages of SaveScript's boxes.
constexpr char kScriptFileMessages[] =
    "[Global]\n"
    "OverwriteFileTitle=Save\n"
    "OverwriteFile=Replace the file?\n"
    "[Script]\n"
    "ScriptInvalidTitle=Script\n"
    "ScriptInvalid=Give a file name.\n"
    "PathInvalidTitle=Path\n"
    "PathInvalid=The script cannot be saved there.\n"
    "[Files]\n"
    "Readme=readme.txt\n";

class ScriptFileFunctionsTest : public FunctionTest {
  protected:
    // The base set-up runs first. The messages must be loaded because the box tests compare
    // resolved texts such as "Save", and the language "en" makes ReadTextFile look in C:\A\en for
    // a bare name.
    void SetUp() override {
        FunctionTest::SetUp();
        ASSERT_TRUE(WriteFile("C:\\A\\config\\nls\\en.nls", kScriptFileMessages));
        NlsFile::LoadFile("C:\\A\\config\\nls\\en.nls", "en");
    }

    // Calls the group's function with the arguments as given, past the script's own checks.
    static int Call(const char* name, std::vector<CStdStr> args,
                    std::map<CStdStr, CStdStr>* outArgs = nullptr) {
        // A handler takes its output map by reference, so a caller that wants no outputs still
        // needs one to pass. The arguments are this function's own copy, since the handler may
        // change them.
        std::map<CStdStr, CStdStr> dropped;
        for (const scriptfunctions::FunctionEntry& entry : ScriptAppFnctsTable()) {
            if (CStdStr(entry.spec->name) == name) {
                return entry.handler(args, outArgs != nullptr ? *outArgs : dropped);
            }
        }
        // The failure does not stop the test; -1 is returned so that a comparison with 0 fails as
        // well.
        ADD_FAILURE() << "no function " << name;
        return -1;
    }

    // The uninstall script as a file shows it, with line feeds alone for short expectations.
    std::string ScriptText() const {
        // EXPECT is used because ASSERT needs a function that returns void. Writing here does not
        // change the script's file name, which SaveScript sets in a step of its own, so tests can
        // call this and still check GetFileName.
        EXPECT_TRUE(host_.script.Write("C:\\shown.ini"));
        std::string text = ReadFile("C:\\shown.ini");
        std::erase(text, '\r');
        return text;
    }

    // The functions reach this object through ScriptHost::Get; without a host they would log an
    // error and write nothing.
    TestScriptHost host_;
};

// The script of the save tests as a saved file holds it.
constexpr char kSavedScript[] = "[Uninstall]\r\nA=1\r\n\r\n";

// Expects exactly one log line; since whole lists are compared, an extra line fails the test too.
ScriptLines Line(const char* function, const std::string& message) {
    return {{"ScriptAppFncts.cpp", function, message}};
}

// ---- WriteToScript ----

struct WriteCase {
    // Script source without its closing semicolon, which the test adds.
    const char* call;
    const char* script;  // the uninstall script afterwards
    const char* logged;  // "" for no line
};

// For "Components.Printer.Model" the loop makes section Components, then sets Printer=1 in it and
// makes section Printer, and the value goes to Model there. An empty part is treated by its place:
// in ".A.B" it comes first, passes the check and ends the writing without a log line, while in
// "Uninstall..A" it would also be a key, so the check refuses and logs it.
const WriteCase kWrites[] = {
    {"WriteToScript(\"Uninstall.A\", \"TRUE\")", "[Uninstall]\nA=1\n\n", ""},
    {"WriteToScript(\"Install . Mode\", \"false\")", "[Install]\nMode=0\n\n", ""},
    {"WriteToScript(\"Components.Printer.Model\", \"M 1\")",
     "[Components]\nPrinter=1\n\n[Printer]\nModel=M 1\n\n", ""},
    {"WriteToScript(\"Uninstall\", \"1\")", "",
     "The first parameter for WriteToScript must have at least a section name and a key."},
    {"WriteToScript(\"\", \"\")", "",
     "Both parameters for WriteToScript cannot be empty:<WriteToScript(,)>."},
    {"WriteToScript(\"Uninstall.A\", \"\")", "",
     "Both parameters for WriteToScript cannot be empty:<WriteToScript(Uninstall.A,)>."},
    {"WriteToScript(\"Uninstall.A\")", "", "WriteToScript requires two parameters."},
    // A first part that names no section ends the writing.
    {"WriteToScript(\".A.B\", \"1\")", "", ""},
    // Entries that would read back as something else are not written at all.
    {"WriteToScript(\"Uninstall.A=B\", \"1\")", "",
     "WriteToScript: entry not written: Uninstall.A=B"},
    {"WriteToScript(\"Uninstall.[Drivers]\", \"1\")", "",
     "WriteToScript: entry not written: Uninstall.[Drivers]"},
    {"WriteToScript(\"Uninstall.;x\", \"1\")", "",
     "WriteToScript: entry not written: Uninstall.;x"},
    {"WriteToScript(\"Un]install.A\", \"1\")", "",
     "WriteToScript: entry not written: Un]install.A"},
    {"WriteToScript(\"Uninstall..A\", \"1\")", "",
     "WriteToScript: entry not written: Uninstall..A"},
};

TEST_F(ScriptFileFunctionsTest, WriteToScriptWritesTheSectionChainAndAlwaysGivesZero) {
    for (const WriteCase& c : kWrites) {
        // Each case starts from an empty script, so the expected text holds its own entries alone.
        host_.script.Clear();
        // The -5 shows that the call really assigned 0; otherwise r could still hold the 0 of the
        // case before.
        Run(std::string("r = -5; r = ") + c.call + ";");
        EXPECT_EQ(Number("r"), 0) << c.call;
        EXPECT_EQ(ScriptText(), c.script) << c.call;
        EXPECT_EQ(TakeLines(), *c.logged ? Line("WriteToScript", c.logged) : ScriptLines{})
            << c.call;
    }
}

// The later spellings "UNINSTALL" and "a" find the first entry, whose own spelling stays in the
// file. The third path lists Printers=1 in the same section and puts P1 into a new one.
TEST_F(ScriptFileFunctionsTest, WriteToScriptReplacesAValueAndFindsSectionsIgnoringCase) {
    Run("WriteToScript(\"Uninstall.A\", \"x\"); WriteToScript(\"UNINSTALL.a\", \"true\");"
        "WriteToScript(\"uninstall.Printers.P1\", \"2\");");
    EXPECT_EQ(ScriptText(), "[Uninstall]\nA=1\nPrinters=1\n\n[Printers]\nP1=2\n\n");
}

TEST_F(ScriptFileFunctionsTest, ALineBreakInAnEntryWritesNothing) {
    // The break stands in the value, then at the end of the key, then in the section name, so the
    // checks of both entries and section names are covered.
    for (const std::vector<CStdStr>& args : std::vector<std::vector<CStdStr>>{
             {"Uninstall.A", "1\nB=2"}, {"Uninstall.A\r", "1"}, {"Unin\nstall.A", "1"}}) {
        EXPECT_EQ(Call("WriteToScript", args), 0) << args[0];
        EXPECT_EQ(ScriptText(), "") << args[0];
        const ScriptLines lines = TakeLines();
        // Stops the test here when nothing was logged, since lines[0] is read next.
        ASSERT_FALSE(lines.empty()) << args[0];
        // The line shows the path as given, line break and all.
        EXPECT_NE(lines[0].message.find("WriteToScript: entry not written: "), std::string::npos)
            << args[0];
    }
    // A long value is an ordinary value.
    const CStdStr big(1 << 20, 'v');
    // The value is 1,048,576 characters long and must come back whole.
    EXPECT_EQ(Call("WriteToScript", {"Uninstall.Big", big}), 0);
    EXPECT_EQ(host_.script.GetValue("Uninstall", "Big"), big);
}

// ---- ReadFromScript ----

struct ReadCase {
    const char* path;
    const char* value;
    int result;
};

// The last dot splits off the key, and of the rest only the part after its last dot is the
// section: "X.Y.Printer.Model" gives key Model and section "X.Y.Printer", cut to Printer. A
// missing entry still gives 0 with an empty value, so the result alone does not tell it from an
// empty one; 1 means that the path has no dot.
const ReadCase kReads[] = {
    {"Uninstall.A", "1", 0},
    {"uninstall . a", "1", 0},
    {"Components.Printer.Model", "M 1", 0},
    // The section is the part before the key: a longer path reads the same entry.
    {"X.Y.Printer.Model", "M 1", 0},
    {"Uninstall.Missing", "", 0},
    {"Nope.A", "", 0},
    {"NoDot", "NoDot", 1},
    {"", "", 1},
};

TEST_F(ScriptFileFunctionsTest, ReadFromScriptReadsTheKeyOfTheSectionBeforeIt) {
    Run("WriteToScript(\"Uninstall.A\", \"TRUE\");"
        "WriteToScript(\"Components.Printer.Model\", \"M 1\");");
    for (const ReadCase& c : kReads) {
        // The old text in v proves that a missing entry overwrites the output with an empty one.
        Run(std::string("v = \"old\"; r = ReadFromScript(\"") + c.path + "\", ref v);");
        EXPECT_EQ(Number("r"), c.result) << c.path;
        EXPECT_EQ(Text("v"), c.value) << c.path;
    }
    EXPECT_TRUE(TakeLines().empty());
    // The missing output makes the count wrong, so the handler gives 87 and the path is not looked
    // up.
    Run("r = ReadFromScript(\"Uninstall.A\");");
    EXPECT_EQ(Number("r"), 87);
    EXPECT_EQ(TakeLines(),
              Line("ReadFromScript", "ERROR - Number of parameters passed is invalid."));
}

// ---- ClearScript ----

TEST_F(ScriptFileFunctionsTest, ClearScriptEmptiesScriptAndNameListsAndKeepsTheFileName) {
    // Set before the clearing, so that the test can see the name survive it.
    host_.script.SetFileName("C:\\Out\\kept.isf");
    host_.printerNames = {"P1", "P1"};
    host_.shareNames = {"S1"};
    Run("WriteToScript(\"Uninstall.A\", \"1\"); r = ClearScript();");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_EQ(ScriptText(), "");
    EXPECT_TRUE(host_.printerNames.empty());
    EXPECT_TRUE(host_.shareNames.empty());
    EXPECT_EQ(host_.script.GetFileName(), "C:\\Out\\kept.isf");

    // The wrong count is refused before anything is cleared, so the entry just written must still
    // be there.
    Run("WriteToScript(\"Uninstall.A\", \"1\"); r = ClearScript(\"x\");");
    EXPECT_EQ(Number("r"), 87);
    EXPECT_EQ(ScriptText(), "[Uninstall]\nA=1\n\n");
    EXPECT_EQ(TakeLines(), Line("ClearScript", "Number of arguments is incorrect"));
}

// ---- SaveScript ----

class ScriptFileSaveTest : public ScriptFileFunctionsTest {
  protected:
    // The control needs the page and frame of the base set-up, and the frame must be shown and
    // ready before the focus can be moved. The one entry written last is what kSavedScript holds.
    void SetUp() override {
        ScriptFileFunctionsTest::SetUp();
        target_ = Add(new wxTextCtrl(page_, Register("Target"), ""));
        frame_->Show();
        ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
        Run("WriteToScript(\"Uninstall.A\", \"1\");");
    }
    // Saves to the path as the control's text: SaveScript's result.
    int SaveTo(const std::string& path) {
        // SaveScript gets only the control's name and reads the path from its text, so the path
        // has to be put there first.
        WindowRegistry::SetText(target_->GetId(), path);
        Run("r = -5; r = SaveScript(\"Target\");");
        return Number("r");
    }
    // Runs the event loop while it waits, because a focus change may take effect only after events
    // are handled.
    bool TargetHasFocus() {
        return guitest::RunUntil([&] { return wxWindow::FindFocus() == target_; },
                                 "the focus on the control");
    }
    // Takes the keyboard focus off the control.
    void FocusElsewhere() {
        // Without this, a focus already on the target would let TargetHasFocus pass even if
        // SaveScript never set it.
        auto* other = Add(new wxTextCtrl(page_, Register("Other"), ""));
        ASSERT_TRUE(guitest::FocusOn(*other));
    }

    // Owned by its parent window, as wxWidgets child windows are, so it is not deleted here.
    wxTextCtrl* target_ = nullptr;
};

TEST_F(ScriptFileSaveTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
    ASSERT_TRUE(WriteFile("C:\\Out\\saved.isf", "old"));
    FocusElsewhere();
    // Queued first because the box opens and is answered inside the SaveScript call.
    QueueMessageBoxAnswer(kIdNo);
    EXPECT_EQ(SaveTo("C:\\Out\\saved.isf"), 1);
    EXPECT_EQ(ReadFile("C:\\Out\\saved.isf"), "old");
    EXPECT_TRUE(TargetHasFocus());
    ASSERT_EQ(GetMessageBoxCalls().size(), 1u);
    EXPECT_EQ(GetMessageBoxCalls()[0].caption, "Save");
    EXPECT_EQ(GetMessageBoxCalls()[0].text, "Replace the file?");
    // The second button of a Yes and No box is No, so pressing Enter keeps the file. The masks
    // leave out flags that are not under test.
    EXPECT_EQ(GetMessageBoxCalls()[0].flags & (kMbTypeMask | kMbDefMask), kMbYesNo | kMbDefButton2);
    // The file name is taken over only after a successful write, so declining leaves it empty.
    EXPECT_EQ(host_.script.GetFileName(), "");

    QueueMessageBoxAnswer(kIdYes);
    EXPECT_EQ(SaveTo("C:\\Out\\saved.isf"), 0);
    EXPECT_EQ(ReadFile("C:\\Out\\saved.isf"), kSavedScript);
    EXPECT_EQ(host_.script.GetFileName(), "C:\\Out\\saved.isf");
    EXPECT_TRUE(TakeLines().empty());
}

// No file exists at the path, so no question is asked, and the check for the folder creates both
// missing levels.
TEST_F(ScriptFileSaveTest, AMissingFolderIsMade) {
    EXPECT_EQ(SaveTo("C:\\New\\Deep\\saved.isf"), 0);
    EXPECT_EQ(ReadFile("C:\\New\\Deep\\saved.isf"), kSavedScript);
    EXPECT_TRUE(GetMessageBoxCalls().empty());
}

struct RefusedSave {
    const char* path;
    const char* caption;  // of the error box
};

// The first two paths have no file name and stop at that check, before the folder is looked at;
// the third has a name but fails when its folder is to be made. The caption tells which of the two
// errors was shown.
const RefusedSave kRefusedSaves[] = {
    {"C:\\Out\\", "Script"},
    {"", "Script"},
    // A file stands where the folder would be made.
    {"C:\\Blocker\\sub\\saved.isf", "Path"},
};

TEST_F(ScriptFileSaveTest, APathThatCannotTakeTheScriptShowsWhyAndFocusesTheControl) {
    ASSERT_TRUE(WriteFile("C:\\Blocker", "a file"));
    for (const RefusedSave& c : kRefusedSaves) {
        FocusElsewhere();
        // Clears the boxes of the case before, so that the count of one and index 0 refer to this
        // case.
        ResetMessageBoxesForTests();
        EXPECT_EQ(SaveTo(c.path), 1) << c.path;
        ASSERT_EQ(GetMessageBoxCalls().size(), 1u) << c.path;
        EXPECT_EQ(GetMessageBoxCalls()[0].caption, c.caption) << c.path;
        EXPECT_EQ(GetMessageBoxCalls()[0].flags & (kMbTypeMask | kMbIconMask), kMbOk | kMbIconHand)
            << c.path;
        EXPECT_TRUE(TargetHasFocus()) << c.path;
    }
    EXPECT_EQ(host_.script.GetFileName(), "");
}

// The question is answered with Yes, but the read-only file refuses the write, so a second box
// follows with the path error. The script keeps its empty file name and the old file its text.
TEST_F(ScriptFileSaveTest, AWriteThatFailsIsNeverReportedAsSaved) {
    ASSERT_TRUE(WriteFile("C:\\Out\\locked.isf", "old"));
    ASSERT_TRUE(SetFileAttributes("C:\\Out\\locked.isf", kFileAttributeReadOnly));
    QueueMessageBoxAnswer(kIdYes);
    EXPECT_EQ(SaveTo("C:\\Out\\locked.isf"), 1);
    EXPECT_EQ(ReadFile("C:\\Out\\locked.isf"), "old");
    ASSERT_EQ(GetMessageBoxCalls().size(), 2u);
    EXPECT_EQ(GetMessageBoxCalls()[1].caption, "Path");
    EXPECT_EQ(host_.script.GetFileName(), "");
    EXPECT_TRUE(TargetHasFocus());
}

// An unknown control has no id, so the target path stays empty and takes the same branch as a path
// without a file name.
TEST_F(ScriptFileSaveTest, AControlThatIsNotThereGivesTheInvalidScriptBox) {
    Run("r = SaveScript(\"Nope\");");
    EXPECT_EQ(Number("r"), 1);
    ASSERT_EQ(GetMessageBoxCalls().size(), 1u);
    EXPECT_EQ(GetMessageBoxCalls()[0].caption, "Script");
}

// ---- ReadTextFile ----

class ScriptFileReadTest : public ScriptFileFunctionsTest {
  protected:
    // Reads the file into t; ReadTextFile's result.
    int ReadText(const std::string& file) {
        // The name goes into a script string literal, so a backslash must reach it doubled; the
        // C++ literals of the callers therefore write four for one. The first text of t shows
        // whether the output was touched.
        Run("t = \"untouched\"; r = ReadTextFile(\"" + file + "\", ref t);");
        return Number("r");
    }
};

// a.txt stands in both folders and the configuration folder wins; b.txt is only in the language
// folder and is found there in another case. The last line gets a "\n" even though the file has
// none, and "\r\n" becomes "\n".
TEST_F(ScriptFileReadTest, ABareNameIsLookedForInConfigThenInTheLanguageFolders) {
    ASSERT_TRUE(WriteFile("C:\\A\\config\\a.txt", "config\r\nline 2"));
    ASSERT_TRUE(WriteFile("C:\\A\\en\\a.txt", "language"));
    ASSERT_TRUE(WriteFile("C:\\A\\en\\b.txt", "language b"));
    EXPECT_EQ(ReadText("a.txt"), 0);
    EXPECT_EQ(Text("t"), "config\nline 2\n");
    EXPECT_EQ(TakeLines(),
              Line("ReadTextFile", "No path specified.  Looking in Config or Lanuage folder."));
    EXPECT_EQ(ReadText("B.TXT"), 0);
    EXPECT_EQ(Text("t"), "language b\n");
}

// LangConv.ini turns en into English. The file is in neither the configuration folder nor C:\A\en,
// so only the third folder can supply it.
TEST_F(ScriptFileReadTest, TheLanguageNameFolderOfLangConvIsSearchedToo) {
    ASSERT_TRUE(WriteFile("C:\\A\\config\\nls\\LangConv.ini", "[LocaleToName]\nen=English\n"));
    ASSERT_TRUE(WriteFile("C:\\A\\English\\readme.txt", "named"));
    // The name is a message key first.
    EXPECT_EQ(ReadText("%Files.Readme%"), 0);
    EXPECT_EQ(Text("t"), "named\n");
}

// The copy in the configuration folder is a decoy: "sub\a.txt" has a folder, so it must fail
// instead of falling back to that copy.
TEST_F(ScriptFileReadTest, AFileWithAFolderIsLookedForThereAlone) {
    ASSERT_TRUE(WriteFile("C:\\A\\config\\a.txt", "config"));
    ASSERT_TRUE(WriteFile("C:\\Docs\\sub\\a.txt", "sub"));
    EXPECT_EQ(ReadText("C:\\\\Docs\\\\sub\\\\a.txt"), 0);
    EXPECT_EQ(Text("t"), "sub\n");
    EXPECT_EQ(TakeLines(), Line("ReadTextFile", "Using path:  C:\\Docs\\sub"));

    EXPECT_EQ(ReadText("sub\\\\a.txt"), 1);
    EXPECT_EQ(Text("t"), "untouched");
    EXPECT_EQ(TakeLines(),
              (ScriptLines{{"ScriptAppFncts.cpp", "ReadTextFile", "Using path:  sub"},
                           {"ScriptAppFncts.cpp", "ReadTextFile", "Could not find file."}}));
}

// The four names fail at different steps: no such file, no name at all, a folder that is found but
// cannot be loaded, and a message key without a message.
TEST_F(ScriptFileReadTest, AFileNotFoundLeavesTheOutputUntouched) {
    ASSERT_TRUE(MakeDirs("C:\\A\\config\\folder.txt"));
    for (const char* file : {"missing.txt", "", "folder.txt", "%Files.Nothing%"}) {
        EXPECT_EQ(ReadText(file), 1) << file;
        EXPECT_EQ(Text("t"), "untouched") << file;
        const ScriptLines lines = TakeLines();
        // A result of 0 from rfind at position 0 means that the line starts with this text, which
        // fits both the message for a file not found and the one for a file not read.
        ASSERT_FALSE(lines.empty()) << file;
        // A folder of that name is found, but it cannot be read.
        EXPECT_EQ(lines.back().message.rfind("Could not ", 0), 0u) << file;
    }
    Run("r = ReadTextFile(\"a.txt\");");
    EXPECT_EQ(Number("r"), 87);
}

}  // namespace
}  // namespace functiontest
