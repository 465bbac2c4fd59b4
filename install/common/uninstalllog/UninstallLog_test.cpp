/*
 * Checks how the uninstall log picks a section for a component or item, and how it is loaded,
 * saved and kept whole when a step fails. The tests build a model through SetInstaller,
 * AddComponent and AddItem, then compare the text that Dump gives or the bytes of the file at
 * UlfPath. The installer set at the time of a call decides the section suffix, as in
 * [C_Files,ProdA], and a component marked as shared drops it. Load replaces the model with what
 * the files hold, so it comes before the changes that a later Save is to write, and a Load that
 * fails blocks saving until one succeeds. Read errors, write errors and Windows versions are
 * simulated, while the killed save runs in a real child process.
 */
#include "uninstalllog/UninstallLog.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/RebootFlag.h"
#include "core/testsupport/SystemTestSupport.h"
#include "platform/FileInUse.h"
#include "platform/Machine.h"
#include "platform/TestReset.h"
#include "uninstalllog/testsupport/UninstallLogTestSupport.h"

namespace {

using ulogtest::Crlf;
using ulogtest::Dump;

// Sections and keys stand in the order in which the two installs first create them, so reordering
// calls in InstallProdA or InstallProdB changes this text. Scanner is shared and has one
// unqualified section for both products, with InstalledBy=ProdA,ProdB; Tools is not, and has one
// entry and one special section per product. Lines end in a plain newline here, and Crlf turns
// them into the line ends of the file.
constexpr char kExample[] = R"([Install]
Tools,ProdA=1
Scanner=1
Tools,ProdB=1

[Tools_Special,ProdA]
BaseDir=

[Tools,ProdA]
Monitor,ProdA=1

[Monitor_Special,ProdA]
BaseDir=C:\Program Files\Printers\Monitor
Version=2.1.0

[Scanner_Special]
Shared=1
InstalledBy=ProdA,ProdB
BaseDir=C:\Program Files\Printers\Scanner

[Monitor_Files,ProdA]
C:\Program Files\Printers\Monitor\monitor.exe=1
C:\Program Files\Printers\Monitor=2

[Monitor_Reg,ProdA]
HKLM,Software\Printers\Monitor,Path=1

[Monitor_Start,ProdA]
C:\Documents and Settings\All Users\Start Menu\Programs\Printers\Monitor.lnk=1

[Scanner_Files]
C:\WINDOWS\system32\scanui.dll=1

[Driver Printer Model 100_Files]
C:\WINDOWS\system32\spool\drivers\x64\3\pm100ui.dll=1

[DriverListNew_Special,ProdA]
Printer Model 100=1

[Tools_Special,ProdB]
BaseDir=

)";

// The install helpers use fatal assertions, which leave the helper that fails but not the test
// that called it. After such a failure the test runs on with a partly filled log, so the first
// reported error is the one to look at.
class UninstallLogFileTest : public ulogtest::UninstallLogTest {
  protected:
    // ProdA's install of the example: its components register, then their items are logged,
    // then the driver.
    static void InstallProdA(UninstallLog& log) {
        // The installer has to be set before the first component, because the suffix is taken from
        // it at each call: the same AddComponent with no installer would write Tools=1 instead of
        // Tools,ProdA=1.
        log.SetInstaller("ProdA");
        ASSERT_TRUE(log.AddComponent("Tools", "Install", false));
        log.SetSpecialValue("Tools", "BaseDir", "");
        ASSERT_TRUE(log.AddComponent("Monitor", "Tools", false));
        log.SetSpecialValue("Monitor", "BaseDir", "C:\\Program Files\\Printers\\Monitor");
        log.SetSpecialValue("Monitor", "Version", "2.1.0");
        ASSERT_TRUE(log.AddComponent("Scanner", "Install", true));
        log.SetSpecialValue("Scanner", "BaseDir", "C:\\Program Files\\Printers\\Scanner");

        // From here an empty component name stands for Monitor, so the next four items land in the
        // sections of Monitor without naming it.
        log.SetCurrentGroup("Monitor");
        ASSERT_TRUE(
            log.AddItem(kItemFile, "", "C:\\Program Files\\Printers\\Monitor\\monitor.exe"));
        ASSERT_TRUE(log.AddItem(kItemDirectory, "", "C:\\Program Files\\Printers\\Monitor"));
        ASSERT_TRUE(log.AddItem(kItemRegValue, "", "HKLM,Software\\Printers\\Monitor,Path"));
        ASSERT_TRUE(log.AddItem(
            kItemShortcut, "",
            "C:\\Documents and Settings\\All Users\\Start Menu\\Programs\\Printers\\Monitor.lnk"));
        // Scanner was added as shared above, so this goes to [Scanner_Files] although ProdA is
        // still the installer.
        ASSERT_TRUE(log.AddItem(kItemFile, "Scanner", "C:\\WINDOWS\\system32\\scanui.dll"));

        // A driver's items are never qualified.
        log.SetInstaller("");
        ASSERT_TRUE(log.AddItem(kItemFile, "Driver Printer Model 100",
                                "C:\\WINDOWS\\system32\\spool\\drivers\\x64\\3\\pm100ui.dll"));
        // Puts the suffix back after the driver's file; without it the driver list would go to
        // [DriverListNew_Special] instead of [DriverListNew_Special,ProdA].
        log.SetInstaller("ProdA");
        log.SetSpecialValue("DriverListNew", "Printer Model 100", "1");
    }

    // ProdB gets its own Tools entry, but for the shared Scanner it joins the existing one: its
    // name is appended to InstalledBy, and the BaseDir that ProdA wrote stays because it is not
    // set again here.
    static void InstallProdB(UninstallLog& log) {
        log.SetInstaller("ProdB");
        ASSERT_TRUE(log.AddComponent("Tools", "Install", false));
        log.SetSpecialValue("Tools", "BaseDir", "");
        ASSERT_TRUE(log.AddComponent("Scanner", "Install", true));
    }

    // The example written by two runs, as the engine makes them.
    static void WriteExample() {
        // The mode makes the constructor read nothing, so the installer is known before Load runs.
        UninstallLog first(UninstallLog::kModeNoRead);
        first.SetInstaller("ProdA");
        ASSERT_TRUE(first.Load(true, true));
        InstallProdA(first);
        ASSERT_TRUE(first.Save());

        // A new object knows nothing of the first run except through the file. The Load must bring
        // ProdA's entries back, or the Save below would write a log that holds ProdB alone.
        UninstallLog second(UninstallLog::kModeNoRead);
        second.SetInstaller("ProdB");
        ASSERT_TRUE(second.Load(true, true));
        InstallProdB(second);
        ASSERT_TRUE(second.Save());
    }
};

