/*
 * Exercises the component factory from the outside: a test hands CIF text and a requested name to
 * Make, then inspects the component that comes back, or the log when none does. The first half
 * covers action lines, from splitting a line into keyword and fields up to whole sections with
 * conditions, includes and service definitions. The second half covers the component's own
 * section: names, keys, platform, source folder, external requirements and versions. Refusals are
 * checked twice over, by a null component and by the exact log text, so changing a message in the
 * factory means changing it here too.
 */
#include "printing/CustomFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <typeindex>

#include "actions/BidiUnstAction.h"
#include "actions/CabFileAction.h"
#include "actions/CopyInfAction.h"
#include "actions/EnvVariableAction.h"
#include "actions/FileAction.h"
#include "actions/IniFileAction.h"
#include "actions/MonitorAction.h"
#include "actions/MsiPackageInstallAction.h"
#include "actions/MutexAction.h"
#include "actions/PortAction.h"
#include "actions/PostMessageAction.h"
#include "actions/RebootAlertAction.h"
#include "actions/RegisterFontsAction.h"
#include "actions/RegistryAction.h"
#include "actions/RunLibAction.h"
#include "actions/RunProgramAction.h"
#include "actions/ScanAction.h"
#include "actions/ServiceAction.h"
#include "actions/ShortcutAction.h"
#include "actions/TextFileAction.h"
#include "actions/UnzipAction.h"
#include "actions/WaitAction.h"
#include "actions/WindowsMessageAction.h"
#include "printing/UninstallerComponent.h"
#include "printing/testsupport/ComponentTestSupport.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Wraps a typeid result in a value that can be copied and compared, which std::type_info itself
// does not allow by copy. Matchers such as ElementsAre store their arguments and so need this
// form.
std::type_index Type(const std::type_info& info) {
    return std::type_index(info);
}

// Adds to the shared component fixture a way to compare a whole action set by class. Comparing the
// list of classes checks count, order and kind in one expectation, without asking the actions for
// anything else.
class CustomFactoryTest : public componenttest::ComponentTest {
  protected:
    // The classes of the set's actions, in order.
    static std::vector<std::type_index> Classes(ActionSet& set) {
        std::vector<std::type_index> classes;
        for (int i = 0; i < set.GetCount(); ++i) {
            // Binding the element to a base reference first keeps the typeid operand a plain name.
            // Because Action is polymorphic, typeid still reports the class of the object itself,
            // for example FileAction, and not Action.
            const Action& action = *set.GetAt(i);
            classes.emplace_back(typeid(action));
        }
        return classes;
    }
    // The CIF path that the expected log messages end with. It has to agree with the path under
    // which Make presents its text to the factory, or the exact log comparisons fail.
    static constexpr char kCif[] = "C:\\Pkg\\Install\\Config\\Test.cif";
};

// ---- Action lines ----

struct KeywordCase {
    const char* line;
    // std::type_index has no default constructor, so a row that leaves out the class does not
    // compile.
    std::type_index expected;
};

