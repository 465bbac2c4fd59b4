/*
 * Pins how PathObject splits a path text into directory and name, joins the two again, climbs to
 * parent folders, finds the root and orders paths. Tables of inputs drive much of it, with a fresh
 * object for each row so that no state carries over, and the input is added to the failure
 * message. Everything is text work, so none of the paths has to exist. In the literals each
 * backslash is doubled: "C:\\" is three characters long.
 */
#include "core/PathObject.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct DirCase {
    const char* input;
    const char* dir;
};

// Exactly one trailing backslash goes: x followed by two keeps one, and a lone backslash becomes
// empty. The leading pair of a network path is kept, also when it was written with slashes.
TEST(PathObjectTest, SetDirNormalizesSeparatorsAndOneTrailingBackslash) {
    static const DirCase kCases[] = {
        {"C:\\", "C:"},
        {"C:", "C:"},
        {"a/b/", "a\\b"},
        {"x\\\\", "x\\"},
        {"C:\\Program Files\\Common Files", "C:\\Program Files\\Common Files"},
        {"\\\\server\\share\\", "\\\\server\\share"},
        {"//server/share", "\\\\server\\share"},
        {"", ""},
        {"\\", ""},
    };
    for (const auto& c : kCases) {
        PathObject path;
        EXPECT_TRUE(path.SetDir(c.input)) << c.input;
        EXPECT_EQ(path.GetDir(), c.dir) << c.input;
        // SetDir must leave the name part alone.
        EXPECT_TRUE(path.GetName().empty()) << c.input;
    }
}

TEST(PathObjectTest, RootDirectoryWithNameFormsFullPath) {
    PathObject path;
    path.SetDir("C:\\");
    path.SetName("a.txt");
    EXPECT_EQ(path.GetFullPath(), "C:\\a.txt");
}

struct AppendCase {
    const char* start;
    const char* append;
    const char* dir;
};

// A separator is added only where the appended text lacks one, so "sub" and "\sub\" give the same
// result. Slashes are converted before that check, which is why "/a/b/" does not get a second one.
// Appending to an empty directory gives \sub, a rooted path and not a relative one.
TEST(PathObjectTest, AppendDir) {
    static const AppendCase kCases[] = {
        {"C:\\x", "sub", "C:\\x\\sub"},
        {"C:\\x", "\\sub\\", "C:\\x\\sub"},
        {"C:\\x", "a/b", "C:\\x\\a\\b"},
        {"C:\\x", "/a/b/", "C:\\x\\a\\b"},
        {"C:\\x", "", "C:\\x"},
        {"", "sub", "\\sub"},
        {"", "", ""},
        {"C:", "Windows", "C:\\Windows"},
    };
    for (const auto& c : kCases) {
        PathObject path;
        path.SetDir(c.start);
        path.AppendDir(c.append);
        EXPECT_EQ(path.GetDir(), c.dir) << c.start << " + " << c.append;
    }
}

TEST(PathObjectTest, AppendDirLeavesCallersTextAndNameAlone) {
    PathObject path;
    path.SetDir("C:\\x");
    path.SetName("f.txt");
    // AppendDir takes its argument by value and rewrites its own copy, so this text must keep its
    // slash.
    const CStdStr sub = "a/b";
    path.AppendDir(sub);
    EXPECT_EQ(sub, "a/b");
    EXPECT_EQ(path.GetFullPath(), "C:\\x\\a\\b\\f.txt");
}

TEST(PathObjectTest, SetNameKeepsTextUnchanged) {
    // Separators and blanks inside a name are not touched; unlike the directory, the name has no
    // normal form.
    static const char* const kNames[] = {"a.txt", "Vantrel*", "x/y", "trailing\\", " blank "};
    for (const char* name : kNames) {
        PathObject path;
        EXPECT_TRUE(path.SetName(name));
        EXPECT_EQ(path.GetName(), name);
        EXPECT_TRUE(path.GetDir().empty());
    }
}

struct SplitCase {
    const char* input;
    const char* dir;
    const char* name;
    const char* full;
};

