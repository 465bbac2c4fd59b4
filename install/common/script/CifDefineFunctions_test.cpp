// Tests of CifDefine::getDefine: language texts, define functions, string defines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/NlsFile.h"
#include "platform/Environment.h"
#include "platform/Registry.h"
#include "platform/testsupport/PeImageBuilder.h"
#include "script/CifDefine.h"
#include "script/DriversIni.h"
#include "script/testsupport/CifTestSupport.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// This key path carries no hive, because the define functions take the hive as a field of their
// own: the calls below write HKLM first and then spell out this same path. SetUp seeds it with one
// text value and one number.
constexpr char kQuillKey[] = "SOFTWARE\\Quill\\Setup";
// The log line of the test without a library names this folder as the one searched. It does not
// exist until a test creates it, so a test that wants a library must make the folder first.
constexpr char kLibraryFolder[] = "C:\\Pkg\\Common\\x64";

// Gives every test a script with known sections and a define set that starts without raw entries.
// What Evaluate returns therefore comes from the call text, the script, the registry and the
// standard defines, not from entries of a [Defines] section.
class CifDefineFunctionsTest : public ciftest::CifTest {
  protected:
    // The base fixture is set up first, because the registry, script and log helpers used below
    // are its own. The script has to be loaded before the define set, which receives a pointer to
    // it.
    void SetUp() override {
        CifTest::SetUp();
        SetText(kQuillKey, "Path", "D:\\Quill");
        SetDword(kQuillKey, "Level", 3);
        // The sections are shaped for the ReadIsf cases: A and C hold Key while B lacks it, and
        // Flags mixes 1, 0, an empty value and a 1 between blanks, so that the listing forms can
        // tell them apart.
        script_ = LoadScript(
            "[Install]\n"
            "InstallDir=D:\\Quill\n"
            "[A]\n"
            "Key=a\n"
            "[B]\n"
            "Other=b\n"
            "[C]\n"
            "Key=c\n"
            "[Flags]\n"
            "First=1\n"
            "Second=0\n"
            "Third=\n"
            "Fourth= 1 \n");
        // The set gets a plain pointer, so the fixture stays the owner of the script and has to
        // keep it alive as long as the set is in use.
        defines_ = std::make_unique<CifDefine>(NameValueMap{}, script_.get());
        // Drops whatever was logged while loading, since the tests compare the complete list of
        // log lines and expect to find just their own.
        ClearLog();
    }

    // The evaluation of the raw value for the component: its value, or "<false>" on failure.
    std::string Evaluate(const std::string& raw, const char* component = "") {
        // getDefine works in place: the raw text goes in and the result comes back in the same
        // variable, hence the copy. The marker "<false>" keeps a failed call apart from one that
        // succeeds with an empty text, a difference many of the tables rely on.
        CStdStr value = raw;
        return defines_->getDefine(value, component) ? std::string(value) : "<false>";
    }

    // Places the test's host-name library in the folder where VerifyHostName looks.
    static void InstallHostNameLibrary(const char* name = "testhcp.dll") {
        // A failed ASSERT returns from this helper but not from the test that called it; the test
        // is marked as failed and runs on without the library.
        ASSERT_TRUE(MakeDirs(kLibraryFolder));
        // The name has to end in hcp.dll to match the searched pattern *hcp.dll, as the default
        // does. This overload of copy_file throws if the target already exists, so one name can be
        // installed once per test.
        std::filesystem::copy_file(VANTREL_TEST_HOSTNAME_LIBRARY,
                                   HostPath(std::string(kLibraryFolder) + "\\" + name));
    }

    // Declared before defines_ because members are destroyed in reverse order: the define set goes
    // first and never outlives the script it was given.
    std::unique_ptr<IniFile> script_;
    // Held by pointer so that a test can replace the set, as the one for ReadIsf without a script
    // does.
    std::unique_ptr<CifDefine> defines_;
};

// One row of a table: the raw value and the text Evaluate should give for it, where "<false>"
// stands for a failed evaluation.
struct EvaluationCase {
    const char* raw;
    const char* expected;
};

// ---- forms of a value ----

TEST_F(CifDefineFunctionsTest, AWholeLanguageTextHasItsCommasEscaped) {
    // %List% names no section and is found in [Global], while %Setup.Title% gives its section
    // before the dot.
    UseLanguage("en", "[Global]\nList=red, green, blue\n[Setup]\nTitle=Setup\n");
    // A comma separates fields in a define value, so the commas of an inserted text are escaped:
    // "red, green, blue" becomes "red\, green\, blue". Leading blanks do not stop a value from
    // being a whole language text. Inside brackets the text is taken as a function name instead,
    // which is unknown and comes back as "%List%" unreplaced.
    const EvaluationCase cases[] = {
        {"%List%", "red\\, green\\, blue"},
        {"   %Setup.Title%", "Setup"},
        {"%Missing%", "%Missing%"},
        // With a trailing blank the value is a string define: its references are replaced, a
        // missing key by an empty text.
        {"%List% ", "red\\, green\\, blue "},
        {"<%List%>", "%List%"},
    };
    for (const EvaluationCase& c : cases) {
        EXPECT_EQ(Evaluate(c.raw), c.expected) << c.raw;
    }
}