// Comparing the whole file pins the order of sections and keys and the blank line after each
// section, not just which entries exist.
TEST_F(UninstallLogFileTest, TwoProductsWriteOneSharedFileThatReadsBackAsWritten) {
    WriteExample();
    EXPECT_EQ(ReadFile(UlfPath()), Crlf(kExample));

    // Read back, the file is the same model; the mode that reads nothing leaves it alone.
    UninstallLog log(0);
    EXPECT_EQ(Dump(log), kExample);
    UninstallLog empty(UninstallLog::kModeNoRead);
    EXPECT_TRUE(empty.GetSections().empty());
}

// Both kinds are kept in [Monitor_Files,ProdA], where the value is the one difference:
// monitor.exe=1 is a file and the Monitor folder, with 2, is a directory. GetItems has to filter
// by value, not just by section.
TEST_F(UninstallLogFileTest, FilesAndDirectoriesShareOneSectionToldApartByValue) {
    UninstallLog log(UninstallLog::kModeNoRead);
    InstallProdA(log);
    CStdStringList files(CStdStringList::kNoDuplicates);
    log.GetItems(kItemFile, "Monitor", files);
    EXPECT_EQ(std::vector<CStdStr>(files.begin(), files.end()),
              std::vector<CStdStr>{"C:\\Program Files\\Printers\\Monitor\\monitor.exe"});
    CStdStringList folders(CStdStringList::kNoDuplicates);
    log.GetItems(kItemDirectory, "Monitor", folders);
    EXPECT_EQ(std::vector<CStdStr>(folders.begin(), folders.end()),
              std::vector<CStdStr>{"C:\\Program Files\\Printers\\Monitor"});

    // A file logged again as a directory turns into one.
    ASSERT_TRUE(log.AddItem(kItemDirectory, "Monitor",
                            "C:\\Program Files\\Printers\\Monitor\\monitor.exe"));
    // The list is emptied first, so whatever it holds afterwards comes from this call alone.
    files.clear();
    log.GetItems(kItemFile, "Monitor", files);
    EXPECT_TRUE(files.empty());
}

// The expected section and value for one item kind. The kind is a plain number, so the cases also
// pin the numbering itself: renumbering the kinds breaks them even if the named constants still
// agree with each other.
struct KindCase {
    int kind;
    const char* section;  // for component "C", installer "ProdA"
    const char* value;
};

class ItemKindTest : public ulogtest::UninstallLogTest,
                     public ::testing::WithParamInterface<KindCase> {};

TEST_P(ItemKindTest, ItemGoesToItsSectionWithItsValue) {
    const KindCase& c = GetParam();
    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller("ProdA");
    // C was not registered with AddComponent; logging an item does not need that, and creates the
    // section by itself.
    ASSERT_TRUE(log.AddItem(c.kind, "C", "item")) << c.kind;
    EXPECT_EQ(log.getSection(c.kind, "C"), c.section) << c.kind;
    EXPECT_EQ(log.GetValue(c.section, "item"), c.value) << c.kind;
    EXPECT_TRUE(log.HasItem(c.kind, "C", "item")) << c.kind;
    CStdStringList items(CStdStringList::kNoDuplicates);
    log.GetItems(c.kind, "C", items);
    EXPECT_EQ(items.size(), 1u) << c.kind;

    // Logging the item twice keeps one entry; removing the last item deletes the section.
    ASSERT_TRUE(log.AddItem(c.kind, "C", "item"));
    // The full dump shows both that the second AddItem made no second line and that no other
    // section, such as a special one, was created along the way.
    EXPECT_EQ(Dump(log), std::string("[") + c.section + "]\nitem=" + c.value + "\n\n");
    EXPECT_TRUE(log.RemoveItem(c.kind, "C", "item")) << c.kind;
    EXPECT_EQ(log.GetSection(c.section), nullptr) << c.kind;
    // The section went with its last item, so this second removal finds no section and returns
    // false. A missing item in a section that still exists gives true, as
    // RemovingAnItemThatIsNotLoggedKeepsTheSection shows, so the result does not tell whether the
    // item was there.
    EXPECT_FALSE(log.RemoveItem(c.kind, "C", "item")) << c.kind;
}

// Kinds 1 and 2, 3 and 4, and 5 and 6 share a section in pairs and are told apart by the values 1
// and 2. Kind 0 uses the component's plain section, the one in which AddComponent lists child
// components, and kinds 0 and 7 store an empty value.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ItemKindTest,
    ::testing::Values(KindCase{0, "C,ProdA", ""}, KindCase{1, "C_Files,ProdA", "1"},
                      KindCase{2, "C_Files,ProdA", "2"}, KindCase{3, "C_Reg,ProdA", "1"},
                      KindCase{4, "C_Reg,ProdA", "2"}, KindCase{5, "C_Start,ProdA", "1"},
                      KindCase{6, "C_Start,ProdA", "2"}, KindCase{7, "C_Special,ProdA", ""},
                      KindCase{8, "C_Service,ProdA", "1"}));

class InvalidKindTest : public ulogtest::UninstallLogTest,
                        public ::testing::WithParamInterface<int> {};

TEST_P(InvalidKindTest, EveryOperationLogsTheKindAndDoesNothing) {
    const int kind = GetParam();
    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller("ProdA");
    // One valid entry is logged first, so that an operation which wrongly fell back to another
    // kind would find "item", remove it or count it.
    ASSERT_TRUE(log.AddItem(kItemFile, "C", "item"));
    const std::string before = Dump(log);

    EXPECT_EQ(log.getSection(kind, "C"), "");
    EXPECT_FALSE(log.AddItem(kind, "C", "item"));
    EXPECT_FALSE(log.RemoveItem(kind, "C", "item"));
    EXPECT_FALSE(log.HasItem(kind, "C", "item"));
    CStdStringList items(0);
    log.GetItems(kind, "C", items);
    EXPECT_TRUE(items.empty());
    // [C_Files,ProdA] exists at this point, so a merge that ignored the bad kind would have
    // something to work on.
    log.mergeQualifiedSection(kind, "C", "ProdA");
    EXPECT_EQ(log.GetItemRefCount(kind, "item"), 0);

    EXPECT_EQ(Dump(log), before);
    const std::string line = "UninstallLog::getSection: invalid item type " + std::to_string(kind);
    const auto lines = LogLines();
    // Seven calls above get the bad kind: getSection, AddItem, RemoveItem, HasItem, GetItems,
    // mergeQualifiedSection and GetItemRefCount. Each must report it exactly once, so adding a
    // call here, or looking the section up twice inside one operation, changes the count.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 7) << line;
}

// The valid kinds run from 0 to 8, so -1 and 9 are the nearest values outside the range on either
// side.
INSTANTIATE_TEST_SUITE_P(Kinds, InvalidKindTest, ::testing::Values(-1, 9, 100));