// One line per keyword of the table, written in mixed case where it shows that case is ignored.
const KeywordCase kKeywordCases[] = {
    {"File,COPY,C:\\Src\\a.txt,C:\\Dest\\a.txt", typeid(FileAction)},
    {"file,COPY,C:\\Src\\b.txt,C:\\Dest\\b.txt", typeid(FileAction)},
    {"EnvVariable,ADD,PATH,C:\\Bin", typeid(EnvVariableAction)},
    {"IniFile,ADD,C:\\x.ini,Section,Key,Value", typeid(IniFileAction)},
    {"Monitor,CREATE,Vantrel Monitor,vntmon.dll", typeid(MonitorAction)},
    {"MsiPackage,C:\\Src\\pkg.msi", typeid(MsiPackageInstallAction)},
    {"Mutex,CREATE,VantrelMutex", typeid(MutexAction)},
    {"Reboot,ignored,fields", typeid(RebootAlertAction)},
    {"RegisterFont,ADD,vnt.ttf", typeid(RegisterFontsAction)},
    {"RegistryEntry,ADD,HKLM,SOFTWARE\\Vantrel,Name,STR,Data", typeid(RegistryAction)},
    {"RunProgram,C:\\Tools\\setup.exe,TRUE,/q", typeid(RunProgramAction)},
    {"RunProgramAsUser,C:\\Tools\\user.exe", typeid(RunProgramAction)},
    {"RunLibFunction,vnt.dll,Setup", typeid(RunLibAction)},
    {"Service,Start,Spooler", typeid(ServiceAction)},
    {"Service,Create,VntService", typeid(ServiceAction)},
    {"TextFile,ADD,C:\\x.txt,line", typeid(TextFileAction)},
    {"Shortcut,CREATE,C:\\Links\\Tool.lnk,C:\\Tools\\tool.exe", typeid(ShortcutAction)},
    {"Scan,UNINSTALL", typeid(ScanAction)},
    {"CopyInf,C:\\Src\\vnt.inf", typeid(CopyInfAction)},
    {"Unzip,C:\\Src\\a.zip,C:\\Dest\\", typeid(UnzipAction)},
    {"PORT,ADD,LPT9:", typeid(PortAction)},
    {"PostMessage,VntWindow,1024", typeid(PostMessageAction)},
    {"BidiUnst,Vantrel Driver", typeid(BidiUnstAction)},
    {"Wait,Spooler,10", typeid(WaitAction)},
    {"WindowsMessage,VntMessage,5", typeid(WindowsMessageAction)},
    {"CabFile,EXTRACT,C:\\Src\\a.cab,C:\\Dest\\", typeid(CabFileAction)},
};

TEST_F(CustomFactoryTest, EveryKeywordMakesItsActionClass) {
    // The table is joined into one section and built once, so the test also proves that actions
    // keep the order of their lines. A row added to the table joins both the CIF text and the
    // expected list through the loop below.
    std::string cif = "[Tool]\n[Tool_Actions]\n";
    std::vector<std::type_index> expected;
    for (const KeywordCase& c : kKeywordCases) {
        cif += std::string(c.line) + "\n";
        expected.push_back(c.expected);
    }
    // The row "Service,Create,VntService" takes its definition from a section of that name;
    // without it the factory would refuse the whole component. It is appended after the loop
    // because a section header ends [Tool_Actions], and later rows would otherwise fall into the
    // service section.
    cif += "[VntService]\nDisplayName=Vantrel Service\nBinaryPath=C:\\Bin\\vntsvc.exe\n";
    auto component = Make(cif, "Tool");
    ASSERT_NE(component, nullptr);
    EXPECT_THAT(Classes(component->GetInstallSet()), ElementsAreArray(expected));
}

TEST_F(CustomFactoryTest, ActionsGetTheFieldsOfTheirLine) {
    // The File line packs several rules into one: blanks around fields, a quoted path with a comma
    // in it, an empty field, and the trailing notlogit. The split gives COPY, the source,
    // C:\Dest\a,b.txt, an empty field and notlogit, so the empty field must keep its place for the
    // last one to be recognised.
    auto component = Make(
        "[Tool]\n"
        "[Tool_Actions]\n"
        "File, COPY , C:\\Src\\a.txt , \"C:\\Dest\\a,b.txt\", , notlogit\n"
        "RegistryEntry,ADD,HKLM,SOFTWARE\\Vantrel,Name,STR,Data\n"
        "RunProgram,C:\\Tools\\setup.exe,TRUE,/q\n"
        "RunProgramAsUser,C:\\Tools\\user.exe\n",
        "Tool");
    ASSERT_NE(component, nullptr);
    ActionSet& set = component->GetInstallSet();
    ASSERT_EQ(set.GetCount(), 4);
    const auto* file = dynamic_cast<FileAction*>(set.GetAt(0));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetFileName(), "C:\\Dest\\a,b.txt");
    EXPECT_EQ(file->GetOperation(), FileAction::kCopy);
    EXPECT_FALSE(file->GetLogFlag());
    const auto* registry = dynamic_cast<RegistryAction*>(set.GetAt(1));
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->GetKey(), "SOFTWARE\\Vantrel");
    // This line carries no notlogit, so the action keeps logging on. Together with the File action
    // above it shows that the flag belongs to one line and does not carry over to the next.
    EXPECT_TRUE(registry->GetLogFlag());
    const auto* run = dynamic_cast<RunProgramAction*>(set.GetAt(2));
    ASSERT_NE(run, nullptr);
    // The command holds the program path wrapped in quotes and nothing else; the /q from the line
    // does not appear in it.
    EXPECT_EQ(run->GetCommand(), "\"C:\\Tools\\setup.exe\"");
    const auto* asUser = dynamic_cast<RunProgramAction*>(set.GetAt(3));
    ASSERT_NE(asUser, nullptr);
    EXPECT_EQ(asUser->GetCommand(), "\"C:\\Tools\\user.exe\"");
}