TEST_F(CifDefineFunctionsTest, AnUnknownFunctionGivesItsCallText) {
    // The brackets are stripped, single or doubled, and outer blanks are trimmed, but the inside
    // is left as written. In "<<  Shout , $OS_ARCH$ >> " the blank before the comma stays and the
    // reference is not resolved, giving "Shout , $OS_ARCH$".
    const EvaluationCase cases[] = {
        {"<NoSuchFunction,a, b>", "NoSuchFunction,a, b"},
        {"<<  Shout , $OS_ARCH$ >> ", "Shout , $OS_ARCH$"},
        {"<   >", ""},
        {"<>", ""},
    };
    for (const EvaluationCase& c : cases) {
        EXPECT_EQ(Evaluate(c.raw), c.expected) << c.raw;
    }
    // An unknown name in a value is accepted silently. CallFunction differs: it refuses such a
    // name and logs it.
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(CifDefineFunctionsTest, FunctionNamesIgnoreCaseAndBlanks) {
    // Blanks around the name and around every field are trimmed before use; otherwise neither the
    // key nor the value name would be found.
    EXPECT_EQ(Evaluate("< readreg , HKLM , SOFTWARE\\Quill\\Setup , Path >"), "D:\\Quill");
    EXPECT_EQ(Evaluate("<GETTOKEN,a;b;c,1,;>"), "b");
}

TEST_F(CifDefineFunctionsTest, WrongArgumentCountsFailWithTheirMessage) {
    // The rows sit just outside the accepted counts: ReadReg takes three to five fields, for
    // instance, so one and six fail. A lone empty field after the name, as in "<ExistFile,>", does
    // not count as an argument. The name is kept apart from the call because the message has its
    // own spelling, ReadFileEnv for ReadEnv.
    const struct {
        const char* raw;
        const char* name;
    } cases[] = {
        {"<ReadReg,HKLM>", "ReadReg"},
        {"<ReadReg,HKLM,k,v,StopOnFail,x,y>", "ReadReg"},
        {"<ReadIni,a.ini,S>", "ReadIni"},
        {"<ReadIni,a.ini,S,K,StopOnFail,x>", "ReadIni"},
        {"<ReadIsf,A>", "ReadIsf"},
        {"<ReadIsf,A,Key,StopOnFail,x>", "ReadIsf"},
        {"<ReadFileVer>", "ReadFileVer"},
        {"<ReadFileVer,a,b>", "ReadFileVer"},
        {"<ReadEnv>", "ReadFileEnv"},
        {"<ReadEnv,a,b>", "ReadFileEnv"},
        {"<ExistFile,>", "ExistFile"},
        {"<ExistFile,a,b>", "ExistFile"},
        {"<GetPrinterInfo,Model>", "GetPrinterInfo"},
        {"<GetPrinterInfo,Model,InfFile,StopOnFail,PCL,x>", "GetPrinterInfo"},
        {"<ExistReg,HKLM>", "ExistReg"},
        {"<ShortName>", "ShortName"},
        {"<ShortName,a,b>", "ShortName"},
        {"<VerifyHostName,name>", "VerifyHostName"},
        {"<VerifyHostName,name,host,x>", "VerifyHostName"},
        {"<GetLanguageDir>", "GetLanguageDir"},
        {"<GetLanguageDir,a,b>", "GetLanguageDir"},
    };
    for (const auto& c : cases) {
        // Cleared for every row, since the check below demands exactly one line and lines of
        // earlier rows would add up.
        ClearLog();
        EXPECT_EQ(Evaluate(c.raw), "<false>") << c.raw;
        EXPECT_THAT(LogLines(), ElementsAre(std::string("CifDefine::getDefine: Wrong number of "
                                                        "parms for <") +
                                            c.name + "> define function."))
            << c.raw;
    }
}

TEST_F(CifDefineFunctionsTest, SetLabelAndGetTokenTakeAnyNumberOfArguments) {
    EXPECT_EQ(Evaluate("<GetToken>"), "");
    // The fields are text "a", index "b" and separator "c". An index that is no number counts as
    // 0, and "a" holds no "c", so the whole text is token 0. The remaining fields have no effect.
    EXPECT_EQ(Evaluate("<GetToken,a,b,c,0,extra>"), "a");
    EXPECT_EQ(Evaluate("<GetToken,x|y,1,|,extra>"), "y");
    EXPECT_EQ(Evaluate("<SetLabel,a,EQ,a,extra>"), "TRUE");
    // The missing second value does not make the call fail; it is compared as something unequal to
    // "a", so EQ gives FALSE.
    EXPECT_EQ(Evaluate("<SetLabel,a,EQ>"), "FALSE");
}

// ---- the component marker ----

TEST_F(CifDefineFunctionsTest, AComponentDependentArgumentShortCircuitsTheFunction) {
    // Each call would write a log line if it reached the registry, a file or the driver list.
    const char* const calls[] = {
        "<ReadReg,BOGUS,$CURRENT_COMP$,Value,StopOnFail>",
        "<ReadReg,BOGUS,Key,$INSTALL_DIR$,StopOnFail>",
        "<ReadIni,C:\\Missing.ini,$CURRENT_COMP$,Key,StopOnFail>",
        "<ReadIsf,$CURRENT_COMP$,Key,StopOnFail>",
        "<ReadIsf,Missing,$CURRENT_COMP$,StopOnFail>",
        "<ReadFileVer,C:\\$CURRENT_COMP$.dll>",
        "<ExistFile,$CURRENT_COMP$>",
        "<GetPrinterInfo,$CURRENT_COMP$,InfFile,StopOnFail>",
        "<GetPrinterInfo,Model,$CURRENT_COMP$,StopOnFail>",
        "<GetPrinterInfo,Model,InfFile,StopOnFail,$CURRENT_COMP$>",
        "<ExistReg,BOGUS,$CURRENT_COMP$>",
        "<SetLabel,$CURRENT_COMP$,UNKNOWN,x>",
        "<GetToken,$CURRENT_COMP$,0>",
    };
    // Evaluate passes an empty component here, so $CURRENT_COMP$ and $INSTALL_DIR$ have no value
    // yet. The call still succeeds, with MUTABLE_DEF as its result, which marks the define as one
    // to evaluate again once a component is known. A reached registry call with BOGUS and
    // StopOnFail would give "<false>" instead.
    for (const char* call : calls) {
        ClearLog();
        EXPECT_EQ(Evaluate(call), "MUTABLE_DEF") << call;
        EXPECT_THAT(LogLines(), IsEmpty()) << call;
    }
}

TEST_F(CifDefineFunctionsTest, ArgumentsThatAreNotTestedTakeTheMarkerAsText) {
    // In these positions the marker is ordinary text. ExistReg looks for a value of that name and
    // finds none, SetLabel compares "x" with the marker and finds them different, and
    // VerifyHostName returns its name field unchanged because the host $OEM$ is empty.
    EXPECT_EQ(Evaluate("<ExistReg,HKLM,SOFTWARE\\Quill\\Setup,$CURRENT_COMP$>"), "FALSE");
    EXPECT_EQ(Evaluate("<SetLabel,x,NE,$CURRENT_COMP$>"), "TRUE");
    EXPECT_EQ(Evaluate("<VerifyHostName,$CURRENT_COMP$,$OEM$>"), "MUTABLE_DEF");
}

TEST_F(CifDefineFunctionsTest, WithAComponentTheArgumentsAreResolvedForIt) {
    // The key ends in the component name, so the call can succeed only if $CURRENT_COMP$ has
    // become "Viewer" before the registry is read.
    SetText("SOFTWARE\\Quill\\Viewer", "Path", "D:\\Viewer");
    EXPECT_EQ(Evaluate("<ReadReg,HKLM,SOFTWARE\\Quill\\$CURRENT_COMP$,Path>", "Viewer"),
              "D:\\Viewer");
    // "Viewer" holds no dot, so token 0 is the whole name.
    EXPECT_EQ(Evaluate("<GetToken,$CURRENT_COMP$,0,.>", "Viewer"), "Viewer");
}

// ---- reading functions ----

TEST_F(CifDefineFunctionsTest, ReadRegReadsValuesAsText) {
    // The first rows show that hive, key and value names ignore case, that the number 3 is
    // returned as the text "3", and that a missing value in an existing key is an empty text. The
    // fallback of SetOnFail is resolved too, so D:\$OS_ARCH$ gives D:\x64; after StopOnFail the
    // same field has no effect.
    const EvaluationCase cases[] = {
        {"<ReadReg,HKLM,SOFTWARE\\Quill\\Setup,Path>", "D:\\Quill"},
        {"<ReadReg,hklm,software\\quill\\setup,LEVEL>", "3"},
        {"<ReadReg,HKLM,SOFTWARE\\Quill\\Setup,Missing>", ""},
        // A missing key: empty with success; the fallback with SetOnFail; failure with
        // StopOnFail.
        {"<ReadReg,HKLM,SOFTWARE\\Quill\\Missing,Path>", ""},
        {"<ReadReg,HKLM,SOFTWARE\\Quill\\Missing,Path,KeepGoing>", ""},
        {"<ReadReg,HKLM,SOFTWARE\\Quill\\Missing,Path,setonfail,D:\\$OS_ARCH$>", "D:\\x64"},
        {"<ReadReg,HKLM,SOFTWARE\\Quill\\Missing,Path,SetOnFail>", ""},
        {"<ReadReg,HKLM,SOFTWARE\\Quill\\Missing,Path,StopOnFail,fallback>", "<false>"},
        {"<ReadReg,HKLM,SOFTWARE\\Quill\\Missing,Path,stoponfail>", "<false>"},
    };
    for (const EvaluationCase& c : cases) {
        EXPECT_EQ(Evaluate(c.raw), c.expected) << c.raw;
    }
    // Two lines for two StopOnFail rows: a missing key stays silent when the call carries on with
    // an empty text or a fallback.
    EXPECT_THAT(LogLines(), ElementsAre("CifDefine::getDefine: <ReadReg> define function failed "
                                        "for(HKLM, SOFTWARE\\Quill\\Missing, Path)",
                                        "CifDefine::getDefine: <ReadReg> define function failed "
                                        "for(HKLM, SOFTWARE\\Quill\\Missing, Path)"));
}

TEST_F(CifDefineFunctionsTest, ReadIniReadsAKeyOfAFile) {
    ASSERT_TRUE(WriteFile("C:\\Pkg\\settings.ini", "[Paths]\nData=D:\\Data\nEmpty=\n"));
    // $CD_ROOT_DIR$ stands for C:\Pkg here, so the first two rows read the same file with
    // different letter case. A missing file, section or key all end as an empty text with success;
    // with StopOnFail a missing key becomes a failure.
    const EvaluationCase cases[] = {
        {"<ReadIni,C:\\Pkg\\settings.ini,Paths,Data>", "D:\\Data"},
        {"<ReadIni,$CD_ROOT_DIR$\\SETTINGS.INI,paths,data>", "D:\\Data"},
        {"<ReadIni,C:\\Pkg\\settings.ini,Paths,Empty>", ""},
        {"<ReadIni,C:\\Pkg\\settings.ini,Paths,Missing>", ""},
        {"<ReadIni,C:\\Pkg\\settings.ini,Missing,Data>", ""},
        {"<ReadIni,C:\\Pkg\\missing.ini,Paths,Data>", ""},
        {"<ReadIni,C:\\Pkg\\settings.ini,Paths,Missing,StopOnFail>", "<false>"},
    };
    for (const EvaluationCase& c : cases) {
        EXPECT_EQ(Evaluate(c.raw), c.expected) << c.raw;
    }
    // Looks at the last line alone, which belongs to the StopOnFail row because that row runs
    // last. Rows added after it must not log anything, or this check has to change.
    EXPECT_EQ(LogLines().back(),
              "CifDefine::getDefine: <ReadIni> define function failed for "
              "(C:\\Pkg\\settings.ini, Paths, Missing)");
}

TEST_F(CifDefineFunctionsTest, ReadIsfJoinsTheValuesOfTheScriptsSections) {
    // The first field is a list of sections split at "|", and the values found are joined with the
    // same sign. For Flags, AllKeyNames gives First and Fourth but neither Second, which is 0, nor
    // the empty Third; AllKeys gives the values 1, 0 and 1, again without the empty one. An empty
    // first field still counts as an argument, so "<ReadIsf,,Key>" is no count error.
    const EvaluationCase cases[] = {
        {"<ReadIsf,A|C,Key>", "a|c"},
        // A section that lacks the key, or is missing, contributes nothing.
        {"<ReadIsf,A|B|C,Key>", "a|c"},
        {"<ReadIsf,A|Missing|C,Key>", "a|c"},
        {"<ReadIsf,B,Key>", ""},
        {"<ReadIsf, A | C ,Key>", "a|c"},
        {"<ReadIsf,Flags,AllKeyNames>", "First|Fourth"},
        {"<ReadIsf,Flags,AllKeys>", "1|0|1"},
        {"<ReadIsf,Flags|A,allkeys>", "1|0|1|a"},
        {"<ReadIsf,,Key>", ""},
        {"<ReadIsf,A|B,Key,StopOnFail>", "<false>"},
        {"<ReadIsf,A|Missing,Key,StopOnFail>", "<false>"},
    };
    for (const EvaluationCase& c : cases) {
        EXPECT_EQ(Evaluate(c.raw), c.expected) << c.raw;
    }
    // With StopOnFail one section without the key fails the whole call, even though A had a value
    // to offer. The message names the section that failed, not the list, so "A|B" is reported as
    // B.
    EXPECT_THAT(LogLines(),
                ElementsAre("CifDefine::getDefine: <ReadIsf> define function failed for (B, Key)",
                            "CifDefine::getDefine: <ReadIsf> define function failed for (Missing, "
                            "Key)"));
}

TEST_F(CifDefineFunctionsTest, ReadIsfWithoutAScriptIsEmptyWhateverItsArguments) {
    // Replaces the set of SetUp with one that has no script. The lack of a script is decided
    // before anything else about the call: neither the missing arguments nor the component marker
    // nor StopOnFail changes the empty result, and no count message appears.
    defines_ = std::make_unique<CifDefine>(NameValueMap{}, nullptr);
    EXPECT_EQ(Evaluate("<ReadIsf,A,Key,StopOnFail>"), "");
    EXPECT_EQ(Evaluate("<ReadIsf>"), "");
    EXPECT_EQ(Evaluate("<ReadIsf,$CURRENT_COMP$,Key>"), "");
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(CifDefineFunctionsTest, ReadFileVerGivesTheVersionText) {
    platform::testsupport::VersionResourceSpec spec;
    // The version text contains commas on purpose. Each comes back as a dot with the blank after
    // it kept, so "5, 1, 2600, 0" turns into "5. 1. 2600. 0" and no comma is left that could be
    // read as a field separator.
    spec.tables = {{"040904b0", {{"FileVersion", "5, 1, 2600, 0"}}}};
    ASSERT_TRUE(MakeDirs("C:\\Pkg\\bin"));
    ASSERT_TRUE(platform::testsupport::WriteHostFile(
        HostPath("C:\\Pkg\\bin\\driver.dll"),
        platform::testsupport::BuildPeImage(platform::testsupport::PeResources::kVersion, spec)));
    // A file that exists but holds no version resource. It gives an empty text with success, just
    // as a missing file does, so a caller cannot tell the two apart by the result.
    ASSERT_TRUE(WriteFile("C:\\Pkg\\bin\\plain.txt", "text"));
    EXPECT_EQ(Evaluate("<ReadFileVer,$CD_ROOT_DIR$\\bin\\driver.dll>"), "5. 1. 2600. 0");
    EXPECT_EQ(Evaluate("<ReadFileVer,C:\\Pkg\\bin\\plain.txt>"), "");
    EXPECT_EQ(Evaluate("<ReadFileVer,C:\\Pkg\\bin\\missing.dll>"), "");
}

TEST_F(CifDefineFunctionsTest, ReadEnvExpandsEnvironmentStringsOfItsUnresolvedArgument) {
    ASSERT_TRUE(platform::SetEnvironmentVariable("QUILL_HOME", "D:\\Quill"));
    // The argument goes to the environment expansion as written. Were it resolved first,
    // %QUILL_HOME% would be treated as a language reference; the last row shows that $OS_ARCH$ is
    // left alone as well. A variable that is not set keeps its percent signs.
    const EvaluationCase cases[] = {
        {"<ReadEnv,%QUILL_HOME%\\bin>", "D:\\Quill\\bin"},
        {"<ReadEnv,%SystemRoot%>", "C:\\WINDOWS"},
        {"<ReadEnv,%NOT_SET%\\x>", "%NOT_SET%\\x"},
        {"<ReadEnv,$OS_ARCH$>", "$OS_ARCH$"},
    };
    for (const EvaluationCase& c : cases) {
        EXPECT_EQ(Evaluate(c.raw), c.expected) << c.raw;
    }
    // Takes the variable away again so that it does not stay behind for tests that run later.
    platform::SetEnvironmentVariable("QUILL_HOME", nullptr);
}

TEST_F(CifDefineFunctionsTest, ExistFileTestsFilesAndFolders) {
    ASSERT_TRUE(WriteFile("C:\\Pkg\\present.txt", "x"));
    // A folder counts as existing, but the same folder written with a trailing backslash does not,
    // so a path has to be passed without one.
    const EvaluationCase cases[] = {
        {"<ExistFile,C:\\Pkg\\present.txt>", "TRUE"}, {"<ExistFile,c:\\pkg\\PRESENT.TXT>", "TRUE"},
        {"<ExistFile,$WINDOWS_DIR$>", "TRUE"},        {"<ExistFile,$WINDOWS_DIR$\\>", "FALSE"},
        {"<ExistFile,C:\\Pkg\\absent.txt>", "FALSE"},
    };
    for (const EvaluationCase& c : cases) {
        EXPECT_EQ(Evaluate(c.raw), c.expected) << c.raw;
    }
}

// ---- a define function called with its fields ----

TEST_F(CifDefineFunctionsTest, CallFunctionKeepsACommaInsideItsField) {
    // The comma in the folder name is the point of this test: written as
    // "<ExistFile,C:\a,b\x.txt>" the path would fall into two fields and fail the argument count.
    ASSERT_TRUE(WriteFile("C:\\a,b\\x.txt", "x"));
    // Starts with a text so that the checks prove the value is replaced and not merely left alone.
    CStdStr value = "left over";
    EXPECT_TRUE(defines_->CallFunction("existfile", {"C:\\a,b\\x.txt"}, value));
    EXPECT_EQ(value, "TRUE");
    // The fields are resolved as those of a define value.
    EXPECT_TRUE(defines_->CallFunction("ReadReg", {"HKLM", "$PRODUCT_KEY$x", "Path"}, value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(defines_->CallFunction("ExistFile", {"$WINDOWS_DIR$"}, value));
    EXPECT_EQ(value, "TRUE");
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(CifDefineFunctionsTest, CallFunctionRefusesANameThatIsNoDefineFunction) {
    // Filled beforehand to show that a refused call empties the value instead of leaving the old
    // text in it.
    CStdStr value = "left over";
    EXPECT_FALSE(defines_->CallFunction("NoSuchFunction", {"a"}, value));
    EXPECT_EQ(value, "");
    // A known name passes the first check and then fails on the count, so the second message
    // carries the prefix of getDefine, not of CallFunction.
    EXPECT_FALSE(defines_->CallFunction("ExistFile", {"a", "b"}, value));
    EXPECT_THAT(LogLines(),
                ElementsAre("CifDefine::CallFunction: no define function <NoSuchFunction>.",
                            "CifDefine::getDefine: Wrong number of parms for <ExistFile> define "
                            "function."));
}

TEST_F(CifDefineFunctionsTest, ExistRegTestsKeysAndValues) {
    // With a third field the value is tested, without one the key. An empty third field counts as
    // none, so the key alone decides. In the last row the missing value decides although Path,
    // which exists, follows it.
    const EvaluationCase cases[] = {
        {"<ExistReg,HKLM,SOFTWARE\\Quill\\Setup>", "TRUE"},
        {"<ExistReg,HKLM,SOFTWARE\\Quill\\Setup,>", "TRUE"},
        {"<ExistReg,HKLM,SOFTWARE\\Quill\\Setup,Path>", "TRUE"},
        {"<ExistReg,HKLM,SOFTWARE\\Quill\\Setup,Missing>", "FALSE"},
        {"<ExistReg,HKLM,SOFTWARE\\Quill\\Missing>", "FALSE"},
        // Fields after the value name are not read.
        {"<ExistReg,HKLM,SOFTWARE\\Quill\\Setup,Path,x,,>", "TRUE"},
        {"<ExistReg,HKLM,SOFTWARE\\Quill\\Setup,,,,>", "TRUE"},
        {"<ExistReg,HKLM,SOFTWARE\\Quill\\Setup,Missing,Path>", "FALSE"},
    };
    for (const EvaluationCase& c : cases) {
        EXPECT_EQ(Evaluate(c.raw), c.expected) << c.raw;
    }
}

TEST_F(CifDefineFunctionsTest, GetPrinterInfoGivesTheInfFileOfAModel) {
    const std::string path = std::string(producttest::kConfigDir) + "\\Drivers.ini";
    // The manufacturer leads to its models, and each model has a section of its own. The two
    // streams spell their INF keys differently, PCL.INF and PSINF.X64, so the rows cover both a
    // plain key and one for the x64 architecture.
    ASSERT_TRUE(WriteFile(path,
                          "[Manufacturer]\nQuill\n"
                          "[Quill]\nQuill Laser 100\n"
                          "[Quill Laser 100]\n"
                          "DefaultDriver=PCL\n"
                          "Streams=PCL,PS\n"
                          "PCL.INF=qlpcl.inf\n"
                          "PSINF.X64=qlps64.inf\n"));
    // The driver list is loaded through a static call and no GetPrinterInfo field names the file,
    // so this must come before the rows are evaluated.
    ASSERT_TRUE(DriversIni::Initialize(path, nullptr));
    // Without a fourth field the stream is DefaultDriver, hence qlpcl.inf; with PS it is
    // qlps64.inf. The failure mode in the third field may be left empty, but its comma must stay
    // to keep the stream in fourth place.
    const EvaluationCase cases[] = {
        {"<GetPrinterInfo,Quill Laser 100,InfFile>", "qlpcl.inf"},
        {"<GetPrinterInfo,Quill Laser 100,inffile,,PS>", "qlps64.inf"},
        {"<GetPrinterInfo,Quill Laser 100,InfFile,StopOnFail,PCL>", "qlpcl.inf"},
        {"<GetPrinterInfo,Quill Laser 100,DriverName>", ""},
        {"<GetPrinterInfo,Unknown Model,InfFile>", ""},
        {"<GetPrinterInfo,Unknown Model,InfFile,StopOnFail>", "<false>"},
    };
    for (const EvaluationCase& c : cases) {
        EXPECT_EQ(Evaluate(c.raw), c.expected) << c.raw;
    }
    EXPECT_THAT(LogLines(), ElementsAre("CifDefine::getDefine: <GetPrinterInfo> define function "
                                        "failed for(Unknown Model, InfFile)"));
}

// ---- other functions ----

TEST_F(CifDefineFunctionsTest, SetLabelComparesTwoValues) {
    // With GTE:VER the values are compared as versions, so 5.1.2600 is at least 5.1. EQ ignores
    // letter case and the quotes around "X64". In the last row the two values are equal, but the
    // text between them is no known operator, which gives FALSE.
    const EvaluationCase cases[] = {
        {"<SetLabel,5.1.2600,GTE:VER,5.1>", "TRUE"},
        {"<SetLabel,$OS_ARCH$,EQ,\"X64\">", "TRUE"},
        {"<SetLabel,x64,NE,$OS_ARCH$>", "FALSE"},
        {"<SetLabel,3,$OS_ARCH$,3>", "FALSE"},
    };
    for (const EvaluationCase& c : cases) {
        EXPECT_EQ(Evaluate(c.raw), c.expected) << c.raw;
    }
}

TEST_F(CifDefineFunctionsTest, GetTokenPicksOneTokenOfAText) {
    // Indexes start at 0; one past the end or below 0 gives an empty text, and "x" is read as 0.
    // The separator ";x" is not matched as one text: that would leave a single token, and index 2
    // would be empty instead of "c". C:\WINDOWS splits at the backslash into "C:" and "WINDOWS".
    const EvaluationCase cases[] = {
        {"<GetToken,a;b;c,1,;>", "b"}, {"<GetToken,a;b;c,0,;>", "a"},
        {"<GetToken,a;b;c,3,;>", ""},  {"<GetToken,a;b;c,-1,;>", ""},
        {"<GetToken,a;b;c,x,;>", "a"}, {"<GetToken,a;b;c,2,;x>", "c"},
        {"<GetToken,,0,;>", ""},       {"<GetToken,$WINDOWS_DIR$,1,\\>", "WINDOWS"},
    };
    for (const EvaluationCase& c : cases) {
        EXPECT_EQ(Evaluate(c.raw), c.expected) << c.raw;
    }
}

TEST_F(CifDefineFunctionsTest, ShortNameFallsBackToThePath) {
    // The file has to exist for the first check, which expects the long path back without a log
    // line. A path that cannot be found is returned unchanged as well, but the failure is logged.
    ASSERT_TRUE(WriteFile("C:\\Program Files\\Quill\\app.exe", "x"));
    EXPECT_EQ(Evaluate("<ShortName,$PROGRAMFILES_DIR$\\Quill\\app.exe>"),
              "C:\\Program Files\\Quill\\app.exe");
    EXPECT_THAT(LogLines(), IsEmpty());
    EXPECT_EQ(Evaluate("<ShortName,C:\\Missing\\app.exe>"), "C:\\Missing\\app.exe");
    EXPECT_THAT(LogLines(),
                ElementsAre("CifDefine::getDefine: GetShortPathName failed with code 3"));
}

// ---- the host-name library ----

TEST_F(CifDefineFunctionsTest, VerifyHostNameWithoutAHostNeedsNoLibrary) {
    // product.ini names no OEM edition: $OEM$ is empty.
    EXPECT_EQ(Evaluate("<VerifyHostName,printsrv,$OEM$>"), "printsrv");
    // The library folder does not exist here either, so a search would have logged that it found
    // nothing. An empty log proves that an empty host ends the call before the search.
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(CifDefineFunctionsTest, VerifyHostNameWithoutALibraryKeepsTheName) {
    // A missing library does not fail the define: the call succeeds with the given name, and the
    // log shows where the search took place.
    EXPECT_EQ(Evaluate("<VerifyHostName,printsrv,10.0.0.7>"), "printsrv");
    EXPECT_THAT(LogLines(), ElementsAre("Can't locate *hcp.dll in : C:\\Pkg\\Common\\x64"));
}

TEST_F(CifDefineFunctionsTest, VerifyHostNameAsksTheHostNameLibrary) {
    // A folder whose name fits the pattern *hcp.dll. The search has to pass over it and still find
    // the library file beside it.
    ASSERT_TRUE(MakeDirs(std::string(kLibraryFolder) + "\\folderhcp.dll"));
    InstallHostNameLibrary();
    // A null logLine means that the row must not log. Both error rows still expect the given name:
    // a failed lookup is logged but does not fail the define.
    const struct {
        const char* raw;
        const char* expected;
        const char* logLine;
    } cases[] = {
        // The host resolves to the name (ignoring case): the host is taken.
        {"<VerifyHostName,PrintSrv,10.0.0.7>", "10.0.0.7", nullptr},
        {"<VerifyHostName,other,10.0.0.7>", "other", nullptr},
        // A name longer than the first buffer is asked for again with the size needed.
        {"<VerifyHostName,print-server-with-a-long-name.office.example,10.0.0.8>", "10.0.0.8",
         nullptr},
        {"<VerifyHostName,printsrv,10.0.0.99>", "printsrv",
         "ResolveHostName failed with error code : 11001"},
        {"<VerifyHostName,printsrv,10.0.0.10>", "printsrv",
         "ResolveHostName failed with error code : 122"},
    };
    for (const auto& c : cases) {
        ClearLog();
        EXPECT_EQ(Evaluate(c.raw), c.expected) << c.raw;
        // Two branches are needed because a null pointer cannot serve as the expected text of a
        // log line.
        if (c.logLine == nullptr) {
            EXPECT_THAT(LogLines(), IsEmpty()) << c.raw;
        } else {
            EXPECT_THAT(LogLines(), ElementsAre(c.logLine)) << c.raw;
        }
    }
}

TEST_F(CifDefineFunctionsTest, VerifyHostNameKeepsTheNameWhenTheLibraryDoesNotLoad) {
    ASSERT_TRUE(MakeDirs(kLibraryFolder));
    // The name fits the search pattern, so this file is found, but it is not a library that can be
    // loaded. The name is kept without a log line, unlike in the case where no file is found.
    ASSERT_TRUE(platform::testsupport::WriteHostFile(
        HostPath(std::string(kLibraryFolder) + "\\windowshcp.dll"),
        platform::testsupport::BuildPeImage(platform::testsupport::PeResources::kNone)));
    EXPECT_EQ(Evaluate("<VerifyHostName,printsrv,10.0.0.7>"), "printsrv");
    EXPECT_THAT(LogLines(), IsEmpty());
}

// ---- language folders ----

TEST_F(CifDefineFunctionsTest, GetLanguageDirChoosesASubFolderForTheLanguage) {
    // Docs offers an English folder and Docs2 does not, which separates the fallback to "en" from
    // the one to the first folder. EN is in capitals while the expected result is "en".
    for (const char* folder : {"C:\\Pkg\\Docs\\de", "C:\\Pkg\\Docs\\EN", "C:\\Pkg\\Docs\\fr",
                               "C:\\Pkg\\Docs2\\de", "C:\\Pkg\\Docs2\\fr"}) {
        ASSERT_TRUE(MakeDirs(folder));
    }
    // A plain file with the name of a language. It must not be taken for a language folder, so
    // asking for "es" ends at "en".
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Docs\\es", "a file, not a folder"));
    const std::string nls = std::string(producttest::kConfigDir) + "\\nls\\";
    // The content is a minimal language text; what matters for the choice of the folder is which
    // language files exist.
    ASSERT_TRUE(WriteFile(nls + "en.nls", "[Global]\nX=1\n"));
    ASSERT_TRUE(WriteFile(nls + "fr.nls", "[Global]\nX=1\n"));
    PathObject nlsFolder;
    nlsFolder.SetDir(nls);

    // The user's locale (en_US) matches a language file: the current language is wanted.
    NlsFile::InitializeFromFiles(nlsFolder, "fr");
    EXPECT_EQ(Evaluate("<GetLanguageDir,$CD_ROOT_DIR$\\Docs>"), "fr");
    NlsFile::InitializeFromFiles(nlsFolder, "es");
    EXPECT_EQ(Evaluate("<GetLanguageDir,C:\\Pkg\\Docs>"), "en");

    // No language file matches the user's locale: the locale is wanted, then "en", then the
    // first folder.
    ASSERT_TRUE(WriteFile(nls + "de.nls", "[Global]\nX=1\n"));
    // With en.nls gone and de.nls added, no file matches the locale en_US any more. The set of
    // files has changed, so the language has to be initialized again before the next calls.
    std::filesystem::remove(HostPath(nls + "en.nls"));
    NlsFile::InitializeFromFiles(nlsFolder, "fr");
    // "fr" is still the current language and Docs has a folder for it, yet the result is "en"
    // because the locale now decides. Docs2 has no English folder and gives its first, "de"; a
    // folder that does not exist gives "en".
    EXPECT_EQ(Evaluate("<GetLanguageDir,C:\\Pkg\\Docs>"), "en");
    EXPECT_EQ(Evaluate("<GetLanguageDir,C:\\Pkg\\Docs2>"), "de");
    EXPECT_EQ(Evaluate("<GetLanguageDir,C:\\Pkg\\Missing>"), "en");
}

}  // namespace
