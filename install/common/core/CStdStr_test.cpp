/*
 * Pins down the behaviour of CStdStr and of the free functions that compare, raise and lower text.
 * Most tests walk a table of small case structs, and their failure messages carry the input, so a
 * broken row can be told from its neighbours. The tables concentrate on the edges: null and very
 * low pointers, negative or huge counts, arguments that point into the string being changed, and
 * bytes above 0x7F. CompareIgnoreCase and CollateIgnoreCase share one case struct although their
 * signs run in opposite directions.
 */
#include "core/CStdStr.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <locale>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/CollateLess.h"

namespace {

// A text of n characters whose every prefix differs from the others, so cuts are visible.
std::string Pattern(size_t n) {
    std::string text(n, ' ');
    for (size_t i = 0; i < n; ++i) {
        text[i] = static_cast<char>('a' + i % 26);
    }
    return text;
}

// outputLength is what the format would produce in full, keptLength how much of it must remain.
struct FormatCase {
    size_t outputLength;
    size_t keptLength;
};

// The lengths lie on both sides of 2048 and 43008. Up to 43008 nothing is lost; 43009 loses one
// character and 50000 loses 6992, with no error reported.
const FormatCase kFormatCases[] = {
    {0, 0},       {1, 1},         {2047, 2047},   {2048, 2048},   {2049, 2049},
    {6144, 6144}, {43007, 43007}, {43008, 43008}, {43009, 43008}, {50000, 43008},
};

TEST(CStdStrFormat, KeepsOutputUpTo43008Characters) {
    for (const auto& c : kFormatCases) {
        const std::string text = Pattern(c.outputLength);
        // Old text in the string shows that Format replaces it, which matters most for the row
        // with output length 0.
        CStdStr s("old contents");
        s.Format("%s", text.c_str());
        EXPECT_EQ(s, text.substr(0, c.keptLength)) << "output length " << c.outputLength;
        // The comparison above goes by size, so the terminator needs its own check, above all
        // after a cut.
        EXPECT_EQ(s.c_str()[s.size()], '\0') << "output length " << c.outputLength;
    }
}

TEST(CStdStrFormat, ArgumentsMayBeTheStringItself) {
    CStdStr s("abc");
    // Both arguments point into the text that Format replaces, so the result has to be complete
    // before the old text goes.
    s.Format("%s-%s", s.c_str(), s.c_str());
    EXPECT_EQ(s, "abc-abc");

    // Two copies of 3000 characters and the bar make 6001, so the same rule is checked for an
    // output longer than 2048.
    const std::string big = Pattern(3000);
    CStdStr large(big.c_str());
    large.Format("%s|%s", large.c_str(), large.c_str());
    EXPECT_EQ(large, big + "|" + big);
}

TEST(CStdStrFormat, FormatsNumbers) {
    CStdStr s;
    s.Format("%u.%u.%u.%u", 10u, 6u, 0u, 1u);
    EXPECT_EQ(s, "10.6.0.1");
    // 0x40904b0 has seven hex digits, so %08lx puts one zero in front.
    s.Format("%08lx|%d|%s", 0x40904b0ul, -5, "x");
    EXPECT_EQ(s, "040904b0|-5|x");
}

TEST(CStdStrFormat, UnrenderableOutputLeavesTheStringEmpty) {
    // A wide character the C locale cannot convert makes the formatter fail.
    CStdStr s("old contents");
    // Neither the old contents nor the "ab" formatted before the failing conversion may remain.
    s.Format("ab%lsc", L"\u00e9");
    EXPECT_TRUE(s.IsEmpty());
}

// The attribute counts parameters from 1: the format is the second and its arguments start at the
// third, which lets the compiler check the calls.
__attribute__((format(printf, 2, 3))) void FormatThroughArgList(CStdStr& s, const char* format,
                                                                ...) {
    va_list args;
    va_start(args, format);
    // The list may be used up by this call, so a second use would need a new va_start.
    s.FormatArgList(format, args);
    va_end(args);
}

TEST(CStdStrFormat, ArgListFormsTheSameText) {
    CStdStr s;
    FormatThroughArgList(s, "%s=%d", "key", 42);
    EXPECT_EQ(s, "key=42");
    // The limit of 43008 characters holds on this path too.
    const std::string big = Pattern(50000);
    FormatThroughArgList(s, "%s", big.c_str());
    EXPECT_EQ(s, big.substr(0, 43008));
}

struct LeftRightCase {
    int n;
    const char* left;
    const char* right;
};

// A negative count acts as 0 and one beyond the length gives the whole text. INT_MIN has a row of
// its own because negating it overflows.
const LeftRightCase kLeftRightCases[] = {
    {-3, "", ""},
    {0, "", ""},
    {2, "ab", "ef"},
    {6, "abcdef", "abcdef"},
    {100, "abcdef", "abcdef"},
    {INT_MIN, "", ""},
};

TEST(CStdStrSubstring, LeftAndRightClampTheCount) {
    const CStdStr s("abcdef");
    for (const auto& c : kLeftRightCases) {
        EXPECT_EQ(s.Left(c.n), c.left) << "n " << c.n;
        EXPECT_EQ(s.Right(c.n), c.right) << "n " << c.n;
    }
    EXPECT_EQ(s, "abcdef");
}

struct MidCase {
    int first;
    int count;
    const char* expected;
};

// A negative first moves to 0 without shortening the count: (-2, 3) gives "abc", not "a". With (5,
// INT_MAX) the sum of both would overflow an int, so the count has to be limited by what is left
// of the text, here one character.
const MidCase kMidCases[] = {
    {2, 100, "cdef"}, {6, 1, ""},   {-2, 3, "abc"},   {0, 0, ""},        {1, -1, ""},
    {7, 1, ""},       {3, 2, "de"}, {0, 6, "abcdef"}, {5, INT_MAX, "f"}, {INT_MIN, 2, "ab"},
};

TEST(CStdStrSubstring, MidClampsFirstAndCount) {
    const CStdStr s("abcdef");
    for (const auto& c : kMidCases) {
        EXPECT_EQ(s.Mid(c.first, c.count), c.expected)
            << "first " << c.first << " count " << c.count;
    }
}

struct MidFromCase {
    int first;
    const char* expected;
};

// Positions at and past the end give an empty text, where std::string::substr would throw for 10.
const MidFromCase kMidFromCases[] = {
    {-1, "abcdef"}, {0, "abcdef"}, {2, "cdef"}, {5, "f"}, {6, ""}, {10, ""},
};

TEST(CStdStrSubstring, MidFromPositionRunsToTheEnd) {
    const CStdStr s("abcdef");
    for (const auto& c : kMidFromCases) {
        EXPECT_EQ(s.Mid(c.first), c.expected) << "first " << c.first;
    }
}

struct ReplaceCase {
    const char* text;
    const char* search;
    const char* replacement;
    int count;
    const char* result;
};

// The search goes on behind the inserted text. So "aaaa" with "aa" to "a" gives "aa" and a count
// of 2, not a further round down to "a", and "a" to "aa" comes to an end. An empty or null search
// replaces nothing; a null replacement deletes each match.
const ReplaceCase kReplaceCases[] = {
    {"aaaa", "aa", "a", 2, "aa"},    {"a", "a", "aa", 1, "aa"},
    {"xyx", "x", "xx", 2, "xxyxx"},  {"abc", "", "x", 0, "abc"},
    {"abc", nullptr, "x", 0, "abc"}, {"a.b.c", ".", nullptr, 2, "abc"},
    {"a.b.c", ".", "", 2, "abc"},    {"Abc", "a", "x", 0, "Abc"},
    {"", "a", "b", 0, ""},           {"C:\\a\\b", "\\", "\\\\", 2, "C:\\\\a\\\\b"},
};

TEST(CStdStrReplace, CountsNonOverlappingReplacements) {
    for (const auto& c : kReplaceCases) {
        CStdStr s(c.text);
        // Streaming a null char pointer is undefined, hence the "(null)" in the messages.
        EXPECT_EQ(s.Replace(c.search, c.replacement), c.count)
            << c.text << " / " << (c.search ? c.search : "(null)");
        EXPECT_EQ(s, c.result) << c.text << " / " << (c.search ? c.search : "(null)");
    }
}

TEST(CStdStrReplace, ReplacementMayLieInTheString) {
    CStdStr s("ab-ab");
    // The replacement is the whole string as it was before the call: "ab" + "ab-ab" + "ab". The
    // hyphen that comes in with it is not replaced again, so the count is 1.
    EXPECT_EQ(s.Replace("-", s.c_str()), 1);
    EXPECT_EQ(s, "abab-abab");
}

TEST(CStdStrReplace, CharacterFormCountsEveryOccurrence) {
    CStdStr s("banana");
    EXPECT_EQ(s.Replace('a', 'o'), 3);
    EXPECT_EQ(s, "bonono");
    EXPECT_EQ(s.Replace('x', 'y'), 0);
    EXPECT_EQ(s, "bonono");
}

TEST(CStdStrGetAt, GivesTheCharacterAndThrowsOutsideTheText) {
    const CStdStr s("abc");
    EXPECT_EQ(s.GetAt(0), 'a');
    EXPECT_EQ(s.GetAt(2), 'c');
    // The index equal to the length throws as well, although c_str() has its terminator there.
    EXPECT_THROW(s.GetAt(3), std::out_of_range);
    EXPECT_THROW(s.GetAt(-1), std::out_of_range);
    EXPECT_THROW(CStdStr().GetAt(0), std::out_of_range);
}

struct FindCase {
    const char* text;
    const char* search;
    int start;
    int expected;
};

// A negative start counts as 0. An empty or null search matches at the start position itself, so
// null from 1 gives 1.
const FindCase kFindCases[] = {
    {"abc", "", 0, 0},       {"abc", "z", 0, -1}, {"abcabc", "bc", 0, 1}, {"abcabc", "bc", 2, 4},
    {"abcabc", "bc", -5, 1}, {"abc", "c", 3, -1}, {"abc", nullptr, 1, 1}, {"", "", 0, 0},
};

TEST(CStdStrFind, GivesFirstPositionOrMinusOne) {
    for (const auto& c : kFindCases) {
        EXPECT_EQ(CStdStr(c.text).Find(c.search, c.start), c.expected)
            << c.text << " / " << (c.search ? c.search : "(null)") << " from " << c.start;
    }
    EXPECT_EQ(CStdStr("a=b=c").Find('='), 1);
    EXPECT_EQ(CStdStr("a=b=c").Find('=', 2), 3);
    EXPECT_EQ(CStdStr("abc").Find('='), -1);
}

// The start limits where a match may begin, not where it ends: "abc" from 3 in "abcabc" is found
// at 3 though it runs to 5, and from 2 only the one at 0 qualifies. A start of -1 finds nothing,
// unlike in Find, where a negative start means 0.
const FindCase kReverseFindCases[] = {
    {"a\\b\\c", "\\", INT_MAX, 3}, {"a\\b\\c", "\\", 3, 3},   {"a\\b\\c", "\\", 2, 1},
    {"a\\b\\c", "\\", 0, -1},      {"abc", "z", INT_MAX, -1}, {"abcabc", "abc", 3, 3},
    {"abcabc", "abc", 2, 0},       {"abc", "c", -1, -1},      {"abc", "bcd", INT_MAX, -1},
};

TEST(CStdStrFind, ReverseFindGivesLastPositionAtOrBeforeStart) {
    for (const auto& c : kReverseFindCases) {
        EXPECT_EQ(CStdStr(c.text).ReverseFind(c.search, c.start), c.expected)
            << c.text << " / " << c.search << " from " << c.start;
    }
    EXPECT_EQ(CStdStr("a.b.c").ReverseFind("."), 3);
    EXPECT_EQ(CStdStr("a.b.c").ReverseFind('.'), 3);
    EXPECT_EQ(CStdStr("a.b.c").ReverseFind('.', 2), 1);
    EXPECT_EQ(CStdStr("abc").ReverseFind('.'), -1);
}

// left and right are the results of trimming one end each, both taken from the untouched text.
struct TrimCase {
    const char* text;
    const char* left;
    const char* right;
};

// The byte 0xA0, a no-break space in Latin-1, is not white space here and stays.
const TrimCase kTrimCases[] = {
    {" \t\r\n\v\fab c \t", "ab c \t", " \t\r\n\v\fab c"},
    {"   ", "", ""},
    {"", "", ""},
    {"x", "x", "x"},
    {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
};

TEST(CStdStrTrim, RemovesLocaleWhiteSpace) {
    for (const auto& c : kTrimCases) {
        CStdStr left(c.text);
        CStdStr right(c.text);
        EXPECT_EQ(left.TrimLeft(), c.left) << '"' << c.text << '"';
        EXPECT_EQ(right.TrimRight(), c.right) << '"' << c.text << '"';
    }
}

TEST(CStdStrCase, ChangesOnlyAsciiLettersInTheDefaultLocale) {
    // The bytes 0xC9 and 0xE9 are the two cases of one Latin-1 letter, yet neither turns into the
    // other.
    CStdStr s("AbC1-z\xC9\xE9");
    EXPECT_EQ(s.MakeLower(), "abc1-z\xC9\xE9");
    EXPECT_EQ(s.MakeUpper(), "ABC1-Z\xC9\xE9");
}

TEST(CStdStrConstruct, NullAndResourceIdPointersGiveAnEmptyString) {
    // Windows passes resource ids as pointers with values up to 0xFFFF. These point to no text, so
    // they must be recognised by value and not read.
    const char* const pointers[] = {nullptr, reinterpret_cast<const char*>(1),
                                    reinterpret_cast<const char*>(0xFFFF)};
    for (const char* p : pointers) {
        const CStdStr s(p);
        // The cast prints the address; as a char pointer the stream would try to read the text
        // behind it.
        EXPECT_TRUE(s.IsEmpty()) << static_cast<const void*>(p);
        ASSERT_NE(s.c_str(), nullptr);
        EXPECT_STREQ(s.c_str(), "");
    }
    EXPECT_EQ(CStdStr("text"), "text");
    EXPECT_EQ(CStdStr("text").GetLength(), 4);
}

struct SelfPointerCase {
    int offset;
    const char* expected;
};

// Offset 6 points at the terminator, so the string becomes empty.
const SelfPointerCase kSelfPointerCases[] = {
    {0, "abcdef"},
    {2, "cdef"},
    {5, "f"},
    {6, ""},
};

TEST(CStdStrAssign, PointerIntoOwnTextKeepsTheTail) {
    for (const auto& c : kSelfPointerCases) {
        CStdStr s("abcdef");
        // Source and target overlap, so the tail must survive while the text is being replaced.
        s = s.c_str() + c.offset;
        EXPECT_EQ(s, c.expected) << "offset " << c.offset;
    }
}

TEST(CStdStrAssign, SelfAssignmentChangesNothing) {
    CStdStr s("abcdef");
    const CStdStr& same = s;
    s = same;
    EXPECT_EQ(s, "abcdef");
    // The cast presents the right side as a std::string, so this assignment is resolved apart from
    // the one between two CStdStr objects.
    s = static_cast<const std::string&>(same);
    EXPECT_EQ(s, "abcdef");
}

TEST(CStdStrAssign, NullPointerEmptiesAndOtherPointersCopy) {
    CStdStr s("abc");
    s = static_cast<const char*>(nullptr);
    EXPECT_TRUE(s.IsEmpty());
    const std::string other("xyz");
    s = other.c_str();
    EXPECT_EQ(s, "xyz");
    // Assignment treats low pointer values as the constructor does.
    s = reinterpret_cast<const char*>(0x10);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CStdStrContainers, KeysStandardContainersLikeItsText) {
    std::unordered_map<CStdStr, int> byName{{"a", 1}, {"B", 2}};
    EXPECT_EQ(byName.count("a"), 1u);
    EXPECT_EQ(byName.count("b"), 0u);
    const std::string plain = CStdStr("text");
    // Equal text must hash alike in both types. The hash sees case, so "B" and "b" are different
    // keys, unlike in a map ordered by CollateLess.
    EXPECT_EQ(std::hash<CStdStr>()(CStdStr(plain)), std::hash<std::string>()(plain));
}

TEST(CStdStrAppend, NullAppendsNothingAndOwnTextIsCopied) {
    CStdStr s("abcdef");
    s += static_cast<const char*>(nullptr);
    EXPECT_EQ(s, "abcdef");
    // Growing the string may move its buffer while the source still points into the old one; "def"
    // must arrive whole.
    s += s.c_str() + 3;
    EXPECT_EQ(s, "abcdefdef");
    s += 'x';
    s += CStdStr("y");
    EXPECT_EQ(s, "abcdefdefxy");
}

TEST(CStdStrConcat, LeftOperandFirstAndNullCountsAsEmpty) {
    const CStdStr ab("ab");
    const std::string cd("cd");
    // A typed null pointer selects the C string overloads.
    const char* const none = nullptr;
    EXPECT_EQ(ab + CStdStr("cd"), "abcd");
    EXPECT_EQ(ab + "cd", "abcd");
    EXPECT_EQ("cd" + ab, "cdab");
    EXPECT_EQ(ab + none, "ab");
    EXPECT_EQ(none + ab, "ab");
    EXPECT_EQ(ab + 'c', "abc");
    EXPECT_EQ('c' + ab, "cab");
    EXPECT_EQ(ab + cd, "abcd");
    EXPECT_EQ(cd + ab, "cdab");
    EXPECT_EQ(std::string("x") + ab, "xab");
    EXPECT_EQ(ab + std::string("x"), "abx");
    // The result is a CStdStr, so the operations chain.
    EXPECT_EQ(("x" + ab + "y").Mid(1, 2), "ab");
}

// The comparisons may return any magnitude; this reduces them to -1, 0 or 1.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

// sign is the expected sign of the function called with (a, b). For the same pair it can differ
// between tables, since CollateIgnoreCase compares b against a.
struct CompareCase {
    const char* a;
    const char* b;
    int sign;
};

// Letters are lowered first, so "Z" follows "a" although its code is smaller. Bytes are signed:
// 0xE9 is -23 and comes before 'a' (97). Null equals the empty text.
const CompareCase kCompareIgnoreCaseCases[] = {
    {"Abc", "aBC", 0}, {"ab", "abc", -1}, {"abc", "ab", 1},     {"a", "\xE9", 1},
    {"\xE9", "a", -1}, {"", "", 0},       {nullptr, "", 0},     {"a", nullptr, 1},
    {"A", "b", -1},    {"Z", "a", 1},     {"\xC9", "\xE9", -1}, {"x_y", "X_Y", 0},
};

// Texts that begin alike, byte for byte, then differ in case only, in a letter, or in length.
const CompareCase kCommonStartCases[] = {
    {"C:\\Dir\\File1.dat", "C:\\Dir\\FILE1.DAT", 0},
    {"C:\\Dir\\file1.dat", "C:\\Dir\\FILE2.dat", -1},
    {"C:\\Dir\\File2", "C:\\Dir\\file1", 1},
    {"C:\\Dir\\", "C:\\Dir\\a", -1},
    {"C:\\Dir\\a", "C:\\Dir\\", 1},
    {"C:\\Dir\\a", "C:\\Dir\\a", 0},
};

TEST(CompareIgnoreCase, LowersThroughTheClassicLocaleAndComparesSignedBytes) {
    // Taking the table as a generic reference keeps its array length, so tables of different sizes
    // can be passed.
    const auto check = [](const auto& cases) {
        for (const CompareCase& c : cases) {
            EXPECT_EQ(Sign(CompareIgnoreCase(c.a, c.b)), c.sign)
                << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)");
        }
    };
    check(kCompareIgnoreCaseCases);
    check(kCommonStartCases);
    // 'a' minus the signed byte 0xE9 (-23), also after a common start.
    EXPECT_EQ(CompareIgnoreCase("a", "\xE9"), 'a' + 23);
    EXPECT_EQ(CompareIgnoreCase("Same start a", "Same start \xE9"), 'a' + 23);
}

// The sign is that of the second text against the first: ("a", "b") gives 1. Letters are lowered
// here too: 'z' (122) stands above '_' (95), while 'Z' (90) would stand below. Bytes count as
// unsigned, unlike in CompareIgnoreCase: in ("\x80", "z") the second, 122, is less than 128, so
// the result is -1.
const CompareCase kCollateIgnoreCaseCases[] = {
    {"abc", "ABC", 0},
    {"a", "b", 1},
    {"b", "a", -1},
    {"Beta", "alpha", -1},
    {"", "", 0},
    {"", "a", 1},
    {"ab", "A", -1},
    {"A", "ab", 1},
    {"Z", "_", -1},
    {"_", "Z", 1},
    {"a\xE9", "A\x80", -1},
    {"\x80", "z", -1},
    {"\xC9", "\xE9", 1},
    {"KEY#010", "key#001", -1},
};

// Runs the cases under the global locale in force; the counted texts have embedded NULs.
void ExpectCollateCases() {
    for (const auto& c : kCollateIgnoreCaseCases) {
        EXPECT_EQ(Sign(CollateIgnoreCase(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
    }
    // Counted texts: only the given length takes part, NULs included.
    EXPECT_EQ(CollateIgnoreCase(std::string_view("abX", 2), "AB"), 0);
    // Read as a C string the first text would end at its NUL and equal "A". With its length given
    // it is the longer one, so the second comes out smaller.
    EXPECT_EQ(Sign(CollateIgnoreCase(std::string_view("a\0b", 3), "A")), -1);
    EXPECT_EQ(Sign(CollateIgnoreCase(std::string_view("a\0b", 3), std::string_view("a\x01", 2))),
              1);
    EXPECT_EQ(CollateIgnoreCase(std::string_view("A\0B", 3), std::string_view("a\0b", 3)), 0);
}

TEST(CollateIgnoreCase, ComparesSecondAgainstFirst) {
    ExpectCollateCases();
}

// Under the classic global locale CollateIgnoreCase compares in place; a locale that is not the
// classic one but has the same facets goes through the facets and must give the same results.
TEST(CollateIgnoreCase, ClassicLocaleGivesTheResultsOfItsFacets) {
    // std::locale::global returns the locale it replaces. The destructor puts that one back even
    // when the ASSERT below leaves the test early, so later tests do not run under the changed
    // locale.
    struct RestoreGlobal {
        std::locale previous;
        ~RestoreGlobal() { std::locale::global(previous); }
    } restore{std::locale::global(std::locale(std::locale::classic(), new std::ctype<char>))};
    // If the two compared equal, the cases would take the in-place path again and prove nothing
    // about the facets.
    ASSERT_FALSE(std::locale() == std::locale::classic());
    ExpectCollateCases();
}

TEST(CStdStr, EqualsNoCaseIsTheCollatingComparison) {
    struct EqualsCase {
        const char* text;
        const char* other;
        bool equal;
    };
    // Null counts as the empty text, and a trailing blank makes a difference.
    const EqualsCase cases[] = {
        {"Printers", "PRINTERS", true},
        {"Printers", "Printer", false},
        {"", "", true},
        {"", nullptr, true},
        {"x", nullptr, false},
        {"a\xE9", "A\xE9", true},
        {"ab", "ab ", false},
    };
    for (const EqualsCase& c : cases) {
        EXPECT_EQ(CStdStr(c.text).EqualsNoCase(c.other), c.equal)
            << c.text << " vs " << (c.other == nullptr ? "(null)" : c.other);
    }
}

TEST(CollateLess, MapWalksNamesInDescendingCaseInsensitiveOrder) {
    std::map<CStdStr, int, CollateLess> map;
    map["alpha"] = 1;
    map["Beta"] = 2;
    map["gamma"] = 3;
    // "BETA" is equivalent to the key "Beta", so this overwrites the value 2 with 4 and keeps the
    // first spelling.
    map["BETA"] = 4;
    std::vector<CStdStr> keys;
    for (const auto& [key, value] : map) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<CStdStr>{"gamma", "Beta", "alpha"}));
    EXPECT_EQ(map["Beta"], 4);
    // The comparator is transparent, so the C string is looked up without building a CStdStr.
    const auto found = map.find("GAMMA");
    ASSERT_NE(found, map.end());
    EXPECT_EQ(found->first, "gamma");
}

// A ctype facet that also raises the Latin-1 letter e with acute accent.
class AccentCtype : public std::ctype<char> {
  protected:
    // Both forms of the facet's toupper are overridden, so a caller gets the same mapping for
    // single characters and for ranges.
    char do_toupper(char c) const override {
        return c == '\xE9' ? '\xC9' : std::ctype<char>::do_toupper(c);
    }
    const char* do_toupper(char* low, const char* high) const override {
        for (; low < high; ++low) {
            *low = do_toupper(*low);
        }
        return high;
    }
};

TEST(MakeUpperWithLocale, RaisesWhatTheGivenLocaleMaps) {
    CStdStr s("caf\xE9-1");
    EXPECT_EQ(MakeUpperWithLocale(s, std::locale::classic()), "CAF\xE9-1");
    // The locale takes ownership of the facet and deletes it with its last copy.
    const std::locale accents(std::locale::classic(), new AccentCtype);
    CStdStr& same = MakeUpperWithLocale(s, accents);
    // The result is the argument itself, changed in place, not a copy.
    EXPECT_EQ(&same, &s);
    EXPECT_EQ(s, "CAF\xC9-1");
}

TEST(IsNotHashQuoted, OnlyATextBetweenTwoHashesIsQuoted) {
    // "##" counts as quoted with nothing between the hashes, but a lone "#" does not, since one
    // character cannot be both ends.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"##", false},   {"#Font#", false}, {"#", true},     {"", true},
        {"Arial", true}, {"#Font", true},   {"Font#", true}, {"a#b#", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsNotHashQuoted(c.text), c.expected) << c.text;
    }
}

TEST(LowerUpperChar, UseTheGivenLocale) {
    const std::locale& classic = std::locale::classic();
    EXPECT_EQ(LowerChar('A', classic), 'a');
    EXPECT_EQ(LowerChar('a', classic), 'a');
    EXPECT_EQ(UpperChar('z', classic), 'Z');
    EXPECT_EQ(UpperChar('1', classic), '1');
    // The classic locale knows no lower case for 0xC9 and gives it back unchanged.
    EXPECT_EQ(LowerChar('\xC9', classic), '\xC9');
}

}  // namespace
