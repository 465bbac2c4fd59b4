/*
 * Checks the component tree of UninstallLog: which component is listed under which parent, which
 * installer an entry belongs to, and how many installations still hold an item. A test typically
 * sets the current installer, loads INI text through Use, calls a tree method and compares its
 * result or the whole Dump text, so order and leftover empty sections count too. In the tree, a
 * name qualified with ",ProdA" belongs to that installer, while an unqualified one is a shared
 * component whose _Special section lists its users under InstalledBy. The last two tests compare
 * GetItemRefCount after a series of changes with a separate count made by CountByWalking.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Tokenizer.h"
#include "uninstalllog/UninstallLog.h"
#include "uninstalllog/testsupport/UninstallLogTestSupport.h"

namespace {

using ulogtest::Dump;

// Copies the list into a vector in list order, so that a comparison with a literal vector checks
// the order as well as the content.
std::vector<CStdStr> Items(const CStdStringList& list) {
    return std::vector<CStdStr>(list.begin(), list.end());
}

class UninstallLogTreeTest : public ulogtest::UninstallLogTest {
  protected:
    // gtest builds a new fixture object for each test, so no entries or current installer carry
    // over from one test to the next.
    UninstallLog log_{UninstallLog::kModeNoRead};

    // Reads the log from INI text written with line feeds.
    void Use(const std::string& text) {
        // A failed ASSERT in this helper only returns from Use. The calling test is marked as
        // failed but carries on with whatever log_ then holds.
        ASSERT_TRUE(WriteFile(UlfPath(), text));
        // The name is taken before Load and set again afterwards, so a test can call SetInstaller
        // ahead of Use and rely on it whatever Load does to the current installer.
        const CStdStr installer = log_.GetInstaller();
        ASSERT_TRUE(log_.Load(false, false));
        log_.SetInstaller(installer);
    }

    // With all false the result is limited to components of the current installer, with true it
    // covers every installer.
    std::vector<CStdStr> Children(const CStdStr& component, bool all) {
        CStdStringList list(CStdStringList::kNoDuplicates);
        log_.GetSubComponents(component, list, all);
        return Items(list);
    }
};

TEST_F(UninstallLogTreeTest, ComponentCannotBeItsOwnParent) {
    log_.SetInstaller("ProdA");
    // "C" and "c" count as the same component, because names are compared without regard to case.
    EXPECT_FALSE(log_.AddComponent("C", "c", false));
    EXPECT_TRUE(Logged("UninstallLog::AddComponent: C: cannot be the same as its parent"));
    log_.SetCurrentGroup("G");
    // An empty component name stands for the current group, so this asks for G under G and is
    // refused with G in the message.
    EXPECT_FALSE(log_.AddComponent("", "G", true));
    EXPECT_TRUE(Logged("UninstallLog::AddComponent: G: cannot be the same as its parent"));
    // An empty parent is accepted but writes nothing: the call returns true and the log still has
    // no section, even though a current group is set.
    EXPECT_TRUE(log_.AddComponent("C", "", false));
    EXPECT_TRUE(log_.GetSections().empty());
}

TEST_F(UninstallLogTreeTest, SharedAndUnsharedRegistration) {
    log_.SetInstaller("ProdA");
    ASSERT_TRUE(log_.AddComponent("S", "Install", true));
    ASSERT_TRUE(log_.AddComponent("P", "Install", false));
    ASSERT_TRUE(log_.AddComponent("C", "P", false));
    log_.SetInstaller("ProdB");
    ASSERT_TRUE(log_.AddComponent("S", "Install", true));
    // Registering the same shared component again for ProdB must not list ProdB twice in
    // InstalledBy.
    ASSERT_TRUE(log_.AddComponent("S", "Install", true));
    EXPECT_EQ(Dump(log_),
              "[Install]\nS=1\nP,ProdA=1\n\n"
              "[S_Special]\nShared=1\nInstalledBy=ProdA,ProdB\n\n"
              "[P,ProdA]\nC,ProdA=1\n\n");
}

// A second registration adds an entry and does not move the first, so a component can have several
// parents. Code that walks the tree has to expect to meet it more than once.
TEST_F(UninstallLogTreeTest, ComponentRegisteredUnderTwoParentsStandsUnderBoth) {
    log_.SetInstaller("ProdA");
    ASSERT_TRUE(log_.AddComponent("C", "P1", false));
    ASSERT_TRUE(log_.AddComponent("C", "P2", false));
    EXPECT_EQ(Dump(log_), "[P1,ProdA]\nC,ProdA=1\n\n[P2,ProdA]\nC,ProdA=1\n\n");
}

TEST_F(UninstallLogTreeTest, MovingTheLastChildOutOfToolsRemovesTools) {
    for (bool removeOrphan : {true, false}) {
        // Both passes use the same log_, so the first pass must be wiped and the installer set
        // again before the second builds its tree.
        log_.Clear();
        log_.SetInstaller("ProdA");
        ASSERT_TRUE(log_.AddComponent("Tools", "Install", false));
        ASSERT_TRUE(log_.AddComponent("Font", "Tools", false));
        log_.SetSpecialValue("Tools", "BaseDir", "C:\\Tools");
        EXPECT_TRUE(log_.ChangeComponent("Font", "Tools", "Install", removeOrphan));
        // With the flag set, Tools goes together with its Install entry, its child list and its
        // special section once Font has left. Without it, the emptied [Tools,ProdA] heading and
        // BaseDir stay.
        if (removeOrphan) {
            EXPECT_EQ(Dump(log_), "[Install]\nFont,ProdA=1\n\n");
            EXPECT_TRUE(Logged("UninstallLog::ChangeComponent: need to remove Tools"));
        } else {
            EXPECT_EQ(Dump(log_),
                      "[Install]\nTools,ProdA=1\nFont,ProdA=1\n\n[Tools,ProdA]\n\n"
                      "[Tools_Special,ProdA]\nBaseDir=C:\\Tools\n\n");
        }
        // A component the old parent does not list does not move.
        EXPECT_FALSE(log_.ChangeComponent("Font", "Tools", "Install", removeOrphan));
        EXPECT_FALSE(log_.ChangeComponent("Other", "Install", "Tools", removeOrphan));
    }
}

// Loading itself changes the tree: FontTool moves from Tools to the end of Install, while its
// sibling Other stays. Tools still has a child afterwards and so remains listed.
TEST_F(UninstallLogTreeTest, LoadMovesTheFontToolOutOfTools) {
    log_.SetInstaller("ProdA");
    Use("[Install]\nTools,ProdA=1\n[Tools,ProdA]\nFontTool,ProdA=1\nOther,ProdA=1\n");
    EXPECT_EQ(Dump(log_),
              "[Install]\nTools,ProdA=1\nFontTool,ProdA=1\n\n[Tools,ProdA]\nOther,ProdA=1\n\n");
}

TEST_F(UninstallLogTreeTest, RemovingWithTheFlagOnlyTakesThisInstallerOut) {
    log_.SetInstaller("ProdA");
    // The blank after the comma in InstalledBy is deliberate: once ProdA is taken out the value
    // must read "ProdB" with no leading space.
    Use("[Install]\nS=1\n[S_Special]\nShared=1\nInstalledBy=ProdA, ProdB\n[S_Files]\nf=1\n");
    EXPECT_TRUE(log_.RemoveComponent("S", true));
    EXPECT_EQ(log_.GetSpecialValue("S", "InstalledBy"), "ProdB");
    EXPECT_TRUE(log_.HasItem(kItemFile, "S", "f"));
    // With the flag set, a component that the log does not know still gives true. Without the flag
    // such a removal gives false, as RemovingWhatTheTreeDoesNotListChangesNothing shows.
    EXPECT_TRUE(log_.RemoveComponent("Unknown", true));
}

// A_B starts with the same characters as the section names of A but is a separate component, so
// matching by the prefix "A_" would delete too much. ProdB's A is untouched as well. Child loses
// its place in the tree with [A,ProdA], but its own [Child_Files,ProdA] stays, since removal does
// not descend into children.
TEST_F(UninstallLogTreeTest, RemovalDeletesOnlyTheComponentsOwnSections) {
    log_.SetInstaller("ProdA");
    Use("[Install]\nA,ProdA=1\nA,ProdB=1\nA_B,ProdA=1\n"
        "[A,ProdA]\nChild,ProdA=1\n"
        "[A_Files,ProdA]\nC:\\a.dll=1\n"
        "[A_Reg,ProdA]\nHKLM,Software\\A=2\n"
        "[A_Start,ProdA]\nC:\\a.lnk=1\n"
        "[A_Special,ProdA]\nBaseDir=C:\\A\n"
        "[A_Service,ProdA]\nASvc=1\n"
        "[A_Files,ProdB]\nC:\\b.dll=1\n"
        "[A_B_Files,ProdA]\nC:\\ab.dll=1\n"
        "[A_B,ProdA]\nX,ProdA=1\n"
        "[Child_Files,ProdA]\nC:\\child.dll=1\n");
    EXPECT_TRUE(log_.RemoveComponent("A", false));
    EXPECT_TRUE(Logged("- Component: A"));
    EXPECT_EQ(Dump(log_),
              "[Install]\nA,ProdB=1\nA_B,ProdA=1\n\n"
              "[A_Files,ProdB]\nC:\\b.dll=1\n\n"
              "[A_B_Files,ProdA]\nC:\\ab.dll=1\n\n"
              "[A_B,ProdA]\nX,ProdA=1\n\n"
              "[Child_Files,ProdA]\nC:\\child.dll=1\n\n");
}

// C is listed under P1, under P2 and under the shared S, whose child list [S] has no qualifier.
// One call clears all three entries and [C_Files,ProdA]. The child lists this empties, [P2,ProdA]
// and [S], keep their headings.
TEST_F(UninstallLogTreeTest, RemovalTakesTheEntryFromEveryParent) {
    log_.SetInstaller("ProdA");
    Use("[Install]\nP1,ProdA=1\nP2,ProdA=1\nS=1\n"
        "[P1,ProdA]\nC,ProdA=1\nD,ProdA=1\n"
        "[P2,ProdA]\nC,ProdA=1\n"
        "[S_Special]\nShared=1\nInstalledBy=ProdA\n"
        "[S]\nC,ProdA=1\n"
        "[C_Files,ProdA]\nf=1\n");
    EXPECT_TRUE(log_.RemoveComponent("C", false));
    EXPECT_EQ(Dump(log_),
              "[Install]\nP1,ProdA=1\nP2,ProdA=1\nS=1\n\n"
              "[P1,ProdA]\nD,ProdA=1\n\n[P2,ProdA]\n\n"
              "[S_Special]\nShared=1\nInstalledBy=ProdA\n\n[S]\n\n");
    EXPECT_FALSE(log_.IsComponentLogged("C", false));
}

// The sections of a shared component carry no installer, so S=1, [S], [S_Files] and [S_Special]
// go. The qualified [S_Files,ProdA] is not one of them and stays.
TEST_F(UninstallLogTreeTest, RemovingASharedComponentDeletesTheSharedSections) {
    log_.SetInstaller("ProdA");
    Use("[Install]\nS=1\nKeep,ProdA=1\n[S_Special]\nShared=1\nInstalledBy=ProdA\n"
        "[S_Files]\nf=1\n[S_Files,ProdA]\ng=1\n[S]\nK,ProdA=1\n");
    EXPECT_TRUE(log_.RemoveComponent("S", false));
    EXPECT_EQ(Dump(log_), "[Install]\nKeep,ProdA=1\n\n[S_Files,ProdA]\ng=1\n\n");
}

TEST_F(UninstallLogTreeTest, RemovingWhatTheTreeDoesNotListChangesNothing) {
    log_.SetInstaller("ProdA");
    EXPECT_FALSE(log_.RemoveComponent("C", false));  // no Install at all
    // Install lists C for ProdB only, while a files section exists for ProdA. The tree entry
    // decides, so the removal for ProdA fails and that section is kept.
    Use("[Install]\nC,ProdB=1\n[C_Files,ProdA]\nf=1\n");
    const std::string before = Dump(log_);
    EXPECT_FALSE(log_.RemoveComponent("C", false));
    EXPECT_EQ(Dump(log_), before);
    // The log line appears even though the removals failed, so it is no proof that anything was
    // deleted.
    EXPECT_TRUE(Logged("- Component: C"));
}

// S is shown to ProdA because InstalledBy contains "proda", matched without regard to case or the
// blank before it. T lists ProdB alone and appears only when all installers are asked for. Results
// are sorted ignoring case, not in file order: zed, S, beta in the file come back as beta, S, zed.
TEST_F(UninstallLogTreeTest, SubComponentsOfOneInstallerOrOfAll) {
    log_.SetInstaller("ProdA");
    Use("[Install]\nzed,ProdA=1\nS=1\nT=1\nAlpha,ProdB=1\nbeta,ProdA=1\n"
        "[S_Special]\nShared=1\nInstalledBy=ProdB, proda\n"
        "[T_Special]\nShared=1\nInstalledBy=ProdB\n");
    EXPECT_EQ(Children("Install", false), (std::vector<CStdStr>{"beta", "S", "zed"}));
    EXPECT_EQ(Children("Install", true), (std::vector<CStdStr>{"Alpha", "beta", "S", "T", "zed"}));
    log_.SetCurrentGroup("Install");
    // An empty component name means the current group here too.
    EXPECT_EQ(Children("", false), Children("Install", false));
    EXPECT_TRUE(Children("Missing", true).empty());
}

TEST_F(UninstallLogTreeTest, ParentsAndLoggedComponents) {
    log_.SetInstaller("ProdA");
    Use("[Install]\nTools,ProdA=1\nS=1\nOther,ProdB=1\n"
        "[Tools,ProdA]\nMonitor,ProdA=1\n"
        "[Monitor,ProdA]\nPlugin,ProdA=1\n"
        "[S_Special]\nShared=1\nInstalledBy=ProdA\n");
    static const struct {
        const char* component;
        const char* parent;
        // Passed as the second argument of IsComponentLogged, true narrows the search to the
        // current installer and false widens it to all. That is the reverse of the flag of
        // GetSubComponents.
        bool loggedForThis;
        bool loggedForAll;
    } kCases[] = {
        {"Tools", "Install", true, true},  {"monitor", "Tools", true, true},
        {"Plugin", "Monitor", true, true}, {"S", "Install", true, true},
        {"Other", "", false, true},        {"Missing", "", false, false},
    };
    for (const auto& c : kCases) {
        // FindParent looks only at what the current installer sees: Other is logged for ProdB, so
        // its parent comes back empty, just as for a component that is missing altogether.
        EXPECT_EQ(log_.FindParent(c.component), c.parent) << c.component;
        EXPECT_EQ(log_.IsComponentLogged(c.component, true), c.loggedForThis) << c.component;
        EXPECT_EQ(log_.IsComponentLogged(c.component, false), c.loggedForAll) << c.component;
    }
    // Plugin sits two levels below Tools, through Monitor, so the test covers descendants and not
    // just direct children. The relation does not hold the other way round.
    EXPECT_TRUE(log_.IsSubComponent("Tools", "Plugin", true));
    EXPECT_FALSE(log_.IsSubComponent("Monitor", "Tools", true));
}

// Only entries in Install count: an empty Install section gives false, even when another section
// has entries. An entry of any installer is enough, as no installer is set here.
TEST_F(UninstallLogTreeTest, HasComponents) {
    EXPECT_FALSE(log_.HasComponents());
    Use("[Install]\n[Other]\nC=1\n");
    EXPECT_FALSE(log_.HasComponents());
    Use("[Install]\nC,ProdB=1\n");
    EXPECT_TRUE(log_.HasComponents());
}

TEST_F(UninstallLogTreeTest, InstallersOfTheRoot) {
    Use("[Install]\nC,ProdB=1\nS=1\nD,proda=1\nE,ProdA=1\n");
    CStdStringList list(0);
    // The old content must disappear, because GetInstallers replaces the list instead of adding to
    // it.
    list.push_back("stale");
    log_.GetInstallers(list);
    // The unqualified S=1 yields the empty name. "proda" and "ProdA" are one installer, kept in
    // the spelling met first, and the names come back sorted without regard to case.
    EXPECT_EQ(Items(list), (std::vector<CStdStr>{"", "proda", "ProdB"}));
}

// The walk takes ProdA from Install, ProdB from the child list of G and ProdC from the shared S,
// although no current installer is set. The unqualified C=1 under S adds no empty name, unlike the
// root entry in the test before.
TEST_F(UninstallLogTreeTest, CollectInstallersFollowsEveryBranch) {
    Use("[Install]\nC,ProdA=1\nG,ProdB=1\nS=1\n[G,ProdB]\nC,ProdB=1\n[S]\nC,ProdC=1\nC=1\n");
    CStdStringList list(0);
    log_.collectInstallers("Install", "c", list);
    EXPECT_EQ(Items(list), (std::vector<CStdStr>{"ProdA", "ProdB", "ProdC"}));
}

// An item counts once for each installer whose view reaches a component holding it. shared.dll has
// one entry but two names in InstalledBy, giving 2; both.dll has one entry each under A and B,
// also 2. The number stored with an item plays no part: the registry key has the value 2 and
// counts 1.
TEST_F(UninstallLogTreeTest, ItemRefCounts) {
    log_.SetInstaller("ProdA");
    Use("[Install]\nS=1\nA,ProdA=1\nB,ProdB=1\n"
        "[S_Special]\nShared=1\nInstalledBy=ProdA,ProdB\n"
        "[S_Files]\nshared.dll=1\n"
        "[A_Files,ProdA]\na.dll=1\nboth.dll=1\n"
        "[B_Files,ProdB]\nboth.dll=1\n"
        "[A_Reg,ProdA]\nHKLM,Software\\A=2\n");
    static const struct {
        int kind;
        const char* item;
        int count;
    } kCases[] = {
        {kItemFile, "shared.dll", 2}, {kItemDirectory, "SHARED.DLL", 2},
        {kItemFile, "a.dll", 1},      {kItemFile, "both.dll", 2},
        {kItemFile, "none.dll", 0},   {kItemRegKey, "HKLM,Software\\A", 1},
        {kItemRegKey, "a.dll", 0},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(log_.GetItemRefCount(c.kind, c.item), c.count) << c.item;
    }
    // Counting covers other installers as well, but must leave the current one as the caller set
    // it.
    EXPECT_EQ(log_.GetInstaller(), "ProdA");

    ASSERT_TRUE(log_.RemoveItem(kItemFile, "A", "a.dll"));
    EXPECT_EQ(log_.GetItemRefCount(kItemFile, "a.dll"), 0);
}

// ProdB has no qualified entry in Install, so its name can be found only in InstalledBy of Scan.
// If the count took its installers from the root entries alone, common.dll would drop to 0 with
// Mon, and a shared file still in use would look free.
TEST_F(UninstallLogTreeTest, ItemOfAnotherProductsSharedComponentStillCounts) {
    // ProdB installed only the shared component Scan; ProdA has its own component Mon.
    log_.SetInstaller("ProdA");
    Use("[Install]\nMon,ProdA=1\nScan=1\n"
        "[Scan_Special]\nShared=1\nInstalledBy=ProdB\n"
        "[Scan_Files]\nC:\\common.dll=1\n"
        "[Mon_Files,ProdA]\nC:\\common.dll=1\n");
    ASSERT_TRUE(log_.RemoveItem(kItemFile, "Mon", "C:\\common.dll"));
    ASSERT_TRUE(log_.RemoveComponent("Mon", false));
    EXPECT_EQ(log_.GetItemRefCount(kItemFile, "C:\\common.dll"), 1);
}

// Two drivers of one INF log the same staged copy; removing one driver leaves it to the other.
TEST_F(UninstallLogTreeTest, ADriversStagedInfCountsWhileAnotherDriverHoldsIt) {
    log_.SetInstaller("");
    // Install lists none of the Driver or Printer components, yet items in their unqualified
    // sections count once per section. oem0.inf is in two of them and gives 2, then 1 and 0 as the
    // entries are removed.
    Use("[Install]\nUtility,ProdA=1\n"
        "[Driver Laser PCL_Files]\nC:\\WINDOWS\\Inf\\oem0.inf=1\n"
        "[Driver Laser PS_Files]\nC:\\WINDOWS\\Inf\\oem0.inf=1\n"
        "[Printer Laser_Reg]\nHKLM,Software\\Laser,Port=1\n"
        "[Driver Laser PS_Files,ProdA]\nqualified.inf=1\n"
        "[DriverListNew_Special,ProdA]\nLaser PCL=1\n");
    static const struct {
        int kind;
        const char* item;
        int count;
    } kCases[] = {
        {kItemFile, "c:\\windows\\inf\\OEM0.INF", 2},
        {kItemRegValue, "HKLM,Software\\Laser,Port", 1},
        // Pseudo-component sections are never qualified, and the driver lists hold no items.
        {kItemFile, "qualified.inf", 0},
        {kItemSpecial, "Laser PCL", 0},
        {kItemRegValue, "C:\\WINDOWS\\Inf\\oem0.inf", 0},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(log_.GetItemRefCount(c.kind, c.item), c.count) << c.item;
    }
    ASSERT_TRUE(log_.RemoveItem(kItemFile, "Driver Laser PS", "C:\\WINDOWS\\Inf\\oem0.inf"));
    EXPECT_EQ(log_.GetItemRefCount(kItemFile, "C:\\WINDOWS\\Inf\\oem0.inf"), 1);
    ASSERT_TRUE(log_.RemoveItem(kItemFile, "Driver Laser PCL", "C:\\WINDOWS\\Inf\\oem0.inf"));
    EXPECT_EQ(log_.GetItemRefCount(kItemFile, "C:\\WINDOWS\\Inf\\oem0.inf"), 0);
}

TEST_F(UninstallLogTreeTest, ShareComponentJoinsTheInstallersSections) {
    log_.SetInstaller("ProdB");
    Use("[Install]\nC,ProdA=1\n[C_Files,ProdA]\na.dll=1\nsame.dll=1\n"
        "[C_Special,ProdA]\nBaseDir=C:\\A\n[C_Reg,ProdA]\nHKLM,Software\\C=2\n");
    ASSERT_TRUE(log_.AddComponent("C", "Install", true));
    ASSERT_TRUE(log_.AddItem(kItemFile, "C", "same.dll"));
    // Gives the shared entry a value different from ProdA's same.dll=1, so the result shows which
    // one survives the merge: the shared value 2 is kept.
    log_.SetValue("C_Files", "same.dll", "2");
    log_.ShareComponent("C");
    // ProdA's special and files entries are added to the shared sections that already exist, and
    // ProdA is appended to InstalledBy. No shared [C_Reg] exists, and [C_Reg,ProdA] keeps its
    // qualified name.
    EXPECT_EQ(Dump(log_),
              "[Install]\nC=1\n\n"
              "[C_Reg,ProdA]\nHKLM,Software\\C=2\n\n"
              "[C_Special]\nShared=1\nInstalledBy=ProdB,ProdA\nBaseDir=C:\\A\n\n"
              "[C_Files]\nsame.dll=2\na.dll=1\n\n");
    // After the merge there is a single a.dll entry, but it belongs to a component with two
    // installers, so it counts 2.
    EXPECT_EQ(log_.GetItemRefCount(kItemFile, "a.dll"), 2);
}

// The parent here is Tools, not Install, so the qualified entry has to be found further down the
// tree. Here too [C_Files,ProdA] stays as it is, as there is no shared [C_Files] to take its
// items.
TEST_F(UninstallLogTreeTest, ShareComponentUnderToolsDropsTheQualifiedEntry) {
    log_.SetInstaller("ProdA");
    Use("[Install]\nTools,ProdA=1\n[Tools,ProdA]\nC,ProdA=1\n[C_Files,ProdA]\na.dll=1\n");
    ASSERT_TRUE(log_.AddComponent("C", "Tools", true));
    log_.ShareComponent("C");
    EXPECT_EQ(Dump(log_),
              "[Install]\nTools,ProdA=1\n\n[Tools,ProdA]\nC=1\n\n"
              "[C_Files,ProdA]\na.dll=1\n\n[C_Special]\nShared=1\nInstalledBy=ProdA\n\n");
}

// A hand-edited log whose entries form cycles: every walk ends.
TEST_F(UninstallLogTreeTest, WalksEndOnACyclicLog) {
    log_.SetInstaller("ProdA");
    // A lists itself, A and B list each other, B leads back to Install, and the shared S lists
    // itself. Asking for "Missing" is the hard case, since no early match can end the walk and it
    // has to notice visited components.
    Use("[Install]\nA,ProdA=1\nS=1\n"
        "[A,ProdA]\nB,ProdA=1\nA,ProdA=1\n"
        "[B,ProdA]\nA,ProdA=1\nInstall=1\n"
        "[S_Special]\nShared=1\nInstalledBy=ProdA\n"
        "[S]\nS=1\nA,ProdA=1\n"
        "[B_Files,ProdA]\nf=1\n");
    EXPECT_FALSE(log_.IsComponentLogged("Missing", true));
    EXPECT_FALSE(log_.IsComponentLogged("Missing", false));
    EXPECT_TRUE(log_.IsSubComponent("B", "A", true));
    EXPECT_EQ(log_.FindParent("Missing"), "");
    EXPECT_EQ(log_.GetItemRefCount(kItemFile, "f"), 1);
    CStdStringList installers(0);
    log_.collectInstallers("Install", "Missing", installers);
    EXPECT_TRUE(installers.empty());
    // Nothing is compared for this call; the test only needs it to return.
    log_.ShareComponent("Missing");
    EXPECT_FALSE(log_.RemoveComponent("Missing", false));
    // B can still be removed although it is part of a cycle, and f then counts for nobody.
    EXPECT_TRUE(log_.RemoveComponent("B", false));
    EXPECT_EQ(log_.GetItemRefCount(kItemFile, "f"), 0);
}

}  // namespace

namespace {

// The count as the tree defines it, through the public walk: every installer of the root and of
// the InstalledBy lists, each component of its view once.
int CountByWalking(UninstallLog& log, int kind, const CStdStr& item) {
    CStdStringList installers(CStdStringList::kNoDuplicates);
    log.GetInstallers(installers);
    for (const auto& section : log.GetSections()) {
        const CStdStr name = section->GetName();
        CStdStr value;
        // "_Special" has 8 characters, so the length test keeps the offset inside the string and
        // demands a component name in front: S_Special has 9 and is compared from position 1.
        // Qualified names such as B_Special,ProdB end differently and are passed over.
        if (name.size() > 8 && CompareIgnoreCase(name.c_str() + name.size() - 8, "_Special") == 0 &&
            section->GetValue("InstalledBy", value)) {
            std::vector<CStdStr> names;
            Tokenizer(value.c_str(), ',', Tokenizer::kSkipLeadingSpace).GetAllTokens(names);
            for (CStdStr& installer : names) {
                // The tokenizer is told to skip leading blanks only, so trailing ones are cut
                // here. Otherwise "ProdA " and "ProdA" would be walked as two installers and
                // counted twice.
                installer.TrimRight();
                if (!installer.empty()) {
                    installers.Add(installer);
                }
            }
        }
    }
    const CStdStr saved = log.GetInstaller();
    int count = 0;
    for (const CStdStr& installer : installers) {
        // HasItem and GetSubComponents answer for the current installer, so it has to be set
        // before each walk.
        log.SetInstaller(installer);
        std::vector<CStdStr> stack{"Install"};
        // Holds lower-case names, because the log treats differently spelled names as one
        // component. Marking a child when it is pushed makes a component under two parents count
        // once and lets the walk end on a cycle.
        std::vector<CStdStr> seen{"install"};
        while (!stack.empty()) {
            const CStdStr current = stack.back();
            stack.pop_back();
            count += log.HasItem(kind, current, item) ? 1 : 0;
            CStdStringList children(0);
            log.GetSubComponents(current, children, false);
            for (const CStdStr& child : children) {
                CStdStr lowered = child;
                lowered.MakeLower();
                if (std::find(seen.begin(), seen.end(), lowered) == seen.end()) {
                    seen.push_back(lowered);
                    stack.push_back(child);
                }
            }
        }
    }
    log.SetInstaller(saved);
    return count;
}

// Changes the log by a different route at each step and compares the counts after it. Every check
// also queries the counts just before the next change, so a result remembered from an earlier call
// would show up as a mismatch. At the start x counts 3: A1 and S for ProdA, B for ProdB.
TEST_F(UninstallLogTreeTest, CountsFollowEveryKindOfChange) {
    log_.SetInstaller("ProdA");
    Use("[Install]\nA,ProdA=1\nS=1\nB,ProdB=1\n"
        "[A,ProdA]\nA1,ProdA=1\n"
        "[S_Special]\nShared=1\nInstalledBy=ProdA\n"
        "[A1_Files,ProdA]\nx=1\ny=2\n"
        "[S_Files]\nx=1\n"
        "[B_Files,ProdB]\nx=1\n");
    const CStdStr items[] = {"x", "X", "y", "z"};
    const auto check = [&](const char* step) {
        for (const CStdStr& item : items) {
            for (int kind : {kItemFile, kItemDirectory, kItemRegValue}) {
                EXPECT_EQ(log_.GetItemRefCount(kind, item), CountByWalking(log_, kind, item))
                    << step << ": " << item << " kind " << kind;
            }
        }
    };
    check("loaded");
    ASSERT_TRUE(log_.RemoveItem(kItemFile, "A1", "x"));
    check("item removed");
    ASSERT_TRUE(log_.AddItem(kItemFile, "A", "z"));
    check("item added in a new section");
    log_.SetSpecialValue("S", "InstalledBy", "ProdA,ProdB");
    check("installer listed");
    log_.SetValue("B_Special,ProdB", "BaseDir", "C:\\B");
    // Writes through the section object and not through a method of the log, so the counts must
    // notice changes made this way too.
    log_.GetSection("S_Special")->SetValue("Shared", "0");
    check("no longer shared");
    log_.GetSection("S_Special")->SetValue("Shared", "1");
    // Under another name the section no longer belongs to B, so its x stops counting until the
    // name is restored below.
    ASSERT_TRUE(log_.RenameSection("B_Files,ProdB", "Gone"));
    check("section renamed");
    ASSERT_TRUE(log_.RenameSection("Gone", "B_Files,ProdB"));
    // A1 loses its place in the tree while [A1_Files,ProdA] remains, so its items must stop
    // counting. Listing A1 again below brings them back.
    log_.RemoveSection("A,ProdA");
    check("child list removed");
    log_.SetValue("A,ProdA", "A1,ProdA", "1");
    // x was removed from this section in the first step, so only y is there to be replaced.
    log_.GetSection("A1_Files,ProdA")->ReplaceAll("y", "x", true);
    check("replaced");
    ASSERT_TRUE(log_.RemoveComponent("S", false));
    check("shared component removed");
    ASSERT_TRUE(log_.Save());
    ASSERT_TRUE(log_.Load(false, false));
    check("reloaded");
    log_.Clear();
    check("cleared");
}

// Item removals one after the other, as an uninstall makes them between counts: each count
// equals the one the tree defines, and the log holds exactly what is left.
TEST_F(UninstallLogTreeTest, CountsFollowItemRemovals) {
    // Must come before the removals, which name plain components such as A1 and rely on the
    // current installer to reach [A1_Files,ProdA].
    log_.SetInstaller("ProdA");
    Use("[Install]\nA,ProdA=1\nS=1\n"
        "[A,ProdA]\nA1,ProdA=1\nA2,ProdA=1\n"
        "[S_Special]\nShared=1\nInstalledBy=ProdA\n"
        "[A1_Files,ProdA]\nv=1\nw=1\nx=1\ny=2\n"
        "[A2_Files,ProdA]\nx=1\n"
        "[S_Files]\nx=1\nw=1\n");
    // The rows run in order on one log and build on each other. For example, x starts at 3 through
    // A1, A2 and S, falls to 2 when S loses it, and to 1 when A2 leaves the tree, although
    // [A2_Files,ProdA] still holds an x.
    const struct {
        int kind;
        const char* component;
        const char* item;
    } removals[] = {
        {kItemFile, "A1", "W"},              // another case than logged
        {kItemFile, "A1", "absent"},         // not logged: the section is stamped all the same
        {kItemFile, "S", "x"},               // from a shared component
        {kItemComponent, "A", "A2,ProdA"},   // a child entry: A2 leaves the tree
        {kItemFile, "A1", "v"},              // the first entry
        {kItemSpecial, "S", "InstalledBy"},  // no installer uses S any more
        {kItemSpecial, "S", "Shared"},       // the special section empties and goes
        {kItemDirectory, "A1", "y"},         // the last entry
        {kItemFile, "A1", "x"},              // the section empties and goes
    };
    // Both spellings of w are asked for, and the child entry is named with its qualifier, as it is
    // logged.
    const CStdStr items[] = {"v", "w", "W", "x", "y", "absent", "A2,ProdA"};
    for (const auto& removal : removals) {
        for (const CStdStr& item : items) {
            for (int kind : {kItemFile, kItemDirectory, kItemComponent}) {
                // ASSERT stops at the first mismatch, because later rows would only repeat the
                // error. The state after the last removal is compared by the loop below.
                ASSERT_EQ(log_.GetItemRefCount(kind, item), CountByWalking(log_, kind, item))
                    << "before removing " << removal.item << ": " << item << " kind " << kind;
            }
        }
        ASSERT_TRUE(log_.RemoveItem(removal.kind, removal.component, removal.item)) << removal.item;
    }
    for (const CStdStr& item : items) {
        for (int kind : {kItemFile, kItemDirectory, kItemComponent}) {
            EXPECT_EQ(log_.GetItemRefCount(kind, item), CountByWalking(log_, kind, item))
                << item << " kind " << kind;
        }
    }
    // x in [A2_Files,ProdA] and w in [S_Files] are still there: removing a child entry or the
    // special values takes a component out of use without deleting its items. Sections emptied by
    // RemoveItem leave no heading behind.
    EXPECT_EQ(Dump(log_),
              "[Install]\nA,ProdA=1\nS=1\n\n"
              "[A,ProdA]\nA1,ProdA=1\n\n"
              "[A2_Files,ProdA]\nx=1\n\n"
              "[S_Files]\nw=1\n\n");
}

}  // namespace