// One line with the keyword and fields it must split into. The fields are plain strings, so the
// rows read without any conversion.
struct SplitCase {
    const char* line;
    const char* keyword;
    std::vector<std::string> fields;
};

// The rows fix the edge rules of splitting. An empty field in the middle is kept, as in "File,,x",
// but an empty last one is dropped, so ",,", with nothing before its first comma, gives one empty
// field and not two. A quoted field needs the same quote character at both ends: "a,b" stays
// whole, while an opening quote without its partner is ordinary text and the comma after it splits
// as usual. Blanks inside the quotes are trimmed as well.
const SplitCase kSplitCases[] = {
    {"File,COPY,\"a,b\",c", "File", {"COPY", "a,b", "c"}},
    {"File,,x", "File", {"", "x"}},
    {"File, COPY ,  b  ,", "File", {"COPY", "b"}},
    {"Wait,'x,y',z", "Wait", {"x,y", "z"}},
    {"Reboot", "Reboot", {}},
    {"", "", {}},
    {"  File ,\tCOPY\t, x ", "File", {"COPY", "x"}},
    {",,", "", {""}},
    {"File,\" a \",b", "File", {"a", "b"}},
    {"File,\"a,b\"  ,c", "File", {"a,b", "c"}},
    // The last field is not trimmed before its quotes are looked at.
    {"File,\"a,b\"  ", "File", {"\"a,b\""}},
    {"File,\"a,b", "File", {"\"a", "b"}},
    {"File,\"a',b", "File", {"\"a'", "b"}},
    {"File,x\"y,z", "File", {"x\"y", "z"}},
    {"File,\"\",\"", "File", {"", "\""}},
    {"File,x ,  ", "File", {"x"}},
};

TEST_F(CustomFactoryTest, SplitsActionLines) {
    for (const SplitCase& c : kSplitCases) {
        // Both outputs start with leftover content, so the call has to replace them and not
        // append. The row with the empty line depends on this most: its result is an empty keyword
        // and no fields.
        CStdStr keyword("junk");
        std::vector<CStdStr> fields = {"junk"};
        CustomFactory::SplitActionLine(c.line, keyword, fields);
        EXPECT_EQ(keyword, c.keyword) << c.line;
        EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.end()), c.fields) << c.line;
    }
}

TEST_F(CustomFactoryTest, SplitActionLineEndsTheLineAtItsFirstNul) {
    CStdStr keyword;
    std::vector<CStdStr> fields;
    // The explicit length of 10 carries the embedded NUL, the ",b" behind it and the literal's own
    // terminator into the string. Built from a bare pointer, the text would already end after
    // "File,a" and the test would prove nothing about the splitter.
    CustomFactory::SplitActionLine(CStdStr(std::string_view("File,a\0,b", 10)), keyword, fields);
    EXPECT_EQ(keyword, "File");
    EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.end()),
              std::vector<std::string>{"a"});
}

TEST_F(CustomFactoryTest, CreateActionRefusesAnUnknownKeyword) {
    CustomFactory factory(nullptr);
    // GoToSection gives no action here although it is valid in a section: it is a directive that
    // the list reader resolves by reading another section, not a class of action. The lower-case
    // reboot below shows that this lookup ignores case by itself.
    EXPECT_EQ(factory.createAction("GoToSection", {"Other"}), nullptr);
    EXPECT_EQ(factory.createAction("Bogus", {}), nullptr);
    EXPECT_NE(factory.createAction("reboot", {}), nullptr);
}

