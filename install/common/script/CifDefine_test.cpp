/*
 * Checks how a define set is built from raw entries and how its values reach the section values of
 * a script. Many tests load a text with a [Defines] section, choose a component with SetComponent
 * and read a key through Value, so a reference runs from the section value into the define set and
 * on to the script, product.ini or the language texts. SetComponent can be called again on the
 * same object, and later reads follow the new component. Other tests build CifDefine directly: its
 * constructor already evaluates the entries and logs failures, and Lookup then shows which names
 * have a value.
 */
#include "script/CifDefine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/testsupport/CifTestSupport.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Adds a lookup helper for tests that build a define set themselves instead of going through a
// loaded text.
class CifDefineTest : public ciftest::CifTest {
  protected:
    // The value of the reference for the component; "<false>" when the lookup fails.
    static std::string Lookup(CifDefine& defines, const char* component, const char* reference) {
        // The reference is passed with its dollar signs. As a failed lookup is turned into
        // "<false>", a name that stays unset cannot be mistaken for one with an empty value.
        CStdStr value;
        return defines.Lookup(component, reference, value) ? std::string(value) : "<false>";
    }
};

TEST_F(CifDefineTest, SplitsAComponentTextIntoPathAndName) {
    // The last "#" splits first: "A.B#C#D" gives the path "A.B#C" and the name "D". Without a "#"
    // the path is the whole text and the name follows the last dot. A separator in first place
    // cuts nothing off the path, and a leading dot even stays in the name, so ".Utility" is
    // returned whole in both.
    const struct {
        const char* component;
        const char* path;
        const char* name;
    } cases[] = {
        {"Tools.Utility", "Tools.Utility", "Utility"},
        {"Tools.Utility#Help", "Tools.Utility", "Help"},
        {"Utility", "Utility", "Utility"},
        {".Utility", ".Utility", ".Utility"},
        {"#Help", "#Help", "Help"},
        {"A.B#C#D", "A.B#C", "D"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        CStdStr path;
        CStdStr name;
        CifDefine::SplitComponent(c.component, path, name);
        EXPECT_EQ(path, c.path) << c.component;
        EXPECT_EQ(name, c.name) << c.component;
    }
}

TEST_F(CifDefineTest, CurrentCompIsTheNameOfTheComponent) {
    // The name is reached in three ways: directly, through a define, and with blanks inside the
    // dollar signs, which are ignored in both places.
    auto cif = LoadCif(
        "[Defines]\n"
        "HELP_FILE=$CURRENT_COMP$.chm\n"
        "BLANKS=$ CURRENT_COMP $\n"
        "[Tool]\n"
        "Direct=$CURRENT_COMP$\n"
        "Help=$HELP_FILE$\n"
        "Blanks=$BLANKS$|$ CURRENT_COMP $\n");
    const struct {
        const char* component;
        const char* name;
    } cases[] = {
        {"Tools.Utility", "Utility"},
        {"Tools.Utility#Help", "Help"},
    };
    for (const auto& c : cases) {
        // The same object is switched from one component to the next, so HELP_FILE must not keep
        // the value of the first: it gives Utility.chm and then Help.chm.
        cif->SetComponent(c.component);
        const std::string name = c.name;
        EXPECT_EQ(Value(*cif, "Tool", "Direct"), name) << c.component;
        EXPECT_EQ(Value(*cif, "Tool", "Help"), name + ".chm") << c.component;
        EXPECT_EQ(Value(*cif, "Tool", "Blanks"), name + "|" + name) << c.component;
    }
}

TEST_F(CifDefineTest, InstallDirIsSearchedInTheScriptFromTheComponentUp) {
    // The product key supplies the last resort: without a usable InstallDir the folder is the
    // program files folder plus "Quill Printer".
    UseProductIni("[GENERAL]\nProductKey=Quill Printer\n");
    // For A.B.C the sections C, B, A and then Install are tried. An empty InstallDir counts as
    // missing and the search goes on, so the second row skips C and takes D:\InB. A trailing
    // backslash is removed, otherwise "\bin" would follow a second one. A section outside the
    // component path, such as Other, is not consulted.
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        {"[C]\nInstallDir=D:\\InC\\\n[B]\nInstallDir=D:\\InB\n[Install]\nInstallDir=D:\\All",
         "D:\\InC"},
        {"[C]\nInstallDir=\n[B]\nInstallDir=D:\\InB\n[A]\nInstallDir=D:\\InA", "D:\\InB"},
        {"[A]\nInstallDir=D:\\InA\n[Install]\nInstallDir=D:\\All", "D:\\InA"},
        {"[Install]\nInstallDir=D:\\All\\", "D:\\All"},
        // An empty install folder would put the component at the root of a drive.
        {"[Install]\nInstallDir=", "C:\\Program Files\\Quill Printer"},
        {"[Install]\nOther=1", "C:\\Program Files\\Quill Printer"},
        {"[Other]\nInstallDir=D:\\Other", "C:\\Program Files\\Quill Printer"},
    };
    for (const auto& c : cases) {
        // Declared before the loaded text, which receives a plain pointer to it, so that the
        // script is destroyed last.
        auto script = LoadScript(c.script);
        auto cif = LoadCif("[Tool]\nDir=$INSTALL_DIR$\\bin\n", script.get());
        cif->SetComponent("A.B.C");
        EXPECT_EQ(Value(*cif, "Tool", "Dir"), std::string(c.expected) + "\\bin") << c.script;
    }
}

