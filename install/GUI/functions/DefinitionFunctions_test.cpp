// The install-definition functions, called from CGF statements on a machine of their own.
#include "functions/DefinitionFunctions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "functions/testsupport/FunctionTest.h"
#include "platform/Spooler.h"
#include "platform/testsupport/PeImageBuilder.h"

namespace functiontest {
namespace {

// Checked only where whole log lines are compared; Said() drops the group and function, so most
// tests never see it.
constexpr char kDefinitionGroup[] = "ScriptEngineFncts.cpp";
constexpr char kDefinitionKey[] = "SOFTWARE\\Quill\\Setup";

// The interpreter's line after a call that stores its one output under the empty name.
std::string UnnamedOutputLine(const char* function) {
    // The call gave back one output, the answer stored under the empty name, while its statement
    // holds no ref argument to take it.
    return std::string("The number of output args for CGF Function <") + function +
           "> is <1> and number of output args expected is <0>.";
}

// Each test starts with one registry key that holds the values "Path" and "Empty" and with an
// empty log, so that Said() gives only what the test's own statements logged.
class DefinitionFunctionsTest : public FunctionTest {
  protected:
    void SetUp() override {
        FunctionTest::SetUp();
        // The explicit length keeps the closing NUL in the stored data: "D:\Quill" is 8
        // characters, 9 with the NUL. Built from the literal alone, the std::string would stop
        // before it.
        registrytest::SetValue(kDefinitionKey, "Path", platform::kRegSz,
                               std::string("D:\\Quill\0", 9));
        // One NUL is an empty text that is present as a value; without the count the data would
        // have no bytes at all.
        registrytest::SetValue(kDefinitionKey, "Empty", platform::kRegSz, std::string("\0", 1));
        ClearLog();
    }

