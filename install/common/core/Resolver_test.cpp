/*
 * Runs the resolver over small fixed tables in place of loaded messages and reads the debug log to
 * see which references were refused. The table resolver notes the names it is asked for, so a test
 * can check the order and number of lookups as well as the text that results. Chains of names are
 * generated, and their expected text is built from the same numbers. Where Resolve is called again
 * on the same object, the second call shows that nesting, budget and log report start afresh.
 */
#include "core/Resolver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/CollateLess.h"
#include "core/NlsFile.h"
#include "core/testsupport/SystemTestSupport.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Table = std::map<std::string, std::string>;

// A resolver over a fixed table; names ignore case.
class TableResolver : public Resolver {
  public:
    explicit TableResolver(const Table& table) {
        // Names that differ only in case share one entry, and the later one in the map's order
        // wins: of "A" and "a", the value of "a" stays.
        for (const auto& [name, value] : table) {
            CStdStr key(name);
            table_[key.MakeLower()] = value;
        }
    }
    CStdStr Lookup(const CStdStr& name) override {
        CStdStr key(name);
        const auto it = table_.find(key.MakeLower());
        // The name is noted as the text wrote it, not lower-cased, and also when the table has no
        // value for it.
        lookups_.push_back(name);
        return it == table_.end() ? CStdStr() : CStdStr(it->second);
    }
    const std::vector<std::string>& Lookups() const { return lookups_; }

  private:
    Table table_;
    std::vector<std::string> lookups_;
};

using ResolverTest = systemtest::LanguageTest;

struct ResolveCase {
    const char* text;
    const char* expected;
};

// A name may be expanded again once its earlier expansion has ended: in "%ToB% %B%", B is expanded
// inside ToB and then on its own, and both give "b".
constexpr ResolveCase kCases[] = {
    {"", ""},
    {"no references", "no references"},
    {"%A%", "a"},
    {"x %A% y %A% z", "x a y a z"},
    {"%A%%B%", "ab"},
    {"%a%", "a"},  // the lookup decides about case
    {"[%Nested%]", "[<a>]"},
    {"%Missing%", "%Missing%"},
    {"%Missing% and %A%", "%Missing% and a"},
    {"%A", "%A"},
    {"A%", "A%"},
    {"%%", "%%"},
    {"%Empty%", "%Empty%"},          // an empty value counts as none
    {"100% of %A%", "100% of %A%"},  // the lone "%" takes the reference's opening one
    {"100%% of %A%", "100%% of a"},
    {"%Percent% %A%", "50% a"},  // values are not scanned for the outer text's pairs
    {"%ToB% %B%", "b b"},
    {"%Dotted.Name%", "dot"},
    {"%Multi%", "one\ntwo"},
};

TEST_F(ResolverTest, ReplacesReferencesThatHaveValues) {
    for (const ResolveCase& c : kCases) {
        TableResolver resolver(Table{{"A", "a"},
                                     {"B", "b"},
                                     {"Nested", "<%A%>"},
                                     {"Empty", ""},
                                     {"Percent", "50%"},
                                     {"ToB", "%B%"},
                                     {"Dotted.Name", "dot"},
                                     {"Multi", "one\ntwo"}});
        EXPECT_EQ(resolver.Resolve(c.text), c.expected) << c.text;
    }
    // The log is read after the whole table has run: names without a value, empty values and lone
    // percent signs are not reported.
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(ResolverTest, EachReferenceOfTheTextIsLookedUpInOrder) {
    TableResolver resolver(Table{{"A", "a"}});
    EXPECT_EQ(resolver.Resolve("%A% %x% %A%"), "a %x% a");
    // The second "%A%" costs a lookup of its own, although the value was already found for the
    // first.
    EXPECT_THAT(resolver.Lookups(), ElementsAre("A", "x", "A"));
}

TEST_F(ResolverTest, BaseLookupIsTheLanguageMessages) {
    Resolver resolver;
    // Nothing loaded: every reference stays.
    EXPECT_EQ(resolver.Lookup("Global.X"), "");
    EXPECT_EQ(resolver.Resolve("%X% %Global.X%"), "%X% %Global.X%");
}

TEST_F(ResolverTest, SystemVariablesAreReplacedLast) {
    TableResolver resolver(Table{{"Fonts", "$WINDOWS_DIR$\\Fonts"}, {"Dollar", "$"}});
    // The lower-case spelling in the text finds the same variable as the upper-case one that came
    // out of the value.
    EXPECT_EQ(resolver.Resolve("%Fonts% in $windows_dir$"), "C:\\WINDOWS\\Fonts in C:\\WINDOWS");
    // Pairs of dollar signs formed by values and text together are variables too.
    EXPECT_EQ(resolver.Resolve("%Dollar%OS_ARCH$"), "x64");
    EXPECT_EQ(resolver.Resolve("%Missing%$OS_ARCH$"), "%Missing%x64");
}

TEST_F(ResolverTest, SelfReferenceStaysUnresolvedWithOneLogLine) {
    TableResolver resolver(Table{{"A", "x%A%"}});
    EXPECT_EQ(resolver.Resolve("%A%"), "x%A%");
    EXPECT_THAT(LogLines(),
                ElementsAre("Resolver::Resolve: %A% refers back to itself; left unresolved."));
}

TEST_F(ResolverTest, CycleThroughOtherNamesStopsWithOneLogLine) {
    TableResolver resolver(Table{{"A", "a%B%"}, {"B", "b%C%"}, {"C", "c%a%"}});
    // A, B and C give a, b and c, then "%a%" leads back to A in spite of its case and stays. "%B%"
    // starts anew with nothing being expanded, runs b, c, a and stops at "%B%". That second
    // refusal adds no log line, as both belong to one call.
    EXPECT_EQ(resolver.Resolve("<%A%> <%B%>"), "<abc%a%> <bca%B%>");
    EXPECT_THAT(LogLines(),
                ElementsAre("Resolver::Resolve: %a% refers back to itself; left unresolved."));

    // Every outermost call reports for itself.
    ClearLog();
    EXPECT_EQ(resolver.Resolve("%C%"), "cab%C%");
    EXPECT_EQ(resolver.Resolve("%C%"), "cab%C%");
    EXPECT_EQ(LogLines().size(), 2u);
}

// Names K1, K2, ...: each value is its number and a reference to the next name; the last has no
// reference.
Table Chain(int length) {
    Table table;
    for (int i = 1; i <= length; ++i) {
        // Chain(3) holds K1 = "1%K2%", K2 = "2%K3%" and K3 = "3", so "%K1%" resolves to "123".
        table["K" + std::to_string(i)] =
            std::to_string(i) + (i < length ? "%K" + std::to_string(i + 1) + "%" : "");
    }
    return table;
}

std::string ChainText(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) {
        // The numbers are joined without a separator: ChainText(9, 11) gives "91011".
        text += std::to_string(i);
    }
    return text;
}