TEST_F(CustomFactoryTest, TheSixActionSectionsFillTheirSets) {
    // The sections hold one to six lines, a different number for each set. If two sections were
    // swapped or read into the wrong set, the counts would not match, which equal counts would
    // hide.
    auto component = Make(
        "[Tool]\n"
        "[Tool_Actions]\nReboot\n"
        "[Tool_Cleanup]\nReboot\nReboot\n"
        "[Tool_PreInstall]\nReboot\nReboot\nReboot\n"
        "[Tool_PostInstall]\nReboot\nReboot\nReboot\nReboot\n"
        "[Tool_FinishInstall]\nReboot\nReboot\nReboot\nReboot\nReboot\n"
        "[Tool_Uninstall]\nReboot\nReboot\nReboot\nReboot\nReboot\nReboot\n",
        "Tool");
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetInstallSet().GetCount(), 1);
    EXPECT_EQ(component->GetCleanupSet().GetCount(), 2);
    EXPECT_EQ(component->GetPreInstallSet().GetCount(), 3);
    EXPECT_EQ(component->GetPostInstallSet().GetCount(), 4);
    EXPECT_EQ(component->GetFinishInstallSet().GetCount(), 5);
    EXPECT_EQ(component->GetUninstallSet().GetCount(), 6);
}

TEST_F(CustomFactoryTest, The64BitSectionWins) {
    // Two different action classes show which section was read. The result holds the File action
    // alone, so the _64 section replaces the plain one; the two are not merged.
    auto component = Make(
        "[Tool]\n"
        "[Tool_Actions]\nRegistryEntry,ADD,HKLM,SOFTWARE\\Vantrel,Name,STR,Data\n"
        "[Tool_Actions_64]\nFile,COPY,C:\\Src\\a.txt,C:\\Dest\\a.txt\n",
        "Tool");
    ASSERT_NE(component, nullptr);
    EXPECT_THAT(Classes(component->GetInstallSet()), ElementsAre(Type(typeid(FileAction))));
}

TEST_F(CustomFactoryTest, ConditionListsFilterLines) {
    // A line is kept when at least one entry of its list holds. On the system the tests present,
    // [95,98] fails, [X64, 95] passes through its first entry, [TRUE] passes and [FALSE] fails,
    // which leaves Reboot and one Wait. The blank after a comma in the list does no harm.
    auto component = Make(
        "[Tool]\n"
        "[Tool_Actions]\n"
        "[95,98]File,COPY,C:\\Src\\a.txt,C:\\Dest\\a.txt\n"
        "[X64, 95]Reboot\n"
        "[TRUE]Wait,Spooler,1\n"
        "[FALSE]Wait,Spooler,2\n",
        "Tool");
    ASSERT_NE(component, nullptr);
    EXPECT_THAT(Classes(component->GetInstallSet()),
                ElementsAre(Type(typeid(RebootAlertAction)), Type(typeid(WaitAction))));
}

TEST_F(CustomFactoryTest, AnOpenConditionListFailsTheComponent) {
    // The list on the second line has no closing bracket, so the reader cannot tell where the
    // action begins. The valid Reboot before it does not save the component: no partly filled
    // component is handed out. The message counts lines from 1, hence action #2.
    auto component = Make(
        "[Tool]\n"
        "[Tool_Actions]\n"
        "Reboot\n"
        "[XP File,COPY,a,b\n",
        "Tool");
    EXPECT_EQ(component, nullptr);
    EXPECT_TRUE(
        Logged("CifFile::GetActions: Incorrect Action format for action #2 ; "
               "Component=Tool, Section=_Actions, CIF=" +
               std::string(kCif)));
    EXPECT_TRUE(
        Logged("CustomFactory::doMake: Fatal error making action lists for component Tool"));
}

TEST_F(CustomFactoryTest, AnUnknownKeywordFailsTheComponent) {
    // The bad keyword stands in the uninstall section, yet the component is refused when it is
    // made, long before any uninstall. The message gives the section as its suffix, _Uninstall,
    // next to the component name.
    auto component = Make("[Tool]\n[Tool_Uninstall]\nReboot\nBogus,x\n", "Tool");
    EXPECT_EQ(component, nullptr);
    EXPECT_TRUE(
        Logged("CustomFactory::getActionList: Invalid action name Bogus, Component=Tool, "
               "Section=_Uninstall, CIF=" +
               std::string(kCif)));
}