    // The messages of the lines logged so far; the log starts anew.
    static std::vector<std::string> Said() {
        std::vector<std::string> said;
        for (const ScriptLine& line : TakeLines()) {
            said.push_back(line.message);
        }
        return said;
    }
};

// ---- RunCIFDefinition and FileExists ----

TEST_F(DefinitionFunctionsTest, RunCIFDefinitionHandsAPathWithACommaOverWhole) {
    ASSERT_TRUE(WriteFile("C:\\a,b\\x.txt", "x"));
    // The raw string hands the doubled backslashes to the interpreter, whose own escapes halve
    // them, so this is the same path that the ordinary literal above names.
    Run(R"(r = RunCIFDefinition("ExistFile", "C:\\a,b\\x.txt", ref v);)");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_EQ(Text("v"), "TRUE");
    Run(R"(r = RunCIFDefinition("existfile", "C:\\a,b\\y.txt", ref v);)");
    EXPECT_EQ(Number("r"), 1);
    // The "FALSE" and the silent log tell a real "no" from an evaluation that failed, since both
    // give 1.
    EXPECT_EQ(Text("v"), "FALSE");
    EXPECT_TRUE(Said().empty());
}

TEST_F(DefinitionFunctionsTest, RunCIFDefinitionAnswersByTheValue) {
    ASSERT_TRUE(WriteFile("C:\\Pkg\\plain.txt", "x"));
    // Evaluate compares the value with "FALSE" ignoring case. GetToken picks "FaLsE" out of
    // "a;FaLsE", so the result is 1, yet v receives the text in its own case.
    const struct {
        const char* call;
        int result;
        const char* value;
    } cases[] = {
        // Any value but "FALSE" is yes, the empty one too.
        {R"(RunCIFDefinition("ReadFileVer", "C:\\Pkg\\plain.txt", ref v))", 0, ""},
        {R"(RunCIFDefinition("GetToken", "a;FaLsE", "1", ";", ref v))", 1, "FaLsE"},
        {R"(RunCIFDefinition("ReadReg", "HKLM", "SOFTWARE\\Quill\\Setup", "Path", ref v))", 0,
         "D:\\Quill"},
        // The standard defines are known to the fields.
        {R"(RunCIFDefinition("ExistFile", "$WINDOWS_DIR$", ref v))", 0, "TRUE"},
    };
    for (const auto& c : cases) {
        // Starting v at "unset" proves that an expected "" was really stored and not just left
        // over.
        Run(std::string("v = \"unset\"; r = ") + c.call + ";");
        EXPECT_EQ(Number("r"), c.result) << c.call;
        EXPECT_EQ(Text("v"), c.value) << c.call;
    }
    EXPECT_TRUE(Said().empty());
}

TEST_F(DefinitionFunctionsTest, FileExistsAnswersWithoutAnOutputVariable) {
    ASSERT_TRUE(WriteFile("C:\\Pkg\\here.txt", "x"));
    Run(R"(a = FileExists("C:\\Pkg\\here.txt"); b = FileExists("C:\\Pkg\\gone.txt");)");
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Number("b"), 1);
    // "TRUE" and "FALSE" go under the empty name, which no variable takes.
    EXPECT_EQ(Said(), (std::vector<std::string>{UnnamedOutputLine("FileExists"),
                                                UnnamedOutputLine("FileExists")}));
}

// ---- ReadReg ----

TEST_F(DefinitionFunctionsTest, ReadRegWithoutOutputTestsTheKeyAndTheValue) {
    // Any count but six takes the ExistReg road in ReadReg. With two arguments the value name is
    // padded to empty and the key alone is tested, so the first row gives 0 although no unnamed
    // value was set up. The second row shows that case does not matter in the root, key or value
    // name.
    const struct {
        const char* arguments;
        int result;
    } cases[] = {
        {R"("HKLM", "SOFTWARE\\Quill\\Setup")", 0},
        {R"("hklm", "software\\quill\\setup", "PATH")", 0},
        {R"("HKLM", "SOFTWARE\\Quill\\Setup", "Missing")", 1},
        {R"("HKLM", "SOFTWARE\\Quill\\Missing")", 1},
        {R"("HKLM", "SOFTWARE\\Quill\\Missing", "")", 1},
    };
    for (const auto& c : cases) {
        Run(std::string("r = ReadReg(") + c.arguments + ");");
        EXPECT_EQ(Number("r"), c.result) << c.arguments;
        // Said() also empties the log, so the next case again expects exactly one line.
        EXPECT_EQ(Said(), std::vector<std::string>{UnnamedOutputLine("ReadReg")}) << c.arguments;
    }
}

TEST_F(DefinitionFunctionsTest, ReadRegWithSixArgumentsReadsTheValue) {
    // The rows hold five arguments; the loop adds "ref v" as the sixth. When the value read is
    // empty or equals the default, ReadReg cannot tell whether it came from the registry and asks
    // ExistReg. So "Missing" with "setonfail" stores C:\Def but gives 1, while "Path" with the
    // default "d:\quill" matches it ignoring case, is found and gives 0.
    const struct {
        const char* arguments;
        int result;
        const char* value;
    } cases[] = {
        {R"("HKLM", "SOFTWARE\\Quill\\Setup", "Path", "", "")", 0, "D:\\Quill"},
        // A missing value: the default only with SetOnFail; the registry decides the result.
        {R"("HKLM", "SOFTWARE\\Quill\\Setup", "Missing", "setonfail", "C:\\Def")", 1, "C:\\Def"},
        {R"("HKLM", "SOFTWARE\\Quill\\Setup", "Missing", "StopOnFail", "C:\\Def")", 1, ""},
        {R"("HKLM", "SOFTWARE\\Quill\\Setup", "Missing", "Other", "C:\\Def")", 1, ""},
        // A value that equals the default, or an empty one, is there: yes.
        {R"("HKLM", "SOFTWARE\\Quill\\Setup", "Path", "SetOnFail", "d:\\quill")", 0, "D:\\Quill"},
        {R"("HKLM", "SOFTWARE\\Quill\\Setup", "Empty", "", "")", 0, ""},
    };
    for (const auto& c : cases) {
        Run(std::string("v = \"unset\"; r = ReadReg(") + c.arguments + ", ref v);");
        EXPECT_EQ(Number("r"), c.result) << c.arguments;
        EXPECT_EQ(Text("v"), c.value) << c.arguments;
    }
    EXPECT_TRUE(Said().empty());
    // Four arguments fit neither form. ReadReg itself returns only kSuccess or kFailure and would
    // treat this count as an existence test, so the 87 shows that the call is turned down before
    // the handler runs.
    Run(R"(r = ReadReg("HKLM", "SOFTWARE\\Quill\\Setup", "Path", "");)");
    EXPECT_EQ(Number("r"), 87);
}

// ---- ReadIni ----

TEST_F(DefinitionFunctionsTest, ReadIniReadsSectionsAndKeys) {
    ASSERT_TRUE(WriteFile("C:\\Pkg\\setup.ini", "[Main]\nName=Quill\nBlank=\n"));
    // ReadIni stores only after the key was found, so v keeps "unset" on every failure, unlike
    // ReadReg and RunCIFDefinition, which store whatever the outcome. The missing file fails for
    // want of the section, without an error line.
    const struct {
        const char* arguments;
        int result;
        const char* value;  // of v, with four arguments
    } cases[] = {
        {R"("C:\\Pkg\\setup.ini", "main")", 0, "unset"},
        {R"("C:\\Pkg\\setup.ini", "Other")", 1, "unset"},
        {R"("C:\\Pkg\\missing.ini", "Main")", 1, "unset"},
        {R"("C:\\Pkg\\setup.ini", "Main", "")", 1, "unset"},
        {R"("C:\\Pkg\\setup.ini", "Main", "Name")", 0, "unset"},
        {R"("C:\\Pkg\\setup.ini", "Main", "Missing")", 1, "unset"},
        {R"("C:\\Pkg\\setup.ini", "Main", "name", ref v)", 0, "Quill"},
        // A key written without a value reads as the empty value.
        {R"("C:\\Pkg\\setup.ini", "Main", "Blank", ref v)", 0, ""},
        {R"("C:\\Pkg\\setup.ini", "Main", "Missing", ref v)", 1, "unset"},
        {R"("C:\\Pkg\\setup.ini", "Main", "", ref v)", 1, "unset"},
    };
    for (const auto& c : cases) {
        Run(std::string("v = \"unset\"; r = ReadIni(") + c.arguments + ");");
        EXPECT_EQ(Number("r"), c.result) << c.arguments;
        EXPECT_EQ(Text("v"), c.value) << c.arguments;
    }
    EXPECT_TRUE(Said().empty());

    // The path alone: whether the file exists.
    Run(R"(a = ReadIni("C:\\Pkg\\setup.ini"); b = ReadIni("C:\\Pkg\\missing.ini");)");
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Number("b"), 1);
    // With one argument ReadIni goes through FileExistsOf, which stores its answer under the empty
    // name; the longer calls above store nothing there and stay silent.
    EXPECT_EQ(Said(), (std::vector<std::string>{UnnamedOutputLine("ReadIni"),
                                                UnnamedOutputLine("ReadIni")}));
}