TEST_F(ResolverTest, SixteenNestedReferencesResolve) {
    // K1 lies at depth 1 and K16 at depth 16, the last one allowed.
    TableResolver resolver(Chain(Resolver::kMaxDepth));
    EXPECT_EQ(resolver.Resolve("%K1%"), ChainText(1, 16));
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(ResolverTest, DeeperReferencesStayWithOneLogLine) {
    // Forty names let K1 run past the limit, while K25 to K40 are exactly sixteen and still fit.
    TableResolver resolver(Chain(40));
    EXPECT_EQ(resolver.Resolve("%K1%"), ChainText(1, 16) + "%K17%");
    EXPECT_THAT(LogLines(), ElementsAre("Resolver::Resolve: %K17% lies deeper than 16 nested "
                                        "references; left unresolved."));
    // The bound is counted from each outermost call.
    EXPECT_EQ(resolver.Resolve("%K25%"), ChainText(25, 40));
}

TEST_F(ResolverTest, EachOutermostResolveExpandsAtMost4096References) {
    TableResolver resolver(Table{{"K", "k"}});
    std::string text;
    // The "<=" makes 4097 references, one more than the budget.
    for (int i = 0; i <= Resolver::kMaxExpansions; ++i) {
        text += "%K%";
    }
    // The last reference is refused, yet no "%K%" is left, because an earlier value replaced every
    // occurrence of that name in the text.
    EXPECT_EQ(resolver.Resolve(text), std::string(Resolver::kMaxExpansions + 1, 'k'));
    // The refused reference is not looked up at all.
    EXPECT_EQ(resolver.Lookups().size(), static_cast<size_t>(Resolver::kMaxExpansions));
    EXPECT_THAT(LogLines(), ElementsAre("Resolver::Resolve: %K% is one reference more than 4096 "
                                        "in one text; left unresolved."));
    // The next outermost call has a budget of its own.
    EXPECT_EQ(resolver.Resolve("%K%"), "k");
}

TEST_F(ResolverTest, AValueThatWouldMakeTheTextTooLongIsNotPutIn) {
    TableResolver resolver(Table{{"Big", std::string(40000, 'b')}});
    // Both occurrences would be replaced together, giving 80000 characters, so neither is; a
    // single one gives 40000 and fits below.
    EXPECT_EQ(resolver.Resolve("%Big%%Big%"), "%Big%%Big%");
    EXPECT_THAT(LogLines(), ElementsAre("Resolver::Resolve: %Big% would make the text longer than "
                                        "65536 characters; left unresolved."));
    EXPECT_EQ(resolver.Resolve("%Big%"), std::string(40000, 'b'));
}

TEST_F(ResolverTest, MessagesThatReferToEachOtherManyTimesOverStayWithinTheBounds) {
    // Each name refers four times to the next: unbounded, the text would have 4^16 parts.
    Table table;
    // Counted level by level, the first six hold 1 + 4 + 16 + 64 + 256 + 1024 = 1365 references,
    // and the 4096 of the seventh would already pass the budget.
    for (int i = 1; i <= Resolver::kMaxDepth; ++i) {
        const std::string next = "%F" + std::to_string(i + 1) + "%";
        table["F" + std::to_string(i)] = "f" + next + next + next + next;
    }
    TableResolver resolver(table);
    const CStdStr resolved = resolver.Resolve("%F1%");
    EXPECT_LE(resolved.size(), Resolver::kMaxLength);
    EXPECT_LE(resolver.Lookups().size(), static_cast<size_t>(Resolver::kMaxExpansions));
    EXPECT_EQ(LogLines().size(), 1u);
}

}  // namespace