TEST_F(CustomFactoryTest, AServiceCreateLineBuildsFromItsServiceSection) {
    // The action line gives just the operation and the name of a section; the settings come from
    // [VntService]. The operation is in lower case, and the binary path refers to a value from
    // [Defines].
    auto component = Make(
        "[Defines]\n"
        "SVC_DIR=C:\\Bin\n"
        "[Tool]\n"
        "[Tool_Actions]\n"
        "Service,create,VntService\n"
        "[VntService]\n"
        "DisplayName=Vantrel Service\n"
        "DesiredAccess=F01FF\n"
        "ServiceType=16\n"
        "StartType=2\n"
        "BinaryPath=$SVC_DIR$\\vntsvc.exe\n"
        "Description=Vantrel helper\n"
        "Dependencies=RPCSS\n",
        "Tool");
    ASSERT_NE(component, nullptr);
    ASSERT_EQ(component->GetInstallSet().GetCount(), 1);
    const auto* service = dynamic_cast<ServiceAction*>(component->GetInstallSet().GetAt(0));
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->GetOperation(), ServiceAction::kCreate);
    // DesiredAccess is read as hexadecimal although it has no 0x prefix: the text F01FF becomes
    // 0xF01FF.
    EXPECT_EQ(service->GetDesiredAccess(), 0xF01FFu);
    // Service dependencies are passed to Windows as a list of strings ended by an extra NUL. RPCSS
    // is 5 characters, plus its own terminator and the one that ends the list, which makes 7. The
    // length must be given, since a plain literal would be cut at the first NUL.
    EXPECT_EQ(service->GetDependencies(), std::string("RPCSS\0\0", 7));
}

TEST_F(CustomFactoryTest, AServiceCreateLineWithoutItsSectionFailsTheComponent) {
    // The first case names no section at all, the second names one that is not in the CIF. They
    // fail at different places and log different first messages, but both then count as an invalid
    // action and refuse the component.
    const struct {
        const char* line;
        const char* logged;
    } cases[] = {
        {"Service,Create",
         "CustomFactory::getActionList: Create service failed for , "
         "Component=Tool, Section=_Actions, CIF="},
        {"Service,Create,Missing",
         "CustomFactory::makeServiceAction: Service section does not exist, Section=Missing"},
    };
    for (const auto& c : cases) {
        // Without this, a message left by the previous case could satisfy the checks of the
        // current one.
        ClearLog();
        auto component = Make(std::string("[Tool]\n[Tool_Actions]\n") + c.line + "\n", "Tool");
        EXPECT_EQ(component, nullptr) << c.line;
        const std::vector<std::string> lines = LogLines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            // Compares the start of the line only, because the first case's message goes on with
            // the CIF path while the table holds the fixed part.
            return l.rfind(c.logged, 0) == 0;
        })) << c.line;
        EXPECT_TRUE(Logged(std::string("CustomFactory::getActionList: Invalid action name "
                                       "Service, Component=Tool, Section=_Actions, CIF=") +
                           kCif))
            << c.line;
    }
}

TEST_F(CustomFactoryTest, GoToSectionReadsTheSectionInPlace) {
    // Common is included twice, which is allowed because the first visit has ended before the
    // second begins. Each visit adds its Reboot at the place of the GoToSection line and drops the
    // [95] line, so conditions work in included sections too. The result is File, Reboot,
    // Registry, Reboot. A missing section is logged and skipped, and a GoToSection without a name
    // adds nothing.
    auto component = Make(
        "[Tool]\n"
        "[Tool_Actions]\n"
        "File,COPY,C:\\Src\\a.txt,C:\\Dest\\a.txt\n"
        "GoToSection,Common\n"
        "RegistryEntry,ADD,HKLM,SOFTWARE\\Vantrel,Name,STR,Data\n"
        "GoToSection,Common\n"
        "GoToSection,Missing\n"
        "GoToSection\n"
        "[Common]\n"
        "[TRUE]Reboot\n"
        "[95]Wait,Spooler,1\n",
        "Tool");
    ASSERT_NE(component, nullptr);
    EXPECT_THAT(Classes(component->GetInstallSet()),
                ElementsAre(Type(typeid(FileAction)), Type(typeid(RebootAlertAction)),
                            Type(typeid(RegistryAction)), Type(typeid(RebootAlertAction))));
    EXPECT_TRUE(Logged("CifFile::GetActions: Invalid section Missing in Component Tool"));
}