TEST_F(UninstallLogFileTest, RemovingAnItemThatIsNotLoggedKeepsTheSection) {
    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller("ProdA");
    ASSERT_TRUE(log.AddItem(kItemFile, "C", "a"));
    // The result is true because the section exists, even though b is not in it. The section stays
    // since a is still there.
    EXPECT_TRUE(log.RemoveItem(kItemFile, "C", "b"));
    EXPECT_EQ(Dump(log), "[C_Files,ProdA]\na=1\n\n");
}

TEST_F(UninstallLogFileTest, EmptyItemIsRefused) {
    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller("ProdA");
    EXPECT_FALSE(log.AddItem(kItemFile, "C", ""));
    // The refusal comes before the section is created; otherwise an empty [C_Files,ProdA] would be
    // left behind.
    EXPECT_TRUE(log.GetSections().empty());
    EXPECT_TRUE(Logged("UninstallLog::AddItem: empty item for component C"));
}

// Goes through the operations that accept an empty component name and checks that each one reaches
// the sections of Group. Reads are done under the full name too, so that a write to a section with
// an empty name would not pass.
TEST_F(UninstallLogFileTest, EmptyComponentMeansTheCurrentGroup) {
    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller("ProdA");
    log.SetCurrentGroup("Group");
    ASSERT_TRUE(log.AddItem(kItemFile, "", "f"));
    EXPECT_TRUE(log.HasItem(kItemFile, "Group", "f"));
    EXPECT_TRUE(log.HasItem(kItemFile, "", "f"));
    log.SetSpecialValue("", "BaseDir", "C:\\x");
    EXPECT_EQ(log.GetSpecialValue("Group", "BaseDir"), "C:\\x");
    log.AddRequiredBy("", "Other");
    EXPECT_TRUE(log.IsInSpecialList("Group", "RequiredBy", "Other"));
    // The current installer is ProdA, so a list with just ProdB in it means that somebody else has
    // installed the group.
    log.SetSpecialValue("Group", "InstalledBy", "ProdB");
    EXPECT_TRUE(log.HasOtherInstallers(""));
    EXPECT_TRUE(log.RemoveItem(kItemFile, "", "f"));
    EXPECT_EQ(log.GetSection("Group_Files,ProdA"), nullptr);
}

// With no installer set the names carry no suffix and no trailing comma, both in the section names
// and in the entries: D is listed as D=1 in [C], not as "D,=1".
TEST_F(UninstallLogFileTest, EmptyInstallerQualifiesNothing) {
    UninstallLog log(UninstallLog::kModeNoRead);
    ASSERT_TRUE(log.AddComponent("C", "Install", false));
    ASSERT_TRUE(log.AddComponent("D", "C", false));
    ASSERT_TRUE(log.AddItem(kItemFile, "D", "f"));
    EXPECT_EQ(Dump(log), "[Install]\nC=1\n\n[C]\nD=1\n\n[D_Files]\nf=1\n\n");
}

TEST_F(UninstallLogFileTest, ItemsFollowEveryChangeOfTheirSection) {
    // Each step changes where the next item of C belongs, or takes its section away, between two
    // items logged for the same component and kind.
    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller("ProdA");
    ASSERT_TRUE(log.AddItem(kItemFile, "C", "a"));
    log.SetValue("C_Special", "Shared", "1");  // a new special section makes C shared
    ASSERT_TRUE(log.AddItem(kItemFile, "C", "b"));
    // Setting Shared to 0 sends later items back to the qualified section, but b stays in
    // [C_Files]: a change of Shared does not move what is already logged.
    log.SetValue("C_Special", "Shared", "0");  // its value changes back
    ASSERT_TRUE(log.AddItem(kItemFile, "C", "c"));
    log.SetInstaller("ProdB");
    ASSERT_TRUE(log.AddItem(kItemFile, "C", "d"));
    // Removes the section that d has just been written to. The next AddItem must notice and create
    // it again, not write to the section it used last.
    log.RemoveSection("C_Files,ProdB");
    ASSERT_TRUE(log.AddItem(kItemFile, "C", "e"));
    ASSERT_TRUE(log.RenameSection("C_Files,ProdB", "Old"));
    ASSERT_TRUE(log.AddItem(kItemFile, "C", "f"));
    // Traced: a and c are in ProdA's section and b in the shared one; d went with its removed
    // section; e opened a new one that was renamed to Old and kept its place; f opened another
    // under the old name at the end.
    EXPECT_EQ(Dump(log),
              "[C_Files,ProdA]\na=1\nc=1\n\n[C_Special]\nShared=0\n\n[C_Files]\nb=1\n\n"
              "[Old]\ne=1\n\n[C_Files,ProdB]\nf=1\n\n");
    // Clear drops the sections but not the installer, so g still goes to ProdB's section.
    log.Clear();
    ASSERT_TRUE(log.AddItem(kItemFile, "C", "g"));
    EXPECT_EQ(Dump(log), "[C_Files,ProdB]\ng=1\n\n");
}

TEST_F(UninstallLogFileTest, ItemsOfTwoKindsInTurnFollowTheirSections) {
    // Two kinds of one component in turn, as an uninstall reads the component's special values
    // between its items: each kind follows the changes of its own section.
    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller("ProdA");
    ASSERT_TRUE(log.AddItem(kItemFile, "C", "a"));
    ASSERT_TRUE(log.AddItem(kItemRegValue, "C", "r1"));
    log.SetValue("C_Special", "Shared", "1");  // both kinds now go to unqualified sections
    ASSERT_TRUE(log.AddItem(kItemFile, "C", "b"));
    ASSERT_TRUE(log.AddItem(kItemRegValue, "C", "r2"));
    log.RemoveSection("C_Reg");  // the registry values' section goes, the files' stays
    ASSERT_TRUE(log.AddItem(kItemRegValue, "C", "r3"));
    ASSERT_TRUE(log.AddItem(kItemFile, "C", "c"));
    // r2 disappeared with [C_Reg], and r3 started that section anew. The files' section was not
    // touched by that removal, so c joins b in it.
    EXPECT_EQ(Dump(log),
              "[C_Files,ProdA]\na=1\n\n[C_Reg,ProdA]\nr1=1\n\n[C_Special]\nShared=1\n\n"
              "[C_Files]\nb=1\nc=1\n\n[C_Reg]\nr3=1\n\n");
    EXPECT_EQ(log.GetSpecialValue("C", "Shared"), "1");
    log.RemoveItem(kItemFile, "C", "b");
    EXPECT_EQ(log.GetSpecialValue("C", "Shared"), "1");
    log.RemoveItem(kItemFile, "C", "c");  // the files' section empties and goes
    ASSERT_TRUE(log.AddItem(kItemFile, "C", "d"));
    // The order shows that [C_Files] is a new section: it stood before [C_Reg] until c was
    // removed, and d creates it again at the end.
    EXPECT_EQ(Dump(log),
              "[C_Files,ProdA]\na=1\n\n[C_Reg,ProdA]\nr1=1\n\n[C_Special]\nShared=1\n\n"
              "[C_Reg]\nr3=1\n\n[C_Files]\nd=1\n\n");
}

