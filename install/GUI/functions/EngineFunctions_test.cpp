// The install-action functions: the lines they build, seen through a recording factory, and the
// actions they perform on a machine of their own.
#include "functions/EngineFunctions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "actions/Action.h"
#include "core/CStdStringList.h"
#include "core/RebootFlag.h"
#include "functions/testsupport/FunctionTest.h"
#include "platform/FileIo.h"
#include "platform/Registry.h"
#include "printing/CustomFactory.h"
#include "uninstalllog/UninstallLog.h"

namespace functiontest {
namespace {

// Group name that the expected log lines of the handlers carry, next to the function's name and
// the text.
constexpr char kEngineGroup[] = "ScriptAppFncts.cpp";

using EngineLine = std::vector<std::string>;

// An action that does nothing and succeeds.
class EngineDoneAction : public Action {
  public:
    // Succeeding without any work lets a recorded call give 0, so the line tests need no real
    // file, registry key or library.
    bool Perform() override { return true; }
    void DescribeEffect(ActionEffect& /*effect*/) const override {}
};

// A factory that records each line it is asked for (keyword first) and makes a done action.
class EngineRecordingFactory : public CustomFactory {
  public:
    // The vector is held by reference, so it must outlive the factory; the fixture's lines_ plays
    // that part.
    explicit EngineRecordingFactory(std::vector<EngineLine>& lines)
        : CustomFactory(nullptr), lines_(lines) {}

    // Puts the keyword and its fields into one flat line, so a test can compare a call's whole
    // effect with a plain list of strings.
    std::unique_ptr<Action> createAction(CStdStr keyword, std::vector<CStdStr> fields) override {
        EngineLine line{keyword};
        line.insert(line.end(), fields.begin(), fields.end());
        lines_.push_back(std::move(line));
        return std::make_unique<EngineDoneAction>();
    }

  private:
    std::vector<EngineLine>& lines_;
};

// Owns the recorded lines and takes the recording factory away after each test. A test that does
// not call RecordLines runs the real actions.
class EngineFunctionsTest : public FunctionTest {
  protected:
    void TearDown() override {
        // The maker set by RecordLines captures this fixture, and gtest destroys the fixture after
        // the test. Left in place, it would point at a dead object when the next test builds an
        // action.
        scriptfunctions::SetActionFactoryMakerForTests(nullptr);
        FunctionTest::TearDown();
    }

    // From now on every action line is recorded in lines_.
    void RecordLines() {
        // Every factory made here appends to the same lines_, so lines of several calls gather in
        // call order until a test clears them.
        scriptfunctions::SetActionFactoryMakerForTests(
            [this] { return std::make_unique<EngineRecordingFactory>(lines_); });
    }