TEST_F(CustomFactoryTest, AnIncludedSectionsFailureDoesNotStopTheIncludingOne) {
    // The same bad keyword written directly in [Tool_Actions] would refuse the component. Inside
    // an included section the failure ends there, and reading goes on with the line after the
    // GoToSection, so Reboot is still added.
    auto component = Make(
        "[Tool]\n"
        "[Tool_Actions]\n"
        "GoToSection,Broken\n"
        "Reboot\n"
        "[Broken]\n"
        "Bogus\n",
        "Tool");
    ASSERT_NE(component, nullptr);
    EXPECT_THAT(Classes(component->GetInstallSet()), ElementsAre(Type(typeid(RebootAlertAction))));
}

TEST_F(CustomFactoryTest, ASectionThatIncludesItselfFailsTheComponent) {
    // Unlike other failures in an included section, a loop refuses the whole component. The cases
    // are a section naming itself, a chain A to B and back to A, and a _64 section naming itself.
    // The chain closes with a lower-case a, so section names are compared without regard to case,
    // and the message repeats the name as that line spelled it.
    const struct {
        const char* cif;
        const char* logged;
    } cases[] = {
        {"[Tool]\n[Tool_Actions]\nReboot\nGoToSection,Tool_Actions\n",
         "CustomFactory::getActionList: Section Tool_Actions includes itself, Component=Tool, "
         "CIF="},
        {"[Tool]\n[Tool_Actions]\nGoToSection,A\n[A]\nGoToSection,B\n[B]\nReboot\nGoToSection,a\n",
         "CustomFactory::getActionList: Section a includes itself, Component=Tool, CIF="},
        {"[Tool]\n[Tool_Actions_64]\nGoToSection,Tool_Actions_64\n",
         "CustomFactory::getActionList: Section Tool_Actions_64 includes itself, Component=Tool, "
         "CIF="},
    };
    for (const auto& c : cases) {
        ClearLog();
        EXPECT_EQ(Make(c.cif, "Tool"), nullptr) << c.cif;
        EXPECT_TRUE(Logged(c.logged + std::string(kCif))) << c.cif;
    }
}

// ---- Component sections ----

TEST_F(CustomFactoryTest, RequestedNamesGiveSectionAndComponentNames) {
    // Text up to the last dot is dropped, then the last # separates the section from the component
    // name. "A.B.Base#X#Second" first becomes "Base#X#Second" and then "Base#X" and "Second".
    // Without a # the same text serves as both, as "Solo" shows.
    const struct {
        const char* requested;
        const char* section;
        const char* component;
    } cases[] = {
        {"Tools.Monitor", "Monitor", "Monitor"},
        {"Base#Second", "Base", "Second"},
        {"Group.Base#Second", "Base", "Second"},
        {"A.B.Base#X#Second", "Base#X", "Second"},
        {"Solo", "Solo", "Solo"},
    };
    for (const auto& c : cases) {
        CStdStr section;
        CStdStr component;
        CustomFactory::SplitRequestedName(c.requested, section, component);
        EXPECT_EQ(section, c.section) << c.requested;
        EXPECT_EQ(component, c.component) << c.requested;
    }
}

TEST_F(CustomFactoryTest, AMoldedComponentKeepsItsRequestedName) {
    // Everything is read from [Base] and [Base_Actions], but the component is called Second. The
    // full requested text, group included, is kept as the mold; a request without a # leaves the
    // mold empty, as the second half checks.
    auto component = Make("[Base]\nVersion=1.0\n[Base_Actions]\nReboot\n", "Group.Base#Second");
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetName(), "Second");
    EXPECT_EQ(component->GetTemplateMold(), "Group.Base#Second");
    EXPECT_EQ(component->GetInstallSet().GetCount(), 1);

    auto plain = Make("[Base]\n", "Group.Base");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetName(), "Base");
    EXPECT_EQ(plain->GetTemplateMold(), "");
}