// One setup and question for IsShared. A null section means that nothing is written to the log,
// and the shared value is then not used.
struct SharedCase {
    const char* section;
    const char* shared;  // value of Shared, or null for none
    const char* component;
    bool expected;
};

// Install counts as shared without any entry, in any letter case. For other components the value
// is read as a leading number that must be 1, so 01 and 1x count while 2, an empty value and yes
// do not. A Shared key in the qualified section has no effect: the unqualified one decides, since
// its answer settles which of the two is used.
TEST_F(UninstallLogFileTest, SharedTest) {
    static const SharedCase kCases[] = {
        {nullptr, nullptr, "Install", true},  {nullptr, nullptr, "iNSTALL", true},
        {nullptr, nullptr, "C", false},       {"C_Special", "1", "C", true},
        {"C_Special", "1", "c", true},        {"C_Special", "01", "C", true},
        {"C_Special", "1x", "C", true},       {"C_Special", "2", "C", false},
        {"C_Special", "", "C", false},        {"C_Special", "yes", "C", false},
        {"C_Special,ProdA", "1", "C", false},
    };
    for (const SharedCase& c : kCases) {
        UninstallLog log(UninstallLog::kModeNoRead);
        log.SetInstaller("ProdA");
        if (c.section != nullptr) {
            log.SetValue(c.section, "Shared", c.shared);
        }
        EXPECT_EQ(log.IsShared(c.component), c.expected)
            << c.component << " " << (c.section ? c.section : "-") << "="
            << (c.shared ? c.shared : "");
    }
}

enum class ListOp { kAdd, kRemove };

// Null and an empty string differ here: null means that the key is missing, an empty string that
// it exists with no value. Removing the last item leaves an empty key, while removing from a
// missing key must not create it.
struct ListCase {
    const char* before;  // null: no key
    ListOp op;
    const char* item;
    const char* after;  // null: still no key
};

// Adding an item already in the list, in any letter case, leaves the text as it was, spaces
// included. Removing writes the list anew even when nothing matches, so "A, B,  C" without X
// becomes "A,B,C". A trailing comma counts as no item, but an empty item in the middle is kept:
// "A,,B" without B gives "A,".
TEST_F(UninstallLogFileTest, CommaLists) {
    static const ListCase kCases[] = {
        {nullptr, ListOp::kAdd, "A", "A"},
        {"", ListOp::kAdd, "A", "A"},
        {"A", ListOp::kAdd, "B", "A,B"},
        {"A", ListOp::kAdd, "a", "A"},
        {"A, B", ListOp::kAdd, "b", "A, B"},
        {"A,", ListOp::kAdd, "B", "A,B"},
        {"A,B ", ListOp::kAdd, "b", "A,B "},
        {"A", ListOp::kRemove, "a", ""},
        {"A,B,C", ListOp::kRemove, "B", "A,C"},
        {"A,B", ListOp::kRemove, "X", "A,B"},
        {"A, B,  C", ListOp::kRemove, "X", "A,B,C"},
        {"A,B,", ListOp::kRemove, "B", "A"},
        {"A,,B", ListOp::kRemove, "B", "A,"},
        {nullptr, ListOp::kRemove, "A", nullptr},
    };
    for (const ListCase& c : kCases) {
        UninstallLog log(UninstallLog::kModeNoRead);
        log.SetInstaller("ProdA");
        if (c.before != nullptr) {
            log.SetSpecialValue("C", "List", c.before);
        }
        if (c.op == ListOp::kAdd) {
            log.AddToSpecialList("C", "List", c.item);
        } else {
            log.RemoveFromSpecialList("C", "List", c.item);
        }
        const std::string where = std::string(c.before ? c.before : "(none)") +
                                  (c.op == ListOp::kAdd ? " + " : " - ") + c.item;
        CStdStr value;
        // The section is asked directly because a returned string cannot tell a missing key from
        // an empty one. The section itself can be missing too, when the case starts without a key
        // and removes from it.
        const IniSection* section = log.GetSection("C_Special,ProdA");
        const bool present = section != nullptr && section->GetValue("List", value);
        EXPECT_EQ(present, c.after != nullptr) << where;
        if (c.after != nullptr) {
            EXPECT_EQ(value, c.after) << where;
            EXPECT_EQ(log.IsInSpecialList("C", "List", c.item), c.op == ListOp::kAdd) << where;
        }
    }
}

// Names are kept in the order of adding, not sorted, and a repeated name in another letter case is
// ignored, so the first spelling, Zeta, stays.
TEST_F(UninstallLogFileTest, RequiredByIsAppendedInItsOrder) {
    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller("ProdA");
    log.AddRequiredBy("Base", "Zeta");
    log.AddRequiredBy("Base", "Alpha");
    log.AddRequiredBy("Base", "zeta");
    EXPECT_EQ(log.GetSpecialValue("Base", "RequiredBy"), "Zeta,Alpha");
    // The blank items between and after the commas must be skipped when the list is read back.
    log.SetSpecialValue("Base", "RequiredBy", "Zeta, ,Alpha, ");
    CStdStringList list(CStdStringList::kNoDuplicates);
    // An entry already in the caller's list shows that GetRequiredBy adds to the list and neither
    // clears nor sorts it.
    list.Add("Middle");
    log.GetRequiredBy("Base", list);
    EXPECT_EQ(std::vector<CStdStr>(list.begin(), list.end()),
              (std::vector<CStdStr>{"Middle", "Zeta", "Alpha"}));
}

// The question is whether the list names anyone but the current installer, compared without regard
// to letter case: proda is ProdA itself. The position does not matter, and a missing or empty list
// means no others.
TEST_F(UninstallLogFileTest, HasOtherInstallers) {
    static const struct {
        const char* installedBy;  // null: no key
        bool expected;
    } kCases[] = {
        {nullptr, false}, {"", false},           {"ProdA", false},      {"proda", false},
        {"ProdB", true},  {"ProdA,ProdB", true}, {"ProdB,ProdA", true},
    };
    for (const auto& c : kCases) {
        UninstallLog log(UninstallLog::kModeNoRead);
        log.SetInstaller("ProdA");
        // Registering S as shared creates [S_Special] with Shared=1 and InstalledBy=ProdA. Without
        // it the special values would be looked up in the section qualified with ProdA.
        ASSERT_TRUE(log.AddComponent("S", "Install", true));
        if (c.installedBy == nullptr) {
            // AddComponent has already written the key, so the case without one has to take it out
            // again; the section stays because Shared is still in it.
            log.GetSection("S_Special")->RemoveValue("InstalledBy");
        } else {
            log.SetSpecialValue("S", "InstalledBy", c.installedBy);
        }
        EXPECT_EQ(log.HasOtherInstallers("S"), c.expected)
            << (c.installedBy ? c.installedBy : "(none)");
    }
}