// ---- FileVer ----

TEST_F(DefinitionFunctionsTest, FileVerGivesTheVersionTextOrNothing) {
    platform::testsupport::VersionResourceSpec spec;
    spec.tables = {{"040904b0", {{"FileVersion", "1.2.3.4"}}}};
    ASSERT_TRUE(MakeDirs("C:\\Pkg"));
    ASSERT_TRUE(platform::testsupport::WriteHostFile(
        HostPath("C:\\Pkg\\driver.dll"),
        platform::testsupport::BuildPeImage(platform::testsupport::PeResources::kVersion, spec)));
    ASSERT_TRUE(WriteFile("C:\\Pkg\\plain.txt", "text"));
    Run(R"(a = FileVer("C:\\Pkg\\driver.dll", ref va); b = FileVer("C:\\Pkg\\plain.txt", ref vb);)");
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Text("va"), "1.2.3.4");
    // An empty version counts as read.
    EXPECT_EQ(Number("b"), 0);
    // The result alone does not tell a script whether the file has a version, since "" is not
    // "FALSE" and gives 0 as well; the text must be looked at.
    EXPECT_EQ(Text("vb"), "");
    EXPECT_TRUE(Said().empty());
}

// ---- IsPrinterBusy ----

TEST_F(DefinitionFunctionsTest, IsPrinterBusyAsksTheQueue) {
    for (const char* name : {"Busy", "Idle"}) {
        platform::PrinterInfo2 printer;
        printer.printerName = name;
        printer.portName = "LPT1:";
        printer.driverName = "Driver";
        printer.attributes = platform::kPrinterAttributeLocal;
        ASSERT_EQ(platform::SeedPrinter(printer), 0u);
    }
    // Success is nonzero here but zero for SeedPrinter above. Only "Busy" gets a job.
    ASSERT_NE(platform::AddPrintJob("Busy", {}), 0u);
    // Both answers of IsPrinterBusy are logged at kLogInfo, so the log is set to that level before
    // they are compared.
    UseLog(kLogInfo);
    Run(R"(a = IsPrinterBusy("busy"); b = IsPrinterBusy("Idle"); c = IsPrinterBusy("Missing");)");
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Number("b"), 1);
    // A printer that cannot be opened is not busy.
    EXPECT_EQ(Number("c"), 1);
    // The messages repeat the name as the script wrote it, hence "busy" for the printer seeded as
    // "Busy". The line about OpenPrinter comes from inside IsQueueEmpty, so it precedes the
    // handler's own line and carries no group or function.
    EXPECT_EQ(TakeLines(),
              (ScriptLines{{kDefinitionGroup, "IsPrinterBusy", "Printer busy is busy"},
                           {kDefinitionGroup, "IsPrinterBusy", "Printer Idle is not busy"},
                           {"", "", "PrinterComponent::IsQueueEmpty: OpenPrinter returned 1801"},
                           {kDefinitionGroup, "IsPrinterBusy", "Printer Missing is not busy"}}));
}

