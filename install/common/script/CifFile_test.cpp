/*
 * Exercises CifFile and CifSection against small component files written inline: action lines,
 * condition lists, defines, platform values, external requirements and the install folder. A test
 * hands its text to LoadCif, which leaves the file uninitialised when the third argument is false,
 * then reads through GetActions, GetPlatformValue, GetExtReq or the Value helper and compares the
 * resolved text. Conditions for XP hold on the test machine until UseWindows switches it. Log text
 * counts as behaviour, so the tests that check it call ClearLog after loading.
 */
#include "script/CifFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/testsupport/CifTestSupport.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Adds a helper that runs GetActions and converts the lines to std::string for the matchers. Its
// list starts empty on each call, so tests about a caller's earlier entries call GetActions
// directly.
class CifFileTest : public ciftest::CifTest {
  protected:
    // The action lines of a relative section, and whether GetActions succeeded.
    static std::vector<std::string> Actions(CifFile& cif, const char* component, const char* suffix,
                                            bool relative = true, bool* result = nullptr) {
        std::vector<CStdStr> actions;
        const bool succeeded = cif.GetActions(component, suffix, actions, relative);
        if (result != nullptr) {
            *result = succeeded;
        }
        return {actions.begin(), actions.end()};
    }
};

// ---- action sections ----

TEST_F(CifFileTest, ReadsTheValueOnlyLinesOfAnActionSectionInOrder) {
    // There is no "_64" section here, so the plain one is read. The line with a name in front of
    // "=" is an ordinary entry, not a value-only line, and must not turn up among the actions.
    auto cif = LoadCif(
        "[Tool_Actions]\n"
        "CopyFile,a.dll,$SYSTEM_DIR$\n"
        "Name=not an action\n"
        "RegistryEntry,HKLM,Software\\Test,Value,1\n"
        "RunProgram,setup.exe\n");
    EXPECT_THAT(Actions(*cif, "Tool", "_Actions"),
                ElementsAre("CopyFile,a.dll,C:\\WINDOWS\\system32",
                            "RegistryEntry,HKLM,Software\\Test,Value,1", "RunProgram,setup.exe"));
}

// Presence of the "_64" section decides, not its content: Tool gets an empty list rather than
// x86.dll, while Other, which has no such section, falls back to its plain one.
TEST_F(CifFileTest, PrefersThe64BitSectionEvenWhenItIsEmpty) {
    auto cif = LoadCif(
        "[Tool_Actions]\n"
        "CopyFile,x86.dll\n"
        "[Tool_Actions_64]\n"
        "[Other_Actions]\n"
        "CopyFile,only.dll\n");
    bool result = false;
    EXPECT_THAT(Actions(*cif, "Tool", "_Actions", true, &result), IsEmpty());
    EXPECT_TRUE(result);
    EXPECT_THAT(Actions(*cif, "Other", "_Actions"), ElementsAre("CopyFile,only.dll"));
}