// An entry is cut at its first comma and both parts are trimmed. Anything from a second comma on
// is dropped, so "C,ProdA,x" gives C and ProdA, and spaces inside a name are kept.
TEST_F(UninstallLogFileTest, SplitEntry) {
    static const struct {
        const char* entry;
        const char* name;
        const char* installer;
    } kCases[] = {
        {"C", "C", ""},
        {"C,ProdA", "C", "ProdA"},
        {"C , ProdA ", "C", "ProdA"},
        {"C,", "C", ""},
        {"C,ProdA,x", "C", "ProdA"},
        {"", "", ""},
        {",ProdA", "", "ProdA"},
        {"Printer Model 100", "Printer Model 100", ""},
    };
    for (const auto& c : kCases) {
        // Both results start with old text, so a call that leaves the installer unset for an entry
        // without a comma fails the check.
        CStdStr name = "stale";
        CStdStr installer = "stale";
        UninstallLog::splitEntry(c.entry, name, installer);
        EXPECT_EQ(name, c.name) << c.entry;
        EXPECT_EQ(installer, c.installer) << c.entry;
    }
}

TEST_F(UninstallLogFileTest, MergeQualifiedSectionKeepsTheSharedValues) {
    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetValue("C_Files", "a", "1");
    log.SetValue("C_Files,ProdA", "a", "2");
    log.SetValue("C_Files,ProdA", "b", "1");
    // The directory kind selects the same [C_Files] sections as the file kind. The key a exists in
    // both, and the unqualified value 1 wins over 2; b exists in the qualified section alone and
    // moves over. The qualified section is then removed.
    log.mergeQualifiedSection(kItemDirectory, "C", "ProdA");
    EXPECT_EQ(Dump(log), "[C_Files]\na=1\nb=1\n\n");

    // Either section missing: nothing changes.
    log.SetValue("D_Reg,ProdA", "r", "1");
    log.mergeQualifiedSection(kItemRegValue, "D", "ProdA");
    EXPECT_NE(log.GetSection("D_Reg,ProdA"), nullptr);
}

// --- Loading and saving ---------------------------------------------------------------------

TEST_F(UninstallLogFileTest, LoadWithoutAnyFileGivesAnEmptyLog) {
    UninstallLog log(UninstallLog::kModeNoRead);
    EXPECT_TRUE(log.Load(false, false));
    EXPECT_TRUE(log.GetSections().empty());
    EXPECT_FALSE(Exists(UlfPath()));
    // A missing log counts as an empty one, not as a failed read. The load above wrote nothing,
    // while this one, which may save, creates the file with no content.
    EXPECT_TRUE(log.Load(true, true));
    EXPECT_EQ(ReadFile(UlfPath()), "");
}

TEST_F(UninstallLogFileTest, ReloadReplacesTheModel) {
    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller("ProdA");
    ASSERT_TRUE(log.Load(false, false));
    ASSERT_TRUE(log.AddComponent("Kept", "Install", false));
    ASSERT_TRUE(log.AddComponent("Gone", "Install", false));
    ASSERT_TRUE(log.AddItem(kItemFile, "Gone", "C:\\gone.dll"));
    ASSERT_TRUE(log.Save());

    // A program run by an install action changes the file.
    {
        // This object has its own model and shares nothing with log but the file, as a separate
        // process would.
        UninstallLog program(UninstallLog::kModeNoRead);
        program.SetInstaller("ProdA");
        ASSERT_TRUE(program.Load(false, false));
        ASSERT_TRUE(program.RemoveComponent("Gone", false));
        ASSERT_TRUE(program.AddComponent("Added", "Install", false));
        ASSERT_TRUE(program.Save());
    }

    ASSERT_TRUE(log.Load(false, false));
    // Gone is missing together with its [Gone_Files,ProdA] section, although log still held both
    // before the reload. A load that merged the file into the old model would bring them back, and
    // the next Save would undo the other program's work.
    EXPECT_EQ(Dump(log), "[Install]\nKept,ProdA=1\nAdded,ProdA=1\n\n");
}

TEST_F(UninstallLogFileTest, EmptyLogFlagDeletesTheFileUntilTheNextLoad) {
    WriteExample();
    UninstallLog log(0);
    // The flag decides what Save does, not the content: the model still holds the whole example,
    // yet Save deletes the file.
    log.SetEmptyLog();
    EXPECT_TRUE(log.Save());
    EXPECT_FALSE(Exists(UlfPath()));
    EXPECT_TRUE(log.Save());  // no file to delete: still true

    // An install after the uninstall in the same process is recorded.
    log.SetInstaller("ProdA");
    ASSERT_TRUE(log.Load(true, true));
    ASSERT_TRUE(log.AddComponent("Tools", "Install", false));
    ASSERT_TRUE(log.Save());
    // The load found no file and replaced the old model, so nothing of the example is in the new
    // file.
    EXPECT_EQ(ReadFile(UlfPath()), Crlf("[Install]\nTools,ProdA=1\n\n"));
}

TEST_F(UninstallLogFileTest, SaveToWritesTheGivenPath) {
    UninstallLog log(UninstallLog::kModeNoRead);
    ASSERT_TRUE(log.AddComponent("C", "Install", false));
    ASSERT_TRUE(log.SaveTo(PathObject("C:\\Temp\\copy.ulf")));
    EXPECT_EQ(ReadFile("C:\\Temp\\copy.ulf"), Crlf("[Install]\nC=1\n\n"));

    // The folder of the path has to exist already; SaveTo fails and does not create it.
    EXPECT_FALSE(log.SaveTo(PathObject("C:\\Missing\\copy.ulf")));
    EXPECT_FALSE(Exists("C:\\Missing"));
}

// How a test makes the log file unreadable, and the code that Load reports.
struct UnreadableCase {
    const char* name;
    uint32_t code;
};

class UnreadableLogTest : public UninstallLogFileTest,
                          public ::testing::WithParamInterface<UnreadableCase> {
  protected:
    // The case name selects the way, and a name other than held or folder means an injected error
    // with the code of the case. For the folder way the real log is first moved to a .keep name
    // next to it, which frees its name for the folder and keeps its bytes for the later
    // comparison.
    void MakeUnreadable(const std::string& path) {
        const std::string how = GetParam().name;
        if (how == "held") {
            ASSERT_TRUE(platform::MarkFileInUse(path, platform::kUseOpenExclusive));
        } else if (how == "folder") {
            std::filesystem::rename(HostPath(path), HostPath(path).string() + ".keep");
            std::filesystem::create_directory(HostPath(path));
        } else {
            platform::InjectFileError(path, platform::FileAccess::kRead, GetParam().code);
        }
    }
    // Undoes MakeUnreadable branch by branch, so a new way needs a branch in both. The folder has
    // to go before the log can take its name back, and remove accepts it just when it is empty.
    void MakeReadable(const std::string& path) {
        const std::string how = GetParam().name;
        if (how == "held") {
            platform::ClearFileInUse(path);
        } else if (how == "folder") {
            std::filesystem::remove(HostPath(path));
            std::filesystem::rename(HostPath(path).string() + ".keep", HostPath(path));
        } else {
            platform::ClearInjectedFileErrors();
        }
    }
};