TEST_F(CifDefineTest, InstallDirWithoutScriptOrProductKey) {
    auto cif = LoadCif("[Tool]\nDir=$INSTALL_DIR$\n");
    cif->SetComponent("A.B.C");
    EXPECT_EQ(Value(*cif, "Tool", "Dir"), "C:\\Program Files");

    // Changed after the first read and without loading again: the second read already shows the
    // new key, so the folder is worked out when the value is read, not once at load time.
    UseProductIni("[GENERAL]\nProductKey=Quill\n");
    EXPECT_EQ(Value(*cif, "Tool", "Dir"), "C:\\Program Files\\Quill");
}

TEST_F(CifDefineTest, AnInstallDirEntryTurnsComponentModeOff) {
    // This folder would win if the script were searched for component C. It is there to prove that
    // the entry in [Defines] takes its place.
    auto script = LoadScript("[C]\nInstallDir=D:\\InC\n");
    auto cif = LoadCif(
        "[Defines]\n"
        "INSTALL_DIR=$PROGRAMFILES_DIR$\\Fixed\\\n"
        "BIN=$INSTALL_DIR$\\bin\n"
        "[Tool]\n"
        "Dir=$INSTALL_DIR$\n"
        "Bin=$BIN$\n",
        script.get());
    cif->SetComponent("A.B.C");
    EXPECT_EQ(Value(*cif, "Tool", "Dir"), "C:\\Program Files\\Fixed");
    EXPECT_EQ(Value(*cif, "Tool", "Bin"), "C:\\Program Files\\Fixed\\bin");
    // Asking for a quite different component gives the same folder, because an entry with a fixed
    // value no longer depends on the component.
    CStdStr folder;
    cif->GetInstallDir(folder, "X.Y");
    EXPECT_EQ(folder, "C:\\Program Files\\Fixed");
}

TEST_F(CifDefineTest, AnInstallDirEntryThatDependsOnTheComponentIsEvaluatedPerComponent) {
    // Since the entry contains $CURRENT_COMP$, it cannot be settled at load time and is evaluated
    // for the component that is set; BIN, which builds on it, follows along.
    auto cif = LoadCif(
        "[Defines]\n"
        "INSTALL_DIR=$PROGRAMFILES_DIR$\\$CURRENT_COMP$\\\n"
        "BIN=$INSTALL_DIR$\\bin\n"
        "[Tool]\n"
        "Dir=$INSTALL_DIR$\n"
        "Bin=$BIN$\n");
    cif->SetComponent("Group.Viewer");
    EXPECT_EQ(Value(*cif, "Tool", "Dir"), "C:\\Program Files\\Viewer");
    EXPECT_EQ(Value(*cif, "Tool", "Bin"), "C:\\Program Files\\Viewer\\bin");
}

