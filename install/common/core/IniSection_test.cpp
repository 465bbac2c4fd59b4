#include "core/IniSection.h"

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/IniFile.h"
#include "core/testsupport/IniTestSupport.h"

namespace {

using initest::DumpSection;

TEST(IniSectionTest, SetValueKeepsFirstPositionAndWrittenFormAndEveryLine) {
    IniSection section("S");
    section.SetValue("Color", "red");
    section.SetValue("Size", "1");
    section.SetValue("COLOR", "blue");
    section.SetValue("color", "green");
    EXPECT_EQ(DumpSection(section),
              "[S]\nColor=green\nSize=1\nlines: Color=red Size=1 COLOR=blue color=green\n");
    CStdStr value;
    EXPECT_TRUE(section.GetValue("cOLOR", value));
    EXPECT_EQ(value, "green");
}

TEST(IniSectionTest, GetValueLeavesTheOutputOfAnAbsentName) {
    IniSection section("S");
    section.SetValue("A", "1");
    CStdStr value = "untouched";
    EXPECT_FALSE(section.GetValue("B", value));
    EXPECT_FALSE(section.GetValue("A ", value));
    EXPECT_EQ(value, "untouched");
}

// Look-ups in runs (ascending, descending, in other case), around removals of the entry last set
// or found, and after a rename, give what a search gives.
TEST(IniSectionTest, LookupsInRunsAndAroundRemovalsMatchASearch) {
    IniSection section("S");
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back("C:\\Dest\\File" + std::to_string(100 + i) + ".dat");
        section.SetValue(names.back(), std::to_string(i));
    }
    const auto expect = [&](const std::string& name, const char* wanted) {
        CStdStr value = "absent";
        section.GetValue(name, value);
        EXPECT_EQ(value, wanted) << name;
    };
    expect("c:\\dest\\FILE119.DAT", "19");
    expect(names[18], "18");
    expect(names[0], "0");
    expect(names[1], "1");
    expect("C:\\Dest\\File1.dat", "absent");
    for (int i = 19; i >= 0; --i) {
        expect(names[static_cast<size_t>(i)], std::to_string(i).c_str());
    }

    section.RemoveValue(names[0]);  // the entry last found
    expect(names[0], "absent");
    expect(names[1], "1");
    section.SetValue(names[5], "five");  // an existing name, far from the last one found
    section.RemoveValue("C:\\DEST\\FILE105.DAT");
    expect(names[5], "absent");
    expect(names[4], "4");
    section.SetValue(names[0], "back");
    expect(names[0], "back");

    section.ReplaceAll("File119", "Last", true);
    expect(names[19], "absent");
    expect("C:\\Dest\\Last.dat", "19");
    expect(names[18], "18");

    // Removals in runs, ascending and descending: each name is next to the one removed before.
    for (size_t i = 1; i <= 4; ++i) {
        section.RemoveValue(names[i]);
        expect(names[i], "absent");
    }
    expect(names[6], "6");
    for (size_t i = 18; i >= 15; --i) {
        section.RemoveValue(names[i]);
        expect(names[i], "absent");
        expect(names[i - 1], std::to_string(i - 1).c_str());
    }
    expect(names[0], "back");
    expect("C:\\Dest\\Last.dat", "19");
}

// Threads may read one section at once (the language messages: the GUI thread and a list's fill
// thread): a lookup writes nothing, so the readers never disturb one another.
TEST(IniSectionTest, ThreadsMayReadOneSectionAtOnce) {
    constexpr int kNames = 64;
    IniSection section("Global");
    for (int n = 0; n < kNames; ++n) {
        section.SetValue("Key" + std::to_string(n), std::to_string(n));
    }
    // Reads the names in a stride of its own, so that each reader's lookups are searches.
    const auto readAll = [&section](int stride) {
        bool found = true;
        CStdStr value;
        for (int turn = 0; turn < 4 * kNames; ++turn) {
            const std::string n = std::to_string(turn * stride % kNames);
            found = found && section.GetValue("KEY" + n, value) && value == n;
        }
        return found;
    };
    bool otherFound = false;
    std::thread other([&] { otherFound = readAll(5); });
    const bool found = readAll(3);
    other.join();
    EXPECT_TRUE(found);
    EXPECT_TRUE(otherFound);
}

TEST(IniSectionTest, WalksOfAnEmptySection) {
    IniSection section;
    EXPECT_EQ(section.GetName(), "");
    EXPECT_FALSE(section.First());
    CStdStr name = "untouched";
    CStdStr value = "untouched";
    EXPECT_FALSE(section.GetCurrentValue(name, value));
    EXPECT_FALSE(section.GetCurrentValueWithDups(name, value));
    EXPECT_EQ(name, "untouched");
    EXPECT_EQ(value, "untouched");
}