// Traced for " C:/a/b.txt ": the blanks are cut, the split after the last slash gives C:/a/ and
// b.txt, and normalizing turns the first into C:\a. A path that ends in a separator has an empty
// name.
TEST(PathObjectTest, SetFullPathSplits) {
    static const SplitCase kCases[] = {
        {" C:/a/b.txt ", "C:\\a", "b.txt", "C:\\a\\b.txt"},
        {"C:\\a\\", "C:\\a", "", "C:\\a"},
        {"b.txt", "", "b.txt", "\\b.txt"},
        {"C:", "C:", "", "C:"},
        {"C:\\", "C:", "", "C:"},
        {"C:a.txt", "C:", "a.txt", "C:\\a.txt"},
        {"C:\\a\\b\\file.tar.gz", "C:\\a\\b", "file.tar.gz", "C:\\a\\b\\file.tar.gz"},
        {"\\\\server\\share\\file.txt", "\\\\server\\share", "file.txt",
         "\\\\server\\share\\file.txt"},
        {"\\tmp\\pkg\\Config", "\\tmp\\pkg", "Config", "\\tmp\\pkg\\Config"},
        {"C:\\Windows\\*.inf", "C:\\Windows", "*.inf", "C:\\Windows\\*.inf"},
        {"a/b\\c", "a\\b", "c", "a\\b\\c"},
        {"\t C:\\Program Files\\x y.ini\r\n", "C:\\Program Files", "x y.ini",
         "C:\\Program Files\\x y.ini"},
    };
    for (const auto& c : kCases) {
        PathObject path;
        ASSERT_TRUE(path.SetFullPath(c.input)) << c.input;
        EXPECT_EQ(path.GetDir(), c.dir) << c.input;
        EXPECT_EQ(path.GetName(), c.name) << c.input;
        EXPECT_EQ(path.GetFullPath(), c.full) << c.input;

        // The constructor goes through SetFullPath, so it must give the same parts.
        const PathObject constructed{CStdStr(c.input)};
        EXPECT_EQ(constructed.GetDir(), c.dir) << c.input;
        EXPECT_EQ(constructed.GetName(), c.name) << c.input;
    }
}

TEST(PathObjectTest, SetFullPathOfWhiteSpaceFailsAndKeepsParts) {
    static const char* const kBlank[] = {"", " ", " \t\r\n "};
    for (const char* blank : kBlank) {
        PathObject path;
        // Both parts are filled beforehand, so a failed call that cleared or overwrote either one
        // would show.
        path.SetDir("C:\\keep");
        path.SetName("me.txt");
        EXPECT_FALSE(path.SetFullPath(blank)) << '"' << blank << '"';
        EXPECT_EQ(path.GetFullPath(), "C:\\keep\\me.txt");

        // The braces matter: with round brackets this line would declare a function with a
        // parameter named blank.
        const PathObject constructed{CStdStr(blank)};
        EXPECT_FALSE(constructed.HasDir());
        EXPECT_FALSE(constructed.HasName());
    }
}

TEST(PathObjectTest, HasDirAndHasName) {
    PathObject path;
    EXPECT_FALSE(path.HasDir());
    EXPECT_FALSE(path.HasName());
    // With both parts empty the result is empty, not a lone backslash.
    EXPECT_EQ(path.GetFullPath(), "");
    path.SetName("n");
    EXPECT_TRUE(path.HasName());
    EXPECT_FALSE(path.HasDir());
    path.SetDir("d");
    EXPECT_TRUE(path.HasDir());
    // An empty text is how a name is taken away again.
    path.SetName("");
    EXPECT_FALSE(path.HasName());
}

TEST(PathObjectTest, CopiesAreIndependent) {
    PathObject original(CStdStr("C:\\a\\b.txt"));
    PathObject copy = original;
    copy.SetName("c.txt");
    copy.AppendDir("d");
    EXPECT_EQ(original.GetFullPath(), "C:\\a\\b.txt");
    EXPECT_EQ(copy.GetFullPath(), "C:\\a\\d\\c.txt");

    PathObject assigned;
    assigned = original;
    EXPECT_EQ(assigned.GetFullPath(), "C:\\a\\b.txt");
    // Leads to a self-assignment through a reference, which must leave both parts intact.
    const PathObject& alias = assigned;
    assigned = alias;
    EXPECT_EQ(assigned.GetFullPath(), "C:\\a\\b.txt");
}

struct FolderCase {
    const char* input;
    const char* dir;
};

TEST(PathObjectTest, FolderOf) {
    static const FolderCase kCases[] = {
        {"C:\\a\\b\\file.txt", "C:\\a\\b"},
        {"C:\\Setup\\Install", "C:\\Setup"},
        {"C:\\Setup\\Install\\", "C:\\Setup\\Install"},
        {"C:/a/b", "C:\\a"},
        {"C:", "C:"},
        {"C:\\", "C:"},
        {"file.txt", ""},
        {"", ""},
    };
    for (const auto& c : kCases) {
        const PathObject folder = PathObject::FolderOf(c.input);
        EXPECT_EQ(folder.GetDir(), c.dir) << c.input;
        // The text handed on ends in a separator, is a bare drive or is empty, so no name can be
        // left over.
        EXPECT_FALSE(folder.HasName()) << c.input;
    }
}