TEST_F(CustomFactoryTest, ComponentKeysAreRead) {
    // The list keys are split at commas and trimmed. Condition lists work on keys as well: the
    // [XP] line does not apply here, so Requires keeps Base and Fonts.
    auto component = Make(
        "[Tool]\n"
        "Version=2.1\n"
        "OEMCommon=1\n"
        "Log=false\n"
        "PlaceHolder=true\n"
        "Requires=Base, Fonts\n"
        "[XP]Requires=Never\n"
        "SubComponents=Tool.A, Tool.B\n"
        "GroupComponents=G\n"
        "Templates=T1,T2\n",
        "Tool");
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetVersion(), "2.1");
    EXPECT_TRUE(component->IsShared());
    EXPECT_FALSE(component->GetLog());
    EXPECT_TRUE(component->IsPlaceHolder());
    EXPECT_THAT(component->GetRequired(), ElementsAre("Base", "Fonts"));
    EXPECT_THAT(component->GetSubComponents(), ElementsAre("Tool.A", "Tool.B"));
    EXPECT_THAT(component->GetGroupComponents(), ElementsAre("G"));
    EXPECT_THAT(component->GetTemplates(), ElementsAre("T1", "T2"));

    // The three switches accept particular spellings: 1 for OEMCommon, false for Log and true for
    // PlaceHolder. Other words, such as yes, no or a 1 for PlaceHolder, leave the default, so a
    // component is unshared, logged and no placeholder unless the CIF says so exactly.
    auto defaults = Make("[Tool]\nOEMCommon=yes\nLog=no\nPlaceHolder=1\n", "Tool");
    ASSERT_NE(defaults, nullptr);
    EXPECT_FALSE(defaults->IsShared());
    EXPECT_TRUE(defaults->GetLog());
    EXPECT_FALSE(defaults->IsPlaceHolder());
    EXPECT_TRUE(defaults->IsInstallAllowed());
}

TEST_F(CustomFactoryTest, TheUninstallerSectionMakesTheUninstallerComponent) {
    // The group prefix is removed before the name is looked at, and case is ignored, so the three
    // requests lead to the same class. The ordinary component below makes sure that the special
    // class is not handed out for other names.
    for (const char* requested : {"Uninstaller", "Tools.Uninstaller", "uninstaller"}) {
        auto component = Make("[Uninstaller]\n", requested);
        ASSERT_NE(component, nullptr) << requested;
        EXPECT_NE(dynamic_cast<UninstallerComponent*>(component.get()), nullptr) << requested;
    }
    auto other = Make("[Tool]\n", "Tool");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(dynamic_cast<UninstallerComponent*>(other.get()), nullptr);
}

TEST_F(CustomFactoryTest, AMissingMainSectionRefusesTheComponent) {
    // The refusal is logged at two levels: createObject gives the reason and the CIF, and doMake
    // then reports that there is no object for the component.
    EXPECT_EQ(Make("[Other]\n", "Tool"), nullptr);
    EXPECT_TRUE(
        Logged("CustomFactory::createObject: Could not find main section for component "
               "Tool, CIF=" +
               std::string(kCif)));
    EXPECT_TRUE(Logged("CustomFactory::doMake: Could not create object for component Tool"));
}

TEST_F(CustomFactoryTest, ThePlatformListMustNameTheRunningSystem) {
    // An empty list allows the component, and one matching name among others is enough. Names are
    // matched with their case here, unlike action keywords: X64 is accepted and x64 is not.
    const struct {
        const char* platforms;
        bool built;
    } cases[] = {
        {"", true}, {"95,98", false}, {"95, X64", true}, {"x64", false}, {"VISTA", false},
    };
    for (const auto& c : cases) {
        ClearLog();
        auto component = Make(std::string("[Tool]\nPlatform=") + c.platforms + "\n", "Tool");
        EXPECT_EQ(component != nullptr, c.built) << c.platforms;
        // Tests both directions at once: the message must be there when the component is refused
        // and must be absent when it is built.
        EXPECT_EQ(
            Logged("CustomFactory::createObject: Component Tool cannot run on this platform."),
            !c.built)
            << c.platforms;
    }
}