TEST(IniSectionTest, TwoWalksVisitTheSameEntries) {
    IniSection section("S");
    section.SetValue("A", "1");
    section.SetValue("B", "2");
    section.SetValue("a", "3");
    // The second walk starts again from the first entry, whatever the first walk left.
    const std::string expected = "[S]\nA=3\nB=2\nlines: A=1 B=2 a=3\n";
    EXPECT_EQ(DumpSection(section), expected);
    EXPECT_EQ(DumpSection(section), expected);

    // The walk with duplicates ends after the last line, the other after the last name.
    ASSERT_TRUE(section.First());
    CStdStr name;
    CStdStr value;
    section.Next();
    section.Next();
    EXPECT_FALSE(section.GetCurrentValue(name, value));
    EXPECT_TRUE(section.GetCurrentValueWithDups(name, value));
    EXPECT_EQ(name + "=" + value, "a=3");
    section.Next();
    EXPECT_FALSE(section.GetCurrentValueWithDups(name, value));
}

TEST(IniSectionTest, ChangesDuringAWalkDoNotMoveTheCursors) {
    IniSection section("S");
    section.SetValue("A", "1");
    section.SetValue("B", "2");
    ASSERT_TRUE(section.First());
    section.Next();
    section.SetValue("C", "3");
    CStdStr name;
    CStdStr value;
    ASSERT_TRUE(section.GetCurrentValue(name, value));
    EXPECT_EQ(name, "B");
    section.RemoveValue("A");
    ASSERT_TRUE(section.GetCurrentValue(name, value));
    EXPECT_EQ(name, "C");
}

class IniSectionLogTest : public initest::IniTest {};