TEST_F(CifDefineTest, InsideADefineOfAComponentInstallDirIsSearchedForTheComponentName) {
    auto script = LoadScript("[C]\nInstallDir=D:\\InC\n[B]\nInstallDir=D:\\InB\n");
    auto cif = LoadCif(
        "[Defines]\n"
        "BIN=$INSTALL_DIR$\\$CURRENT_COMP$\n"
        "[Tool]\n"
        "Bin=$BIN$\n"
        "Dir=$INSTALL_DIR$\n",
        script.get());
    // Here path and name lead to the same section: the last part of A.B.C is C, so the define
    // finds D:\InC and adds the name.
    cif->SetComponent("A.B.C");
    EXPECT_EQ(Value(*cif, "Tool", "Bin"), "D:\\InC\\C");
    // The two ways part here. A direct reference searches along the path A.B and finds section B,
    // while inside BIN the search uses the name D, for which there is no section. BIN therefore
    // falls back to the program files folder.
    cif->SetComponent("A.B#D");
    EXPECT_EQ(Value(*cif, "Tool", "Dir"), "D:\\InB");
    EXPECT_EQ(Value(*cif, "Tool", "Bin"), "C:\\Program Files\\D");
}

TEST_F(CifDefineTest, StandardDefinesReplaceDefinesEntriesOfTheSameName) {
    UseProductIni("[GENERAL]\nProductKey=Quill\nOEMDisplay=Quill OEM\n");
    // The entry WINDOWS_DIR loses against the standard define of that name, for direct use and for
    // OWN, which refers to it. Defining a standard name in a script thus has no effect.
    auto cif = LoadCif(
        "[Defines]\n"
        "WINDOWS_DIR=D:\\NotWindows\n"
        "OWN=$WINDOWS_DIR$\\own\n"
        "[Tool]\n"
        "Windows=$WINDOWS_DIR$\n"
        "Own=$OWN$\n"
        "Product=$PRODUCT_KEY$/$OEM$/$OS_ARCH$/$IS_OS_NT$\n");
    EXPECT_EQ(Value(*cif, "Tool", "Windows"), "C:\\WINDOWS");
    EXPECT_EQ(Value(*cif, "Tool", "Own"), "C:\\WINDOWS\\own");
    EXPECT_EQ(Value(*cif, "Tool", "Product"), "Quill/Quill OEM/x64/FALSE");
}

TEST_F(CifDefineTest, SystemVariablesThatAreNoStandardDefinesServeStringDefines) {
    // HEX_LANG has a value while a define is evaluated, so ARCH can use it; written directly in a
    // section value it stays as text. A script that needs it there has to wrap it in a define.
    auto cif = LoadCif(
        "[Defines]\n"
        "ARCH=$OS_ARCH$-$HEX_LANG$\n"
        "[Tool]\n"
        "Arch=$ARCH$\n"
        "Direct=$HEX_LANG$\n");
    EXPECT_EQ(Value(*cif, "Tool", "Arch"), "x64-0x409");
    // In a section value only defines count.
    EXPECT_EQ(Value(*cif, "Tool", "Direct"), "$HEX_LANG$");
}

TEST_F(CifDefineTest, LanguageReferencesOfAStringDefineHaveTheirCommasEscaped) {
    UseProductIni("[GENERAL]\nProductKey=Quill\n");
    UseLanguage("en", "[Setup]\nTitle=Setup, Install, Remove\n");
    // TITLE mixes a language text with other text and WHOLE consists of nothing else; the commas
    // are escaped in both. The single percent sign of PERCENT opens no reference and stays.
    auto cif = LoadCif(
        "[Defines]\n"
        "TITLE=%Setup.Title% for $PRODUCT_KEY$\n"
        "WHOLE=%Setup.Title%\n"
        "PERCENT=100%\n"
        "[Tool]\n"
        "Title=$TITLE$\n"
        "Whole=$WHOLE$\n"
        "Percent=$PERCENT$\n");
    EXPECT_EQ(Value(*cif, "Tool", "Title"), "Setup\\, Install\\, Remove for Quill");
    EXPECT_EQ(Value(*cif, "Tool", "Whole"), "Setup\\, Install\\, Remove");
    EXPECT_EQ(Value(*cif, "Tool", "Percent"), "100%");
}