TEST_F(CifFileTest, AMissingRelativeSectionIsAnEmptyListWithoutALogLine) {
    auto cif = LoadCif("[Tool]\nVersion=1\n");
    ClearLog();
    // The entry put in beforehand shows that GetActions appends and leaves the caller's list alone
    // when the section is missing.
    std::vector<CStdStr> actions{"earlier"};
    EXPECT_TRUE(cif->GetActions("Tool", "_Cleanup", actions, true));
    EXPECT_THAT(actions, ElementsAre("earlier"));
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(CifFileTest, ASectionNamedWholeIsTakenAsNamedAndAMissingOneIsLogged) {
    auto cif = LoadCif(
        "[Extra]\n"
        "CopyFile,plain.dll\n"
        "[Extra_64]\n"
        "CopyFile,wide.dll\n");
    EXPECT_THAT(Actions(*cif, "Tool", "Extra", false), ElementsAre("CopyFile,plain.dll"));
    ClearLog();
    bool result = false;
    EXPECT_THAT(Actions(*cif, "Tool", "Missing", false, &result), IsEmpty());
    EXPECT_TRUE(result);
    EXPECT_THAT(LogLines(),
                ElementsAre("CifFile::GetActions: Invalid section Missing in Component Tool"));
}

// Platform names in one list are alternatives, so "[XP,VISTA]" holds on XP. A label such as 2K_XP
// must hold as well as the platform, which is why "[2K_XP,VISTA]" fails there. Blanks inside the
// brackets are ignored, but the one after "]" stays in the action, and an empty list always holds.
TEST_F(CifFileTest, ConditionListsFilterTheLines) {
    const char* text =
        "[Tool_Actions_64]\n"
        "[XP,VISTA]CopyFile,xp-or-vista\n"
        "[2K]CopyFile,2000\n"
        "[xp]CopyFile,xp-lower-case\n"
        "[2K_XP]CopyFile,label\n"
        "[2K_XP,VISTA]CopyFile,label-and-vista\n"
        "[TRUE]CopyFile,always\n"
        "[FALSE]CopyFile,never\n"
        "[ XP ] CopyFile,blank-kept\n"
        "[]CopyFile,empty-list\n";
    auto cif = LoadCif(text);
    EXPECT_THAT(Actions(*cif, "Tool", "_Actions"),
                ElementsAre("CopyFile,xp-or-vista", "CopyFile,xp-lower-case", "CopyFile,label",
                            "CopyFile,always", " CopyFile,blank-kept", "CopyFile,empty-list"));

    // The same loaded file is filtered again, so conditions have to be matched at each GetActions
    // call and not once at loading.
    UseWindows(machinetest::kWin2000);
    EXPECT_THAT(
        Actions(*cif, "Tool", "_Actions"),
        ElementsAre("CopyFile,2000", "CopyFile,label", "CopyFile,always", "CopyFile,empty-list"));
}

// The label depends on the order of calls: the first GetActions runs before the requirement is
// evaluated and skips the LEGACY_PORT line. Once IsExtReqSatisfied has returned 0, the same call
// lets it through.
TEST_F(CifFileTest, RequirementLabelsEnableLinesOnceTheRequirementsAreEvaluated) {
    auto cif = LoadCif(
        "[Tool_ExtReq]\n"
        "TRUE,EQ,TRUE,,LEGACY_PORT\n"
        "Error:no port\n"
        "[Tool_Actions]\n"
        "[LEGACY_PORT]AddPort,legacy\n"
        "[FALSE]AddPort,never\n"
        "AddPort,standard\n");
    EXPECT_THAT(Actions(*cif, "Tool", "_Actions"), ElementsAre("AddPort,standard"));

    CifExtReq* extReq = cif->GetExtReq("Tool", "_ExtReq");
    ASSERT_NE(extReq, nullptr);
    ASSERT_TRUE(extReq->isValid());
    ASSERT_EQ(extReq->IsExtReqSatisfied(), 0);
    EXPECT_THAT(Actions(*cif, "Tool", "_Actions"),
                ElementsAre("AddPort,legacy", "AddPort,standard"));
}

// References are resolved before the condition list is looked for: the line becomes
// "[XP]CopyFile,xp.dll" first, and is then filtered like any other.
TEST_F(CifFileTest, AConditionListMayComeFromADefine) {
    auto cif = LoadCif(
        "[Defines]\n"
        "ONLY_XP=[XP]\n"
        "[Tool_Actions]\n"
        "$ONLY_XP$CopyFile,xp.dll\n");
    EXPECT_THAT(Actions(*cif, "Tool", "_Actions"), ElementsAre("CopyFile,xp.dll"));
    UseWindows(machinetest::kWin2000);
    EXPECT_THAT(Actions(*cif, "Tool", "_Actions"), IsEmpty());
}

// One malformed line discards everything, including the valid first action and the entry the
// caller had put in. Numbering starts at 1, so the second line is reported as #2, and the log
// names the suffix as passed, without "_64".
TEST_F(CifFileTest, AnOpenConditionListEmptiesTheListAndNamesTheAction) {
    auto cif = LoadCif(
        "[Tool_Actions_64]\n"
        "CopyFile,first\n"
        "[XP CopyFile,second\n"
        "CopyFile,third\n");
    ClearLog();
    std::vector<CStdStr> actions{"from the caller"};
    EXPECT_FALSE(cif->GetActions("Tool", "_Actions", actions, true));
    EXPECT_THAT(actions, IsEmpty());
    EXPECT_THAT(LogLines(), ElementsAre("CifFile::GetActions: Incorrect Action format for action "
                                        "#2 ; Component=Tool, Section=_Actions, CIF=" +
                                        std::string(ciftest::kCifPath)));
}

// ---- values and defines ----

TEST_F(CifFileTest, GetPlatformValueTakesTheFirstEntryOfTheName) {
    // The first entry with the wanted name settles the result: "[VISTA]Requires=A" fails on XP and
    // the unconditional entry below it is not tried. With "[XPRequires" the bracket never closes,
    // so the whole text is the name and does not match. A false return is shown as "<false>".
    const struct {
        const char* section;
        const char* expected;
    } cases[] = {
        {"[Tool]\n[VISTA]Requires=A\nRequires=B\n", "<false>"},
        {"[Tool]\nRequires=B\n[VISTA]Requires=A\n", "B"},
        {"[Tool]\n[XP]Requires=A\nRequires=B\n", "A"},
        {"[Tool]\n[XP,LABEL]Requires=A\n", "<false>"},
        {"[Tool]\n[XPRequires=A\n", "<false>"},
        {"[Tool]\nOther=A\n", "<false>"},
        {"[Tool]\n[TRUE]requires=$OS_ARCH$\n", "x64"},
    };
    for (const auto& c : cases) {
        auto cif = LoadCif(c.section);
        CStdStr value = "untouched";
        const bool found = cif->GetCifSection("Tool")->GetPlatformValue("Requires", value);
        EXPECT_EQ(found ? std::string(value) : std::string("<false>"), c.expected) << c.section;
    }
}

// In Price the first pair is "$5 and $", which no define matches. The scan resumes behind its
// second dollar sign, where "X$" has only one left, so $X$ is not replaced even though X is
// defined.
TEST_F(CifFileTest, ReferencesPairFromLeftToRightAndUnresolvedOnesStay) {
    auto cif = LoadCif(
        "[Defines]\n"
        "X=ex\n"
        "[Tool]\n"
        "Price=cost $5 and $X$\n"
        "Twice=$X$-$X$\n"
        "Unknown=$NOT_DEFINED$\\file.dll\n"
        "Lone=100$\n");
    EXPECT_EQ(Value(*cif, "Tool", "Price"), "cost $5 and $X$");
    EXPECT_EQ(Value(*cif, "Tool", "Twice"), "ex-ex");
    EXPECT_EQ(Value(*cif, "Tool", "Unknown"), "$NOT_DEFINED$\\file.dll");
    EXPECT_EQ(Value(*cif, "Tool", "Lone"), "100$");
}

TEST_F(CifFileTest, TheWithDuplicatesCursorAndAnUninitialisedFileGiveValuesAsWritten) {
    auto cif = LoadCif("[Tool]\nPath=$WINDOWS_DIR$\\x\n", nullptr, false);
    EXPECT_FALSE(cif->IsInitialized());
    EXPECT_EQ(Value(*cif, "Tool", "Path"), "$WINDOWS_DIR$\\x");

    ASSERT_TRUE(cif->Initialize(nullptr));
    EXPECT_EQ(Value(*cif, "Tool", "Path"), "C:\\WINDOWS\\x");
    CifSection* section = cif->GetCifSection("Tool");
    // Both cursor calls read the same entry, which shows that resolving works on the copy handed
    // out and leaves the stored value unchanged.
    ASSERT_TRUE(section->First());
    CStdStr name;
    CStdStr value;
    ASSERT_TRUE(section->GetCurrentValueWithDups(name, value));
    EXPECT_EQ(value, "$WINDOWS_DIR$\\x");
    ASSERT_TRUE(section->GetCurrentValue(name, value));
    EXPECT_EQ(value, "C:\\WINDOWS\\x");

    cif->ResetDefines();
    EXPECT_FALSE(cif->IsInitialized());
    EXPECT_EQ(Value(*cif, "Tool", "Path"), "$WINDOWS_DIR$\\x");
}

// A section made after SetComponent has to receive both the define set and the component from the
// file. CURRENT_COMP gives the last part of "Group.Tool".
TEST_F(CifFileTest, SectionsCreatedAfterInitialisationResolveToo) {
    auto cif = LoadCif("[Tool]\n");
    cif->SetComponent("Group.Tool");
    cif->GetOrCreateSection("Later")->SetValue("Name", "$CURRENT_COMP$");
    EXPECT_EQ(Value(*cif, "Later", "Name"), "Tool");
}

TEST_F(CifFileTest, SetValueOnANewSectionCreatesASectionThatResolvesDefines) {
    auto cif = LoadCif("[Defines]\nX=ex\n[Tool]\n");
    cif->SetValue("Later", "Name", "$X$\\$WINDOWS_DIR$");
    EXPECT_EQ(cif->GetValue("Later", "Name"), "ex\\C:\\WINDOWS");
    EXPECT_EQ(Value(*cif, "Later", "Name"), "ex\\C:\\WINDOWS");
}

TEST_F(CifFileTest, ExternalRequirementsAreReadOnceWithTheirDefinesResolved) {
    auto cif = LoadCif(
        "[Defines]\n"
        "NEEDED=5.1\n"
        "[Tool_ExtReq]\n"
        "5.2,GTE:VER,$NEEDED$,,NEW_ENOUGH\n"
        "Error:too old\n"
        "[Empty_ExtReq]\n");
    // The different case must find the same section and the same kept object as the second call.
    // Its label is added because 5.2 is at least the 5.1 that $NEEDED$ resolves to.
    CifExtReq* extReq = cif->GetExtReq("tool", "_extreq");
    ASSERT_NE(extReq, nullptr);
    EXPECT_EQ(cif->GetExtReq("Tool", "_ExtReq"), extReq);
    EXPECT_EQ(extReq->IsExtReqSatisfied(), 0);
    std::vector<CStdStr> labels;
    EXPECT_TRUE(extReq->AddLabels(labels));
    EXPECT_THAT(labels, ElementsAre("NEW_ENOUGH"));

    EXPECT_EQ(cif->GetExtReq("Empty", "_ExtReq"), nullptr);
    EXPECT_EQ(cif->GetExtReq("Missing", "_ExtReq"), nullptr);
}

TEST_F(CifFileTest, GetInstallDirGivesTheInstallFolderOfTheComponent) {
    UseProductIni("[GENERAL]\nProductKey=Quill Printer\n");
    // Declared before the file so that it is destroyed after it, since the define set keeps using
    // the script.
    auto script = LoadScript("[Install]\n[Tool]\nInstallDir=D:\\Tools\\\n");
    auto cif = LoadCif("[Tool]\n", script.get());
    CStdStr folder = "stale";
    // The stale text must be overwritten in each case. Tool's own InstallDir loses its trailing
    // backslash, and Other, without one, gets the product's folder.
    cif->GetInstallDir(folder, "Group.Tool");
    EXPECT_EQ(folder, "D:\\Tools");
    cif->GetInstallDir(folder, "Group.Other");
    EXPECT_EQ(folder, "C:\\Program Files\\Quill Printer");

    cif->ResetDefines();
    cif->GetInstallDir(folder, "Group.Tool");
    EXPECT_EQ(folder, "");
}

TEST_F(CifFileTest, DefinesAreEvaluatedInTheLanguageOfTheFile) {
    // English is loaded last, so it is the language the new file starts with. The empty
    // SetLanguage must not change that, and only "de" does.
    UseLanguage("de", "[Global]\nGreeting=Hallo\n");
    UseLanguage("en", "[Global]\nGreeting=Hello\n");
    auto cif = LoadCif(
        "[Defines]\n"
        "GREETING=%Greeting%\n"
        "[Tool]\n"
        "Text=$GREETING$ $LANGUAGE$\n",
        nullptr, false);
    EXPECT_EQ(cif->GetLanguage(), "en");
    cif->SetLanguage("");
    cif->SetLanguage("de");
    ASSERT_TRUE(cif->Initialize(nullptr));
    EXPECT_EQ(Value(*cif, "Tool", "Text"), "Hallo de");
    // The messages are those of the language in force before.
    EXPECT_EQ(NlsFile::GetLanguage(), "en");
    EXPECT_EQ(NlsFile::GetString("Greeting"), "Hello");
}

}  // namespace