TEST_F(IniSectionLogTest, RemoveValueKeepsTheLines) {
    IniSection section("S");
    section.SetValue("A", "1");
    section.SetValue("B", "2");
    section.SetValue("a", "3");
    section.RemoveValue("A");
    CStdStr value;
    EXPECT_FALSE(section.GetValue("a", value));
    EXPECT_EQ(DumpSection(section), "[S]\nB=2\nlines: A=1 B=2 a=3\n");
    section.RemoveValue("Missing");
    EXPECT_EQ(DumpSection(section), "[S]\nB=2\nlines: A=1 B=2 a=3\n");
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(IniSectionLogTest, ACaseOnlyRenameKeepsEveryNameWalkable) {
    // A rename that changes case only keeps the entry "a_dir" and its name; a later rename of
    // "DIR" (case-sensitive) reaches "B_DIR" alone.
    IniSection section("S");
    section.SetValue("a_dir", "1");
    section.SetValue("B_DIR", "2");
    section.SetValue("z", "3");
    section.ReplaceAll("dir", "DIR", true);
    section.ReplaceAll("DIR", "x", true);
    EXPECT_EQ(DumpSection(section), "[S]\na_dir=1\nB_x=2\nz=3\nlines: a_dir=1 B_DIR=2 z=3\n");
    EXPECT_TRUE(LogLines().empty());
}

// Names and values set in order, and the values GetNumberedValues gives.
struct NumberedCase {
    const char* title;
    std::vector<std::pair<std::string, std::string>> set;
    std::vector<std::string> values;
};

const NumberedCase kNumberedCases[] = {
    {"an empty section", {}, {}},
    {"numbers in order", {{"KEY#001", "a"}, {"KEY#002", "b"}, {"KEY#003", "c"}}, {"a", "b", "c"}},
    {"a gap ends the list", {{"KEY#001", "a"}, {"KEY#003", "c"}}, {"a"}},
    {"no first number", {{"KEY#002", "b"}}, {}},
    {"names compare ignoring case", {{"key#001", "a"}, {"Key#002", "b"}}, {"a", "b"}},
    {"set in reverse order among other names",
     {{"KEY#003", "c"}, {"Name", "x"}, {"KEY#002", "b"}, {"KEY#0010", "y"}, {"KEY#001", "a"}},
     {"a", "b", "c"}},
    {"the latest value counts",
     {{"KEY#001", "a"}, {"KEY#002", "b"}, {"KEY#001", "again"}},
     {"again", "b"}},
    {"a name with one more leading zero is another name",
     {{"KEY#0001", "z"}, {"KEY#001", "a"}, {"KEY#0002", "y"}},
     {"a"}},
};

void PrintTo(const NumberedCase& c, std::ostream* out) {
    *out << c.title;
}

class IniSectionNumberedTest : public ::testing::TestWithParam<NumberedCase> {};

TEST_P(IniSectionNumberedTest, GivesTheNumberedValuesInOrder) {
    const NumberedCase& c = GetParam();
    IniSection section("S");
    for (const auto& [name, value] : c.set) {
        section.SetValue(name, value);
    }
    std::vector<CStdStr> values = {"before"};
    section.GetNumberedValues(values);
    std::vector<std::string> expected = {"before"};
    expected.insert(expected.end(), c.values.begin(), c.values.end());
    EXPECT_EQ(std::vector<std::string>(values.begin(), values.end()), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniSectionNumberedTest, ::testing::ValuesIn(kNumberedCases));

TEST(IniSectionTest, NumberedValuesPastThreeDigitsMatchTheLookups) {
    // Every number up to 2,500 in an order that puts each name away from its neighbours, so that
    // both the neighbour and the search are taken.
    IniSection section("S");
    constexpr int kCount = 2500;
    for (int i = 0; i < kCount; ++i) {
        const int n = 1 + (i * 7) % kCount;
        section.SetValue(IniFile::makeKeyName(n), "line " + std::to_string(n));
    }
    std::vector<CStdStr> values;
    section.GetNumberedValues(values);
    ASSERT_EQ(values.size(), static_cast<size_t>(kCount));
    for (int n = 1; n <= kCount; ++n) {
        ASSERT_EQ(values[static_cast<size_t>(n - 1)], "line " + std::to_string(n)) << n;
    }
}

TEST(IniSectionTest, MergeSetsTheLatestValuesInDescendingOrder) {
    IniSection other("Other");
    other.SetValue("Alpha", "old");
    other.SetValue("Beta", "2");
    other.SetValue("alpha", "1");
    other.SetValue("gamma", "3");

    IniSection keep("S");
    keep.SetValue("BETA", "kept");
    keep.Merge(other, false);
    EXPECT_EQ(DumpSection(keep),
              "[S]\nBETA=kept\ngamma=3\nAlpha=1\nlines: BETA=kept gamma=3 Alpha=1\n");

    IniSection overwrite("S");
    overwrite.SetValue("BETA", "replaced");
    overwrite.Merge(other, true);
    EXPECT_EQ(DumpSection(overwrite),
              "[S]\nBETA=2\ngamma=3\nAlpha=1\nlines: BETA=replaced gamma=3 Beta=2 Alpha=1\n");
}

// Merge walks the value map, so the order it sets names in is the map's: that of CollateLess.
TEST(IniSectionTest, ValueMapOrderIsThatOfCollateLess) {
    static const char* const kNames[] = {
        "alpha", "Beta",  "gamma", "ALPHA_2", "alpha2", "alph",    "Z_",      "z",
        "_x",    "[XP]a", "a\x80", "a\xE9",   "9",      "KEY#001", "key#010", "",
    };
    // Names that share a long start, differ in case only in an earlier stretch of eight bytes, or
    // go on past the end of another.
    static const char* const kLongNames[] = {
        "KEY#999",
        "KEY#1000",
        "ABCDEFGHx",
        "abcdefghY",
        "abcdefgh",
        "ABCDEFGH\x80",
        "C:\\Program Files\\Vantrel\\File0001.dat",
        "c:\\PROGRAM FILES\\vantrel\\FILE0002.dat",
        "C:\\Program Files\\Vantrel\\File0001.da",
        "C:\\PROGRAM Files\\Vantrel\\File0001.datx",
        "C:\\Program Files\\Vantrel\\Filf",
        "C:\\Program Files\\Vantrel\\File\xE9.dat",
        "HKLM,SOFTWARE\\Vantrel Bench\\Install,Value0999",
        "hklm,software\\vantrel bench\\install,value1000",
    };
    IniSection source("S");
    NameValueMap expected;
    const auto add = [&](const char* name) {
        source.SetValue(name, "v");
        expected.emplace(name, "v");
    };
    std::for_each(std::begin(kNames), std::end(kNames), add);
    std::for_each(std::begin(kLongNames), std::end(kLongNames), add);
    IniSection merged("M");
    merged.Merge(source, true);

    std::vector<std::string> order;
    CStdStr name;
    CStdStr value;
    for (merged.First(); merged.GetCurrentValueWithDups(name, value); merged.Next()) {
        order.push_back(name);
    }
    std::vector<std::string> collated;
    for (const auto& entry : expected) {
        collated.push_back(entry.first);
    }
    EXPECT_EQ(order, collated);
}

// Merge asks the section's own lookup whether a name is present.
TEST(IniSectionTest, MergeWithoutOverwriteAsksTheSectionsLookup) {
    class Blind : public IniSection {
      public:
        using IniSection::IniSection;
        bool GetValue(const CStdStr&, CStdStr&) const override { return false; }
    };
    IniSection other("Other");
    other.SetValue("A", "new");
    Blind section("S");
    section.SetValue("A", "old");
    section.Merge(other, false);
    EXPECT_EQ(DumpSection(section), "[S]\nA=new\nlines: A=old A=new\n");
}

struct ReplaceCase {
    const char* title;
    std::vector<std::pair<const char*, const char*>> lines;
    const char* search;
    const char* replacement;
    bool rename;
    const char* dump;
};

const ReplaceCase kReplaceCases[] = {
    {"without rename only values change",
     {{"Path_$DIR$", "$DIR$\\bin"}, {"Other", "$DIR$ and $DIR$"}},
     "$DIR$",
     "C:\\Temp",
     false,
     "[S]\nPath_$DIR$=C:\\Temp\\bin\nOther=C:\\Temp and C:\\Temp\n"
     "lines: Path_$DIR$=$DIR$\\bin Other=$DIR$ and $DIR$\n"},
    {"with rename the name changes and keeps its value",
     {{"Path_$DIR$", "$DIR$\\bin"}, {"Other", "x"}},
     "$DIR$",
     "C:\\Temp",
     true,
     "[S]\nPath_C:\\Temp=C:\\Temp\\bin\nOther=x\nlines: Path_$DIR$=$DIR$\\bin Other=x\n"},
    {"a name left equal ignoring case keeps its entry and value",
     {{"Path_dir", "v"}},
     "dir",
     "DIR",
     true,
     "[S]\nPath_dir=v\nlines: Path_dir=v\n"},
    {"an existing entry of the new name takes the value and keeps its written form",
     {{"NAME_Y", "old"}, {"name_$x$", "moved"}},
     "$x$",
     "y",
     true,
     "[S]\nNAME_Y=moved\nlines: NAME_Y=old name_$x$=moved\n"},
    {"an empty search text changes nothing", {{"A", "v"}}, "", "x", true, "[S]\nA=v\nlines: A=v\n"},
    {"replacement is case-sensitive and does not search inserted text",
     {{"K", "aAaa"}},
     "a",
     "aa",
     false,
     "[S]\nK=aaAaaaa\nlines: K=aAaa\n"},
};

void PrintTo(const ReplaceCase& c, std::ostream* out) {
    *out << c.title;
}

class IniSectionReplaceTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(IniSectionReplaceTest, ReplaceAll) {
    const ReplaceCase& c = GetParam();
    IniSection section("S");
    for (const auto& [name, value] : c.lines) {
        section.SetValue(name, value);
    }
    section.ReplaceAll(c.search, c.replacement, c.rename);
    EXPECT_EQ(DumpSection(section), c.dump) << c.title;
}

INSTANTIATE_TEST_SUITE_P(Cases, IniSectionReplaceTest, ::testing::ValuesIn(kReplaceCases));

// Renaming onto a name that has an entry works as SetValue of the renamed name: the existing name
// keeps its place and written form, takes the value, and stands once in the name order, wherever
// the renamed name stood.
TEST(IniSectionTest, RenameOntoAnExistingNameLeavesItOnceInTheNameOrder) {
    const ReplaceCase cases[] = {
        {"existing name first",
         {{"A", "1"}, {"NAME_Y", "old"}, {"B", "2"}, {"name_$x$", "moved"}, {"C", "3"}},
         "$x$",
         "y",
         true,
         "[S]\nA=1\nNAME_Y=moved\nB=2\nC=3\n"},
        {"renamed name first",
         {{"A", "1"}, {"name_$x$", "moved"}, {"B", "2"}, {"NAME_Y", "old"}, {"C", "3"}},
         "$x$",
         "y",
         true,
         "[S]\nA=1\nB=2\nNAME_Y=moved\nC=3\n"},
        {"two names renamed onto one new name: the later in value-map order wins",
         {{"Kxx", "first"}, {"Kx", "second"}},
         "x",
         "",
         true,
         "[S]\nK=second\n"},
    };
    for (const ReplaceCase& c : cases) {
        IniSection section("S");
        for (const auto& [name, value] : c.lines) {
            section.SetValue(name, value);
        }
        section.ReplaceAll(c.search, c.replacement, c.rename);
        std::string walk = "[S]\n";
        CStdStr name;
        CStdStr value;
        for (bool more = section.First(); more && section.GetCurrentValue(name, value);
             section.Next()) {
            walk += name + "=" + value + "\n";
        }
        EXPECT_EQ(walk, c.dump) << c.title;
    }
}

// After a rename that changed case only, a later rename of "DIR" does not reach "Path_dir", which
// keeps its value beside the existing "Path_x".
TEST(IniSectionTest, NameOrderHoldsEachNameOnceAfterACaseOnlyRename) {
    IniSection section("S");
    section.SetValue("Path_dir", "1");
    section.SetValue("Path_x", "2");
    section.SetValue("B_DIR", "3");
    section.ReplaceAll("dir", "DIR", true);
    section.ReplaceAll("DIR", "x", true);
    EXPECT_EQ(DumpSection(section),
              "[S]\nPath_dir=1\nPath_x=2\nB_x=3\nlines: Path_dir=1 Path_x=2 B_DIR=3\n");
}

}  // namespace