TEST_P(UnreadableLogTest, LoadFailsAndTheRunLeavesTheFileAlone) {
    WriteExample();
    // The usr file is there to show that a failed load does not use it up: it asks for a save,
    // which would normally import the file and delete it.
    ASSERT_TRUE(WriteFile(UsrPath(), "[Install]\r\nOld,ProdA=1\r\n"));
    const std::string before = ReadFile(UlfPath());
    MakeUnreadable(UlfPath());

    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller("ProdA");
    EXPECT_FALSE(log.Load(true, true));
    EXPECT_TRUE(Logged("UninstallLog::Load: could not read " + UlfPath() +
                       " (error code: " + std::to_string(GetParam().code) + ")"));
    // The run goes on and logs, but its save is refused.
    ASSERT_TRUE(log.AddComponent("New", "Install", false));
    ASSERT_TRUE(log.AddItem(kItemFile, "New", "C:\\new.dll"));
    EXPECT_FALSE(log.Save());
    EXPECT_TRUE(
        Logged("UninstallLog::Save: the log could not be loaded; not writing " + UlfPath()));
    // An emptied log would make Save delete the file, so the refusal must also come before that
    // path; otherwise a log that could not be read would be lost.
    log.SetEmptyLog();
    EXPECT_FALSE(log.Save());

    // The file must be back in place before its bytes are compared; in the folder case it is under
    // another name until now.
    MakeReadable(UlfPath());
    EXPECT_EQ(ReadFile(UlfPath()), before);
    EXPECT_TRUE(Exists(UsrPath()));

    // Once a load succeeds the log saves again.
    ASSERT_TRUE(log.Load(false, false));
    EXPECT_TRUE(log.Save());
}

// The names serve twice: they pick the branch in MakeUnreadable and form the ending of the test
// name, for which GoogleTest accepts no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Ways, UnreadableLogTest,
                         ::testing::Values(UnreadableCase{"held", 32}, UnreadableCase{"folder", 5},
                                           UnreadableCase{"injected", 1117}),
                         [](const auto& info) { return std::string(info.param.name); });

// The debug-log lines that start with the text and end with the other.
std::vector<std::string> LinesLike(const std::vector<std::string>& lines, std::string_view start,
                                   std::string_view end) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.starts_with(start) && line.ends_with(end)) {
            found.push_back(line);
        }
    }
    return found;
}

// A save that fails at one step: the temporary file's flush, or the rename over the old log.
struct FailedSaveCase {
    const char* name;
    bool flush;
    uint32_t code;
    const char* logStart;  // of the debug-log line, followed by the file's name
};

class FailedSaveTest : public UninstallLogFileTest,
                       public ::testing::WithParamInterface<FailedSaveCase> {};

TEST_P(FailedSaveTest, FailedSaveLeavesTheOldFileAndNoTemporaryFile) {
    const FailedSaveCase& c = GetParam();
    WriteExample();
    const std::string before = ReadFile(UlfPath());
    // Listed before the failing save, so that a temporary file left in the folder shows up as a
    // difference.
    const std::vector<std::string> files = SystemFolderFiles();

    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller("ProdA");
    ASSERT_TRUE(log.Load(false, false));
    ASSERT_TRUE(log.AddComponent("New", "Install", false));
    const std::string model = Dump(log);
    // Flush: the disk cannot take the temporary file's data. Replace: the log cannot be
    // written over.
    platform::InjectFileError(c.flush ? SystemFile("ulf*.tmp") : UlfPath(),
                              platform::FileAccess::kWrite, c.code);
    EXPECT_FALSE(log.Save());
    const std::string end = " (error code: " + std::to_string(c.code) + ")";
    const std::vector<std::string> lines = LinesLike(LogLines(), c.logStart, end);
    ASSERT_EQ(lines.size(), 1u);
    // When the replacement fails the line names the log itself and can be compared whole. In the
    // flush case it names the temporary file, whose name is not known here.
    if (!c.flush) {
        EXPECT_EQ(lines[0], c.logStart + UlfPath() + end);
    }
    EXPECT_EQ(ReadFile(UlfPath()), before);
    EXPECT_EQ(SystemFolderFiles(), files);
    EXPECT_EQ(Dump(log), model);

    // Nothing clears the injected error, so this save also relies on the error being spent by the
    // first failure. It succeeds without a new load, which shows that the failed save left the
    // model ready to be written again.
    EXPECT_TRUE(log.Save());
    EXPECT_EQ(ReadFile(UlfPath()), Crlf(model));
}