// ---- Bad input ----

TEST_F(DefinitionFunctionsTest, BadInputGivesOneLineAndChangesNothing) {
    // A folder with the name of an INI file leads ReadIni into its directory check, where it logs
    // an error instead of reading the path as an empty file.
    ASSERT_TRUE(MakeDirs("C:\\Pkg\\folder.ini"));
    // ReadFileVer fails in the third row because it is given two fields where FileVer passes one.
    const struct {
        const char* call;
        const char* line;
    } cases[] = {
        {R"(RunCIFDefinition("NoSuchFunction", "x", ref v))",
         "CifDefine::CallFunction: no define function <NoSuchFunction>."},
        {R"(RunCIFDefinition("ExistReg", "HKXX", "SOFTWARE\\Quill\\Setup", ref v))",
         "Registry::getRootKey: invalid root key HKXX"},
        {R"(RunCIFDefinition("ReadFileVer", "C:\\Pkg", "x", ref v))",
         "CifDefine::getDefine: Wrong number of parms for <ReadFileVer> define function."},
        {R"(ReadIni("C:\\Pkg\\folder.ini", "Main", "Key", ref v))",
         "ERROR - Cannot read the INI file C:\\Pkg\\folder.ini"},
    };
    for (const auto& c : cases) {
        Run(std::string("r = ") + c.call + ";");
        EXPECT_EQ(Number("r"), 1) << c.call;
        EXPECT_EQ(Said(), std::vector<std::string>{c.line}) << c.call;
    }
    // ReadReg looks at the registry twice when it reads nothing: each look names the root.
    Run(R"(r = ReadReg("HKXX", "SOFTWARE\\Quill\\Setup", "Path", "", "", ref v);)");
    EXPECT_EQ(Number("r"), 1);
    EXPECT_EQ(Text("v"), "");
    // Two lines mean that the first evaluation did not count as failed: its empty value passed as
    // positive, so ReadReg went on to ExistReg. Had it failed, ReadReg would have returned after
    // one line.
    EXPECT_EQ(Said(), std::vector<std::string>(2, "Registry::getRootKey: invalid root key HKXX"));
    EXPECT_TRUE(std::filesystem::is_directory(HostPath("C:\\Pkg\\folder.ini")));
}

}  // namespace
}  // namespace functiontest