TEST_F(CifDefineTest, AFailingEntryStaysUnsetAndTheStandardDefinesStay) {
    // The failure spreads to AFTER, which depends on BROKEN, but not to GOOD or the standard
    // defines. An unset reference stays visible in the value, so "$BROKEN$\x.dll" does not shrink
    // to "\x.dll".
    auto cif = LoadCif(
        "[Defines]\n"
        "BROKEN=<ReadReg,HKLM,Software\\Missing,Value,StopOnFail>\n"
        "AFTER=$BROKEN$\\after\n"
        "GOOD=fine\n"
        "[Tool]\n"
        "Dll=$WINDOWS_DIR$\\system32\\x.dll\n"
        "Broken=$BROKEN$\\x.dll\n"
        "After=$AFTER$\n"
        "Good=$GOOD$\n");
    EXPECT_EQ(Value(*cif, "Tool", "Dll"), "C:\\WINDOWS\\system32\\x.dll");
    EXPECT_EQ(Value(*cif, "Tool", "Broken"), "$BROKEN$\\x.dll");
    EXPECT_EQ(Value(*cif, "Tool", "After"), "$AFTER$");
    EXPECT_EQ(Value(*cif, "Tool", "Good"), "fine");
}

TEST_F(CifDefineTest, AFailingEntryIsLoggedAndTheSetReportsIt) {
    NameValueMap raw{{"BROKEN", "<ReadReg,HKLM,Software\\Missing,Value,StopOnFail>"},
                     {"GOOD", "fine"}};
    // Has to come before the construction, because the constructor evaluates the entries and
    // writes the lines checked below.
    ClearLog();
    CifDefine defines(raw, nullptr);
    EXPECT_THAT(LogLines(),
                ElementsAre("CifDefine::getDefine: <ReadReg> define function failed for(HKLM, "
                            "Software\\Missing, Value)",
                            "CifDefine::evaluateDefines: define $BROKEN$ could not be evaluated "
                            "and stays unset"));
    // A further evaluation reports the failure through its result, yet the entries that did
    // succeed remain available.
    EXPECT_FALSE(defines.evaluateDefines());
    EXPECT_EQ(Lookup(defines, "Tool", "$GOOD$"), "fine");
    EXPECT_EQ(Lookup(defines, "Tool", "$SYSTEM_DIR$"), "C:\\WINDOWS\\system32");
}

TEST_F(CifDefineTest, ADefineThatRefersToItselfFails) {
    // firstLine is the message from the innermost level. For the pair, PONG leads to PING, whose
    // text "$PONG$" asks for the name already being resolved, so the first message quotes the text
    // of PING but names $PONG$.
    const struct {
        NameValueMap raw;
        const char* name;
        std::string firstLine;
    } cases[] = {
        {{{"SELF", "x$SELF$"}},
         "$SELF$",
         "CifDefine::resolveStrDefine: String define -- x$SELF$ -- could not be resolved for "
         "$SELF$"},
        // PONG is evaluated first: the names iterate in descending order.
        {{{"PING", "$PONG$"}, {"PONG", "a$PING$"}},
         "$PING$",
         "CifDefine::resolveStrDefine: String define -- $PONG$ -- could not be resolved for "
         "$PONG$"},
        {{{"INSTALL_DIR", "$INSTALL_DIR$\\x"}},
         "$INSTALL_DIR$",
         "CifDefine::resolveStrDefine: String define -- $INSTALL_DIR$\\x -- could not be "
         "resolved for $INSTALL_DIR$"},
    };
    for (const auto& c : cases) {
        ClearLog();
        CifDefine defines(c.raw, nullptr);
        EXPECT_EQ(Lookup(defines, "Tool", c.name), "<false>") << c.name;
        const std::vector<std::string> lines = LogLines();
        // Stops the test here when nothing was logged, since front() of an empty list is
        // undefined.
        ASSERT_FALSE(lines.empty()) << c.name;
        EXPECT_EQ(lines.front(), c.firstLine) << c.name;
        EXPECT_THAT(lines, Contains(HasSubstr("could not be evaluated and stays unset")));
    }
}