    std::vector<EngineLine> lines_;
};

// ---- The lines of the front ends ----

struct EngineLineCase {
    // The bare call; the test wraps it as "r = call;" to get at its result.
    const char* call;
    EngineLine line;
};

// The calls are raw strings holding script text, so a doubled backslash there is the script's own
// escape: the script's "C:\\s.txt" and the C++ literal beside it both mean C:\s.txt. The cases
// also fix that option words match in any case ("wipeout"), that an unknown word such as "Other"
// leaves the default, and that a comma inside an argument does not split the field.
const EngineLineCase kEngineLines[] = {
    {R"(FileCopy("C:\\s.txt", "C:\\d\\"))",
     {"File", "Copy", "C:\\s.txt", "C:\\d\\", "FALSE", "LogIt", "TRUE"}},
    {R"(FileCopy("s", "d", "copyrecursive"))",
     {"File", "CopyRecursive", "s", "d", "FALSE", "LogIt", "TRUE"}},
    {R"(FileCopy("s", "d", "Recursive", "KEEPCOMPRESSED"))",
     {"File", "Copy", "s", "d", "TRUE", "LogIt", "TRUE"}},
    // "CheckVersion" turns the version comparison off.
    {R"(FileCopy("s", "d", "", "", "checkversion"))",
     {"File", "Copy", "s", "d", "FALSE", "LogIt", "FALSE"}},
    {R"(FileCopy("s", "d", "", "", "Other"))",
     {"File", "Copy", "s", "d", "FALSE", "LogIt", "TRUE"}},
    {R"(RemoveFile("C:\\a,b\\x.txt"))", {"File", "Delete", "C:\\a,b\\x.txt"}},
    {R"(CreateDir("C:\\New"))", {"File", "CreateDir", "C:\\New"}},
    {R"(RemoveDir("C:\\Old"))", {"File", "DeleteDir", "C:\\Old"}},
    {R"(AddReg("HKLM", "K", "V", "STR", "a,b"))",
     {"RegistryEntry", "Add", "HKLM", "K", "V", "STR", "a,b"}},
    {R"(AddReg("HKLM", "K", "V", "STR", "a", "append"))",
     {"RegistryEntry", "Append", "HKLM", "K", "V", "STR", "a"}},
    {R"(AddReg("HKLM", "K", "V", "STR", "a", "Other"))",
     {"RegistryEntry", "Add", "HKLM", "K", "V", "STR", "a"}},
    {R"(AddReg("HKLM", "K", "V", "STR", "a", "", "SP_PERMIT"))",
     {"RegistryEntry", "Add", "HKLM", "K", "V", "STR", "a", "SP_PERMIT"}},
    {R"(RemoveReg("HKLM", "K", "V"))", {"RegistryEntry", "Delete", "HKLM", "K", "V"}},
    {R"(RemoveReg("HKLM", "K", "V", "wipeout"))", {"RegistryEntry", "WipeOut", "HKLM", "K"}},
    {R"(RemoveReg("HKLM", "K", "V", "Other"))", {"RegistryEntry", "Delete", "HKLM", "K", "V"}},
    {R"(RunLib("C:\\Lib\\x.dll", "F"))", {"RunLibFunction", "C:\\Lib\\x.dll", "F"}},
    {R"(RunLib("C:\\Lib\\x.dll", "F", "a,b"))", {"RunLibFunction", "C:\\Lib\\x.dll", "F", "a,b"}},
    {R"(RunLib("C:\\Lib\\x.dll", "F", "a", "unused"))",
     {"RunLibFunction", "C:\\Lib\\x.dll", "F", "a"}},
    // A folder without a root is taken in the program's folder; a bare name is left to the
    // action's own search.
    {R"(RunLib("sub\\x.dll", "F"))", {"RunLibFunction", "C:\\A\\B\\sub\\x.dll", "F"}},
    {R"(RunLib("x.dll", "F"))", {"RunLibFunction", "x.dll", "F"}},
    {R"(RunCIFAction("Keyword", "a", "b,c", ""))", {"Keyword", "a", "b,c", ""}},
};

// Compares the complete line of each call, so a missing, extra or reordered field fails as well as
// a wrong one.
TEST_F(EngineFunctionsTest, TheFrontEndsBuildTheirActionLines) {
    RecordLines();
    for (const EngineLineCase& c : kEngineLines) {
        // Without this the comparison below would also see the lines of the earlier cases.
        lines_.clear();
        Run(std::string("r = ") + c.call + ";");
        EXPECT_EQ(Number("r"), 0) << c.call;
        // A list of exactly one line: a call that built two lines, or none, fails here.
        EXPECT_EQ(lines_, std::vector<EngineLine>{c.line}) << c.call;
    }
    // Checked once after the loop: none of these valid calls may have written to the script log.
    EXPECT_TRUE(TakeLines().empty());
}

// The call, then the function name and the text that its log line must show.
struct EngineCountCase {
    const char* call;
    const char* function;
    const char* text;
};

// Where a function has both a lower and an upper limit, the cases sit just outside them: FileCopy
// fails with 1 and with 6 arguments, while the table above passes it 2 to 5.
const EngineCountCase kEngineWrongCounts[] = {
    {R"(RunCIFAction("File"))", "RunCIFAction", "ERROR - Number of arguments is incorrect"},
    {R"(FileCopy("s"))", "FileCopy", "ERROR - Number of parameters passed is invalid."},
    {R"(FileCopy("s", "d", "", "", "", ""))", "FileCopy",
     "ERROR - Number of parameters passed is invalid."},
    {R"(RemoveFile())", "RemoveFile", "ERROR - Number of parameters passed is invalid."},
    {R"(CreateDir("a", "b"))", "CreateDir", "ERROR - Number of parameters passed is invalid."},
    {R"(RemoveDir())", "RemoveDir", "ERROR - Number of parameters passed is invalid."},
    {R"(AddReg("HKLM", "K", "V", "STR"))", "AddReg",
     "ERROR - Number of parameters passed is invalid."},
    {R"(AddReg("HKLM", "K", "V", "STR", "a", "", "", ""))", "AddReg",
     "ERROR - Number of parameters passed is invalid."},
    {R"(RemoveReg("HKLM", "K"))", "RemoveReg", "ERROR - Number of parameters passed is invalid."},
    {R"(RemoveReg("HKLM", "K", "V", "WipeOut", ""))", "RemoveReg",
     "ERROR - Number of parameters passed is invalid."},
    {R"(RunLib("x.dll"))", "RunLib", "ERROR - Number of parameters passed is invalid."},
    {R"(RunLib("x.dll", "F", "a", "b", "c"))", "RunLib",
     "ERROR - Number of parameters passed is invalid."},
    {R"(ComponentStartEngine(1, 2, 3, 4))", "ComponentStartEngine",
     "ERROR - Number of parameters passed is invalid."},
};

TEST_F(EngineFunctionsTest, WrongCountsLogTheirTextAndMakeNoLine) {
    RecordLines();
    for (const EngineCountCase& c : kEngineWrongCounts) {
        Run(std::string("r = ") + c.call + ";");
        // 87 is kInvalidParameter, the result a FunctionSpec gives for a wrong count unless it
        // names another.
        EXPECT_EQ(Number("r"), 87) << c.call;
        // Exactly one log line per call, with the group, the function's own name and the text.
        EXPECT_EQ(TakeLines(), (ScriptLines{{kEngineGroup, c.function, c.text}})) << c.call;
    }
    // lines_ is not cleared in the loop, so this one check covers all the calls: the count is
    // refused before any action is asked for.
    EXPECT_TRUE(lines_.empty());
}

// Both ends of the accepted range, no argument and three, give 0 and leave neither an action line
// nor a log line.
TEST_F(EngineFunctionsTest, ComponentStartEngineDoesNothing) {
    RecordLines();
    Run(R"(a = ComponentStartEngine(); b = ComponentStartEngine("x", "y", "z");)");
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Number("b"), 0);
    EXPECT_TRUE(lines_.empty());
    EXPECT_TRUE(TakeLines().empty());
}

// ---- The actions on the machine ----

TEST_F(EngineFunctionsTest, RunCIFActionPerformsTheActionOfTheLine) {
    // RecordLines is not called here, so the lines reach the real actions.
    ASSERT_TRUE(WriteFile("C:\\Src\\a.txt", "data"));
    // The target ends in a backslash and so names a folder; the copy keeps its file name and
    // becomes C:\Dst\a.txt.
    Run(R"(r = RunCIFAction("File", "Copy", "C:\\Src\\a.txt", "C:\\Dst\\", "FALSE", "LogIt");)");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_EQ(ReadFile("C:\\Dst\\a.txt"), "data");
    CStdStringList files(1);
    // The "LogIt" field has the copy entered in the uninstall log, under the full path of the new
    // file and not the folder passed in.
    GetUninstallLog().GetItems(kItemFile, "", files);
    EXPECT_EQ(std::vector<std::string>(files.begin(), files.end()),
              std::vector<std::string>{"C:\\Dst\\a.txt"});

    // The comma must survive all the way into the registry, not only into the action line.
    Run(R"(r = AddReg("HKLM", "SOFTWARE\\Quill", "Name", "STR", "a,b");)");
    EXPECT_EQ(Number("r"), 0);
    platform::RegKey key = platform::kNullRegKey;
    ASSERT_EQ(platform::OpenRegKey(platform::kHKeyLocalMachine, "SOFTWARE\\Quill",
                                   platform::kKeyRead, &key),
              0u);
    uint32_t type = 0;
    // Zero-filled and longer than the value, so the text read back below is terminated whatever
    // size was stored.
    std::vector<uint8_t> data(64);
    uint32_t size = static_cast<uint32_t>(data.size());
    EXPECT_EQ(platform::QueryRegValue(key, "Name", &type, data.data(), &size), 0u);
    platform::CloseRegKey(key);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data())), "a,b");

    // Makes sure that the flag seen raised below comes from the reboot line.
    EXPECT_FALSE(RebootFlag::IsRaised());
    // The second argument is there because RunCIFAction refuses a keyword on its own.
    Run(R"(r = RunCIFAction("reboot", "x");)");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_TRUE(RebootFlag::IsRaised());
}