// Climbing with FolderOf until the folder stops changing must end: at the drive for a drive path,
// at the empty path for a network path.
TEST(PathObjectTest, ClimbingWithFolderOfEnds) {
    struct ClimbCase {
        const char* start;
        std::vector<std::string> steps;
    };
    // The last two steps of each row are equal, which shows that climbing has come to rest. For
    // the network path, \\server splits into two backslashes and server; normalizing leaves one
    // backslash, and the next step leaves nothing.
    const ClimbCase kCases[] = {
        {"C:\\a\\b", {"C:\\a", "C:", "C:"}},
        {"\\\\server\\share\\dir", {"\\\\server\\share", "\\\\server", "\\", "", ""}},
    };
    for (const auto& c : kCases) {
        CStdStr current = c.start;
        for (const auto& expected : c.steps) {
            // Each result is the input of the next step, as in a loop that creates missing parent
            // folders.
            current = PathObject::FolderOf(current).GetDir();
            EXPECT_EQ(current, expected) << c.start;
        }
    }
}

struct RootCase {
    const char* path;
    const char* root;
    const char* rest;
};

// The root is taken from the joined path, after normalizing. The backslash at the end of
// "C:relative\" makes the whole text a directory, so the rest is "relative" with no separator
// before it. A digit before the colon is not a drive.
TEST(PathObjectTest, SplitRootTakesTheDriveOrTheServerAndShare) {
    static const RootCase kCases[] = {
        {"C:\\Program Files\\x\\", "C:", "\\Program Files\\x"},
        {"d:\\", "d:", ""},
        {"C:relative\\", "C:", "relative"},
        {"\\\\server\\share\\dir\\file.txt", "\\\\server\\share", "\\dir\\file.txt"},
        {"\\\\server\\share\\", "\\\\server\\share", ""},
        // No root: a relative or rooted path without a drive, a server without a share.
        {"relative\\dir\\", "", "relative\\dir"},
        {"\\dir\\", "", "\\dir"},
        {"\\\\server\\", "", "\\\\server"},
        {"\\\\\\share\\x", "", "\\\\\\share\\x"},
        {"1:\\x\\", "", "1:\\x"},
        {"", "", ""},
    };
    for (const auto& c : kCases) {
        // Filled with a marker so that a call which returns false without writing its outputs is
        // noticed.
        CStdStr root = "sentinel";
        CStdStr rest = "sentinel";
        // Success is expected exactly when the row names a root.
        EXPECT_EQ(PathObject(c.path).SplitRoot(root, rest), *c.root != '\0') << c.path;
        EXPECT_EQ(root, c.root) << c.path;
        EXPECT_EQ(rest, c.rest) << c.path;
    }
}

struct CompareCase {
    const char* aDir;
    const char* aName;
    const char* bDir;
    const char* bName;
    // Exactly -1, 0 or 1, not just a sign, so the swapped comparison can be checked by negating
    // it.
    int expected;
};

TEST(PathObjectTest, CompareIgnoresCaseDirectoryFirst) {
    static const CompareCase kCases[] = {
        {"C:\\Windows", "INF", "c:\\windows", "inf", 0},
        {"C:\\A", "z.txt", "C:\\B", "a.txt", -1},
        {"C:\\B", "a.txt", "C:\\A", "z.txt", 1},
        {"C:\\A", "a.txt", "C:\\A", "B.txt", -1},
        {"C:\\A", "b.txt", "C:\\A", "A.txt", 1},
        {"C:\\A", "", "C:\\A", "a", -1},
        {"C:\\A", "", "C:\\AB", "", -1},
        {"", "", "", "", 0},
    };
    for (const auto& c : kCases) {
        PathObject a;
        a.SetDir(c.aDir);
        a.SetName(c.aName);
        PathObject b;
        b.SetDir(c.bDir);
        b.SetName(c.bName);
        const std::string label = a.GetFullPath() + " vs " + b.GetFullPath();
        EXPECT_EQ(a.Compare(b), c.expected) << label;
        // Swapping the sides must reverse the result; sorting with operator< depends on this.
        EXPECT_EQ(b.Compare(a), -c.expected) << label;
        EXPECT_EQ(a == b, c.expected == 0) << label;
        EXPECT_EQ(a < b, c.expected < 0) << label;
    }
}

// The directory part is compared on its own, so a separator does not take part in the order
// between folder and name.
TEST(PathObjectTest, CompareIsByPartsNotByFullPath) {
    // Both objects stand for C:\a\b, once as folder C:\a with name b and once as a folder alone.
    // They are not equal, so a sorted list can hold both.
    PathObject a;
    a.SetDir("C:\\a");
    a.SetName("b");
    PathObject b;
    b.SetDir("C:\\a\\b");
    EXPECT_NE(a.Compare(b), 0);
    EXPECT_EQ(a.GetFullPath(), b.GetFullPath());
    EXPECT_GT(b.Compare(a), 0) << "a longer directory sorts after its prefix";
}

}  // namespace