TEST_F(CifDefineTest, NestingDeeperThanTheBoundFails) {
    NameValueMap raw;
    // The names form a chain in which each entry refers to the next and the last holds "end".
    // Taking the length from the constant keeps the chain too long if the bound is changed.
    const int chain = CifDefine::kMaxDepth + 5;
    for (int i = 0; i < chain; ++i) {
        CStdStr name;
        name.Format("D%03d", i);
        CStdStr value;
        value.Format("$D%03d$", i + 1);
        raw[name] = i + 1 < chain ? value : CStdStr("end");
    }
    CifDefine defines(raw, nullptr);
    CStdStr end;
    // Nine references away from the end, well within the bound, so it resolves. D000 at the other
    // end needs kMaxDepth + 4 references and fails.
    end.Format("$D%03d$", chain - 10);
    EXPECT_EQ(Lookup(defines, "Tool", end.c_str()), "end");
    EXPECT_EQ(Lookup(defines, "Tool", "$D000$"), "<false>");
}

TEST_F(CifDefineTest, AValuePutIntoAStringDefineIsNotScannedAgain) {
    // The share name ends in a single dollar sign. Once it is inserted, the text reads
    // "\\server\C$\dir\$LEAF$"; scanning that again would pair the "$" of C$ with the one before
    // LEAF and look for a define named "\dir\". LEAF is found although it stands after its use.
    auto cif = LoadCif(
        "[Defines]\n"
        "SHARE=\\\\server\\C$\n"
        "TARGET=$SHARE$\\dir\\$LEAF$\n"
        "LEAF=leaf\n"
        "[Tool]\n"
        "Target=$TARGET$\n");
    EXPECT_EQ(Value(*cif, "Tool", "Target"), "\\\\server\\C$\\dir\\leaf");
}

TEST_F(CifDefineTest, ANameDefinedNowhereIsNeverAnEmptyText) {
    auto script = LoadScript("[Viewer]\nPORT=LPT1\n");
    auto cif = LoadCif(
        "[Defines]\n"
        "PATH=$TYPO_DIR$\\system32\n"
        "[Tool]\n"
        "Path=$PATH$\n"
        "Direct=$TYPO_DIR$\\x.dll\n"
        "Port=$PORT$\n",
        script.get());
    cif->SetComponent("Group.Viewer");
    EXPECT_EQ(Value(*cif, "Tool", "Path"), "$PATH$");
    EXPECT_EQ(Value(*cif, "Tool", "Direct"), "$TYPO_DIR$\\x.dll");
    // A name of the script's section of the component.
    EXPECT_EQ(Value(*cif, "Tool", "Port"), "LPT1");
    // PORT comes from the script section named like the component. For Other there is no such
    // section, so the same reference is undefined again and stays as written.
    cif->SetComponent("Group.Other");
    EXPECT_EQ(Value(*cif, "Tool", "Port"), "$PORT$");
}

TEST_F(CifDefineTest, DefinesThatDependOnTheComponentAreMarkedWithoutOne) {
    // One entry that needs a component and one that does not. INSTALL_DIR is absent, which leaves
    // component mode on.
    NameValueMap raw{{"HELP", "$CURRENT_COMP$.chm"}, {"PLAIN", "x"}};
    CifDefine defines(raw, nullptr);
    EXPECT_TRUE(defines.IsComponentMode());
    EXPECT_TRUE(defines.HasNoScript());
    // The lookup without a component succeeds with the marker instead of failing; with a component
    // the same entry gives the real value.
    EXPECT_EQ(Lookup(defines, "", "$HELP$"), "MUTABLE_DEF");
    EXPECT_EQ(Lookup(defines, "Pkg.Viewer", "$HELP$"), "Viewer.chm");
    // Dollar signs, outer blanks and letter case do not matter for this test of a name.
    EXPECT_TRUE(defines.isComponentDefine(" $install_dir$ "));
    EXPECT_FALSE(defines.isComponentDefine("PLAIN"));

    // One reference that depends on the component replaces the entire text by the marker: the
    // words around it and $PLAIN$, which has a value, are gone. The caller must keep the raw text
    // if it wants to resolve it later.
    CStdStr text = "before $ CURRENT_COMP $ after $PLAIN$";
    EXPECT_TRUE(defines.resolveStrDefine(text, ""));
    EXPECT_EQ(text, "MUTABLE_DEF");
}

}  // namespace