// An action that fails and a keyword that makes no action give the script the same result, 1.
TEST_F(EngineFunctionsTest, AFailingActionOrAnUnknownKeywordGivesOne) {
    Run(R"(r = FileCopy("C:\\Src\\missing.txt", "C:\\Dst\\");)");
    EXPECT_EQ(Number("r"), 1);
    EXPECT_FALSE(std::filesystem::exists(HostPath("C:\\Dst\\missing.txt")));
    // Drops whatever the failed copy logged, so the next comparison sees only the lines of the
    // unknown keyword.
    TakeLines();
    Run(R"(r = RunCIFAction("Nope", "a");)");
    EXPECT_EQ(Number("r"), 1);
    EXPECT_EQ(
        TakeLines(),
        (ScriptLines{{kEngineGroup, "RunCIFAction", "ERROR - Unknown action keyword: Nope"}}));
}

TEST_F(EngineFunctionsTest, RunLibTakesARelativeFolderInTheProgramsFolder) {
    // The program is C:\A\B\prog.exe; the current directory holds a library of the same path.
    ASSERT_TRUE(MakeDirs("C:\\Current\\sub"));
    // The script asks for lib.dll while the file on the host is lib.so.
    std::filesystem::copy_file(VANTREL_TEST_ACTION_LIBRARY, HostPath("C:\\Current\\sub\\lib.so"));
    ASSERT_TRUE(platform::SetCurrentDirectory("C:\\Current"));
    Run(R"(r = RunLib("sub\\lib.dll", "RunMe", "x");)");
    // A library lies at sub\lib in the current directory, yet loading fails: the relative folder
    // was completed with C:\A\B and not with C:\Current.
    EXPECT_EQ(Number("r"), 1);
    EXPECT_EQ(TakeLines(),
              (ScriptLines{{"", "",
                            "RunLibAction::Perform: could not load the DLLlib.dll. (error code: "
                            "126)"}}));

    ASSERT_TRUE(MakeDirs("C:\\A\\B\\sub"));
    std::filesystem::copy_file(VANTREL_TEST_ACTION_LIBRARY, HostPath("C:\\A\\B\\sub\\lib.so"));
    // The two calls differ only in the last argument, so the results 0 and 1 show that it reaches
    // the library's function and that the function's answer decides the result.
    Run(R"(a = RunLib("sub\\lib.dll", "RunMe", "x"); b = RunLib("sub\\lib.dll", "RunMe", "fail");)");
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Number("b"), 1);
}

}  // namespace
}  // namespace functiontest