TEST_F(CustomFactoryTest, TheSourceLocationMustExist) {
    // The file itself is never read; writing it makes sure that its folder exists for
    // SourceLocation to point to.
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Src\\a.txt", "a"));
    auto component = Make("[Tool]\nSourceLocation=C:\\Pkg\\Src\n", "Tool");
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetSourceLocation(), "C:\\Pkg\\Src");

    EXPECT_EQ(Make("[Tool]\nSourceLocation=C:\\Pkg\\Nowhere\n", "Tool"), nullptr);
    EXPECT_TRUE(
        Logged("CustomFactory::createObject: Component Tool source location does not "
               "exist: C:\\Pkg\\Nowhere"));
}

TEST_F(CustomFactoryTest, ExternalRequirementsAreTestedUnlessLeftToTheRemoteComputer) {
    // The skip flag is the third argument of Make. With it set, the requirement section does not
    // decide anything, so even text that cannot be parsed lets the component through. Without it,
    // an unmet requirement and an unreadable one both refuse the component, each with its own
    // message. A null message means there is none to look for.
    const struct {
        const char* extReq;
        bool skip;
        bool built;
        const char* logged;
    } cases[] = {
        {"TRUE,EQ,TRUE,,OK\nError:never\n", false, true, nullptr},
        {"TRUE,EQ,FALSE,,NO\nError:not met\n", false, false,
         "CustomFactory::createObject: External requirements not satisfied for component Tool"},
        {"TRUE,EQ,FALSE,,NO\nError:not met\n", true, true, nullptr},
        {"garbage\n", false, false,
         "CustomFactory::createObject: External requirements are invalid for component Tool"},
        {"garbage\n", true, true, nullptr},
    };
    for (const auto& c : cases) {
        ClearLog();
        auto component = Make(std::string("[Tool]\n[Tool_ExtReq]\n") + c.extReq, "Tool", c.skip);
        EXPECT_EQ(component != nullptr, c.built) << c.extReq << c.skip;
        if (c.logged != nullptr) {
            EXPECT_TRUE(Logged(c.logged)) << c.extReq;
        }
    }
}

TEST_F(CustomFactoryTest, VersionsComparePartByPart) {
    // Parts are compared as numbers from the left, so 10.0 beats 9.9 and 2.1 beats 2.0.9 at the
    // second part. Equal versions are allowed. When one version runs out first it is the lower
    // one: 1.0 over 1.0.0 is refused, 1.0.1 over 1.0 is allowed. An empty version on either side
    // allows the install.
    const struct {
        const char* cif;
        const char* recorded;
        bool allowed;
    } cases[] = {
        {"2.1", "2.0.9", true},  {"2.0", "2.0", true},   {"1.9", "2.0", false},
        {"1.0", "1.0.0", false}, {"1.0.1", "1.0", true}, {"10.0", "9.9", true},
        {"", "2.0", true},       {"1.0", "", true},      {"2.0b", "2.0a", true},
        {"x.1", "0.2", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CustomFactory::IsVersionAllowed(c.cif, c.recorded), c.allowed)
            << c.cif << " over " << c.recorded;
    }
}

TEST_F(CustomFactoryTest, TheVersionTestReadsTheRecordedVersionOfThisInstaller) {
    // The recorded version has to be in place before either component is made. An older version
    // does not refuse the component: it is still built, and just its IsInstallAllowed answer turns
    // false.
    UninstallLog& log = GetUninstallLog();
    log.AddComponent("Tool", "Install", false);
    log.SetSpecialValue("Tool", "Version", "2.0");
    ASSERT_TRUE(log.Save());

    auto older = Make("[Tool]\nVersion=1.9\n", "Tool");
    ASSERT_NE(older, nullptr);
    EXPECT_FALSE(older->IsInstallAllowed());
    auto newer = Make("[Tool]\nVersion=2.0.1\n", "Tool");
    ASSERT_NE(newer, nullptr);
    EXPECT_TRUE(newer->IsInstallAllowed());
}

}  // namespace