INSTANTIATE_TEST_SUITE_P(Steps, FailedSaveTest,
                         ::testing::Values(FailedSaveCase{"Flush", true, platform::kErrorDiskFull,
                                                          "UninstallLog::SaveTo: could not flush "},
                                           FailedSaveCase{
                                               "Replace", false, 5,
                                               "UninstallLog::SaveTo: could not replace "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UninstallLogFileTest, OldLogThatCannotComeBackOnWindows9xIsKeptAndReported) {
    // The Windows version is switched before any path is used, and the folder is made before
    // WriteExample, because a save into a missing folder fails.
    UseWindows(machinetest::kWin98);
    ASSERT_TRUE(MakeDirs(SystemPath(19).GetDir()));
    WriteExample();
    const std::string before = ReadFile(UlfPath());
    const std::vector<std::string> files = SystemFolderFiles();

    UninstallLog log(0);
    log.SetInstaller("ProdA");
    // Makes the new log differ from the old one, so the comparison with the old bytes below can
    // tell which of the two was kept.
    ASSERT_TRUE(log.RemoveComponent("Tools", false));
    // Windows 9x moves the old log aside; then neither the new log nor the old one can take the
    // log's name.
    platform::InjectFileError(UlfPath(), platform::FileAccess::kWrite, 5, 2);
    EXPECT_FALSE(log.Save());
    EXPECT_TRUE(
        Logged("UninstallLog::SaveTo: could not replace " + UlfPath() + " (error code: 5)"));
    const std::vector<std::string> kept =
        LinesLike(LogLines(), "UninstallLog::SaveTo: could not move the old log ",
                  " back to " + UlfPath() + " (error code: 5)");
    ASSERT_EQ(kept.size(), 1u);
    // The old log is whole under the temporary name that the line gives.
    const std::string prefix = "UninstallLog::SaveTo: could not move the old log ";
    // Cuts out the text between the prefix and " back to ", which is the path where the old log
    // now lies.
    const std::string aside =
        kept[0].substr(prefix.size(), kept[0].find(" back to ") - prefix.size());
    EXPECT_EQ(ReadFile(aside), before);
    // Nothing else is left: the log's name is free, the new log's temporary file is gone.
    EXPECT_EQ(files, std::vector<std::string>{"VntFiles.ulf"});
    EXPECT_EQ(SystemFolderFiles(), std::vector<std::string>{HostPath(aside).filename().string()});
}

// The file of a process killed in the middle of its save.
struct KilledSaveCase {
    const char* name;
    rlim_t sizeLimit;  // RLIM_INFINITY: the save completes
};

class KilledSaveTest : public UninstallLogFileTest,
                       public ::testing::WithParamInterface<KilledSaveCase> {};

TEST_P(KilledSaveTest, FileIsTheOldOrTheNewOneNeverBroken) {
    WriteExample();
    const std::string before = ReadFile(UlfPath());

    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller("ProdC");
    ASSERT_TRUE(log.Load(false, false));
    // The file names add up to 328,890 bytes with their "=1" and line ends, since a line takes 30
    // to 33 bytes. That is above the 262,144 checked below and far above the 65,536 bytes at which
    // one case kills the save. With fewer items the save might finish before the limit.
    for (int i = 0; i < 10000; ++i) {
        ASSERT_TRUE(
            log.AddItem(kItemFile, "Big", "C:\\Program Files\\Big\\file" + std::to_string(i)));
    }
    const std::string after = Crlf(Dump(log));
    ASSERT_GT(after.size(), 4 * 65536u);  // several chunks of the writer

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    // The limits are set in the child alone, so the test process can go on writing files of any
    // size. The size limit applies to each file by itself, and the core limit of 0 keeps the
    // expected death from leaving a core dump.
    if (child == 0) {
        // The process dies (SIGXFSZ) when a write grows a file beyond the limit.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const rlimit size{GetParam().sizeLimit, GetParam().sizeLimit};
        setrlimit(RLIMIT_FSIZE, &size);
        // _exit ends the child at once, without the exit handlers and buffered output that it
        // copied from the test process. The exit code carries the result of Save to the parent.
        _exit(log.Save() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    const std::string file = ReadFile(UlfPath());
    if (GetParam().sizeLimit == RLIM_INFINITY) {
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(file, after);
    } else {
        // The old log is intact, so the write that hit the limit went to another file, not over
        // the log itself.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        EXPECT_EQ(file, before);
    }
    // A killed process cannot clean up after itself, so the next load has to work next to whatever
    // the child left in the folder.
    UninstallLog reread(UninstallLog::kModeNoRead);
    EXPECT_TRUE(reread.Load(false, false));
}

INSTANTIATE_TEST_SUITE_P(Saves, KilledSaveTest,
                         ::testing::Values(KilledSaveCase{"KilledAfter64K", 65536},
                                           KilledSaveCase{"Completed", RLIM_INFINITY}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UninstallLogFileTest, SaveReplacesTheFileOnWindows9x) {
    UseWindows(machinetest::kWin98);
    ASSERT_TRUE(MakeDirs(SystemPath(19).GetDir()));
    WriteExample();
    EXPECT_EQ(ReadFile(UlfPath()), Crlf(kExample));
    const std::vector<std::string> files = SystemFolderFiles();

    UninstallLog log(0);
    log.SetInstaller("ProdA");
    ASSERT_TRUE(log.RemoveComponent("Tools", false));
    ASSERT_TRUE(log.Save());
    EXPECT_EQ(ReadFile(UlfPath()), Crlf(Dump(log)));
    // The same list as before the save means that neither the old log, which Windows 9x moves
    // aside first, nor the new log's temporary file is left over.
    EXPECT_EQ(SystemFolderFiles(), files);
}

TEST_F(UninstallLogFileTest, UsrFileIsMergedAndRemovedOnlyWhenSaved) {
    WriteExample();
    const char kUsr[] = "[Install]\r\nOld,ProdA=1\r\n[Old_Files,ProdA]\r\nC:\\old.dll=1\r\n";
    ASSERT_TRUE(WriteFile(UsrPath(), kUsr));

    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller("ProdA");
    // Without saving, the usr entries are taken into memory but their file has to stay, since it
    // is still their one copy on disk.
    ASSERT_TRUE(log.Load(false, false));
    EXPECT_TRUE(log.HasItem(kItemFile, "Old", "C:\\old.dll"));
    EXPECT_TRUE(log.IsComponentLogged("Old", true));
    EXPECT_TRUE(Exists(UsrPath()));

    // Reads the usr file a second time into a fresh model, writes the merged log and then removes
    // the usr file.
    ASSERT_TRUE(log.Load(false, true));
    EXPECT_FALSE(Exists(UsrPath()));
    // Mode 0 reads the log in the constructor. The usr file is gone by now, so the item can come
    // from nowhere but the saved log.
    UninstallLog saved(0);
    saved.SetInstaller("ProdA");
    EXPECT_TRUE(saved.HasItem(kItemFile, "Old", "C:\\old.dll"));
}

// A load that saves writes the log again only when the load changed it: an imported usr file or a
// parent move. A log it leaves as read keeps its file byte for byte (its comment, its line ends).
TEST_F(UninstallLogFileTest, LoadThatSavesRewritesTheFileOnlyWhenItChangedTheLog) {
    const std::string kPlain =
        "[Install]\nTools,ProdA=1\n; kept by hand\n[Tools,ProdA]\nMonitor,ProdA=1\n";
    struct Case {
        const char* name;
        std::string log;
        const char* usr;  // nullptr: no usr file
        bool rewritten;
    };
    const Case cases[] = {
        {"unchanged", kPlain, nullptr, false},
        {"usr import", kPlain, "[Install]\r\nOld,ProdA=1\r\n", true},
        {"parent move", "[Install]\nTools,ProdA=1\n[Tools,ProdA]\nFontTool,ProdA=1\n", nullptr,
         true},
    };
    // The cases run in the same folder. Each load that saves removes the usr file it imports, so
    // none is left over for the next case.
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFile(UlfPath(), c.log)) << c.name;
        if (c.usr != nullptr) {
            ASSERT_TRUE(WriteFile(UsrPath(), c.usr)) << c.name;
        }
        UninstallLog log(UninstallLog::kModeNoRead);
        log.SetInstaller("ProdA");
        ASSERT_TRUE(log.Load(true, true)) << c.name;
        // The logs written here end their lines with a plain newline, while a save writes CRLF, so
        // even a rewrite with the same entries shows up as a difference.
        EXPECT_EQ(ReadFile(UlfPath()) != c.log, c.rewritten) << c.name;
        if (c.rewritten) {
            EXPECT_EQ(ReadFile(UlfPath()), Crlf(Dump(log))) << c.name;
        }
        EXPECT_FALSE(Exists(UsrPath())) << c.name;
    }
}

// ReadSpecialValue answers as a whole log freshly read from the files and then given the
// installer name, whatever the files hold.
TEST_F(UninstallLogFileTest, ReadSpecialValueAnswersAsAWholeFreshLog) {
    struct Case {
        const char* name;
        const char* log;  // nullptr: no log file
        const char* usr;  // nullptr: no usr file
        const char* installer;
        const char* component;
        const char* version;
    };
    // Names match in any letter case, and repeated sections act as one in which the last value of
    // a key wins: Version=1 and a later version=2 give 2. Shared is looked for to the end of the
    // file, so a late [c_special] with Shared=1 makes C use the unqualified 2 and not P's 1. In
    // the last case but one the load moves FontTool away and Tools loses its special values, so
    // the answer is empty.
    const Case cases[] = {
        {"qualified", kExample, nullptr, "ProdA", "Monitor", "2.1.0"},
        {"other installer", kExample, nullptr, "ProdB", "Monitor", ""},
        {"shared", "[Scanner_Special]\nShared=1\nVersion=3\n[Scanner_Special,P]\nVersion=4\n",
         nullptr, "P", "Scanner", "3"},
        {"repeated section and key, odd case",
         "[monitor_SPECIAL,proda]\nVersion=1\n[Other]\nVersion=9\n"
         "[MONITOR_special,ProdA]\nversion=2\n",
         nullptr, "ProdA", "Monitor", "2"},
        {"Shared set in a later part of the section",
         "[C_Special,P]\nVersion=1\n[C_Special]\nVersion=2\n[c_special]\nShared=1\n", nullptr, "P",
         "C", "2"},
        {"no installer", "[C_Special]\nVersion=5\n[C_Special,]\nVersion=6\n", nullptr, "", "C",
         "5"},
        {"usr import", "[Install]\n", "[Gadget_Special]\nShared=1\nVersion=7\n", "P", "Gadget",
         "7"},
        {"parent move removes the old parent",
         "[Install]\nTools=1\n[Tools]\nFontTool=1\n[Tools_Special]\nVersion=1.0\n", nullptr, "",
         "Tools", ""},
        {"no log file", nullptr, nullptr, "ProdA", "Monitor", ""},
    };
    for (const Case& c : cases) {
        // Clears what the case before left, as some cases depend on a file being absent; remove
        // does not mind a missing file.
        std::filesystem::remove(HostPath(UlfPath()));
        std::filesystem::remove(HostPath(UsrPath()));
        if (c.log != nullptr) {
            ASSERT_TRUE(WriteFile(UlfPath(), c.log)) << c.name;
        }
        if (c.usr != nullptr) {
            ASSERT_TRUE(WriteFile(UsrPath(), c.usr)) << c.name;
        }
        // The constructor reads the files before the installer is set, and ReadSpecialValue has to
        // match that order. The expected value is checked against the table as well, so an error
        // common to both ways of reading is noticed.
        UninstallLog whole(0);
        whole.SetInstaller(c.installer);
        const CStdStr expected = whole.GetSpecialValue(c.component, "Version");
        EXPECT_EQ(expected, c.version) << c.name;
        EXPECT_EQ(UninstallLog::ReadSpecialValue(c.installer, c.component, "Version"), expected)
            << c.name;
    }

    // Nothing is recorded in a log that cannot be read (a folder of its name), whatever the usr
    // file holds.
    std::filesystem::remove(HostPath(UlfPath()));
    std::filesystem::create_directory(HostPath(UlfPath()));
    // This is the content that gives 7 in the usr import case, so an empty answer shows that the
    // unreadable log stops the lookup before the usr file counts.
    ASSERT_TRUE(WriteFile(UsrPath(), "[Gadget_Special]\nShared=1\nVersion=7\n"));
    EXPECT_EQ(UninstallLog::ReadSpecialValue("P", "Gadget", "Version"), "");
}

// Parameter 0 injects a read error and 1 holds the file open exclusively; the expected code in the
// log line, 5 or 32, follows from it.
class UnreadableUsrTest : public UninstallLogFileTest, public ::testing::WithParamInterface<int> {};

TEST_P(UnreadableUsrTest, UsrFileThatCannotBeReadIsKept) {
    ASSERT_TRUE(WriteFile(UsrPath(), "[Install]\r\nOld,ProdA=1\r\n"));
    if (GetParam() == 0) {
        platform::InjectFileError(UsrPath(), platform::FileAccess::kRead, 5);
    } else {
        ASSERT_TRUE(platform::MarkFileInUse(UsrPath(), platform::kUseOpenExclusive));
    }
    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller("ProdA");
    // An old usr file that cannot be read does not make the load fail: the log is still written,
    // but the usr file must not be deleted, because its entries were not taken over.
    EXPECT_TRUE(log.Load(false, true));
    EXPECT_TRUE(Exists(UlfPath()));
    // Both ways are undone whichever one was used, so that the check for the file does not depend
    // on the simulated error.
    platform::ClearFileInUse(UsrPath());
    platform::ClearInjectedFileErrors();
    EXPECT_TRUE(Exists(UsrPath()));
    EXPECT_FALSE(RebootFlag::IsRaised());  // nor scheduled for deletion at the next start
    EXPECT_TRUE(Logged("OldUnstLog::ReadFile: could not read " + UsrPath() +
                       " (error code: " + (GetParam() == 0 ? "5" : "32") + ")"));
}

INSTANTIATE_TEST_SUITE_P(Ways, UnreadableUsrTest, ::testing::Values(0, 1));

TEST_F(UninstallLogFileTest, GlobalLogIsOneObjectUntilReset) {
    UninstallLog& log = GetUninstallLog();
    EXPECT_EQ(&log, &GetUninstallLog());
    log.SetInstaller("ProdA");
    ASSERT_TRUE(log.AddComponent("C", "Install", false));
    UninstallLog::ResetForTests();
    // The log is fetched again after the reset instead of using the reference from above, which
    // may no longer refer to a live object.
    EXPECT_EQ(GetUninstallLog().GetInstaller(), "");
    EXPECT_TRUE(GetUninstallLog().GetSections().empty());
}

TEST_F(UninstallLogFileTest, TheLibrarysOneResetResetsTheGlobalLog) {
    GetUninstallLog().SetInstaller("ProdA");
    // The log is not named here: it has to be part of the common reset, so that other tests start
    // with an empty one without knowing about it.
    platform::ResetAllForTests();
    EXPECT_EQ(GetUninstallLog().GetInstaller(), "");
    // Points the machine at the fixture's folder again after the full reset, so that whatever
    // still runs for this test works there.
    platform::Machine::UseFolder(Root());
}

}  // namespace
