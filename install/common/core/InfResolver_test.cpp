/*
 * Checks the resolver over a small lower-case table, first the plain lookup and then whole texts
 * resolved through the base class, which calls back into that lookup.
 */
#include "core/InfResolver.h"

#include <gtest/gtest.h>

#include "core/testsupport/SystemTestSupport.h"

namespace {

class InfResolverTest : public systemtest::SystemTest {
  protected:
    // Keys as an INF's string table keeps them: lower case.
    NameValueMap strings_ = {
        {"model", "Vantrel M1100"},
        {"mfg", "%Vendor% Inc."},
        {"vendor", "Vantrel"},
        {"empty", ""},
    };
};

TEST_F(InfResolverTest, LookupIgnoresCaseAndLeavesTheTableAsItWas) {
    InfResolver resolver(&strings_);
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        {"model", "Vantrel M1100"},
        {"MODEL", "Vantrel M1100"},
        {"Model", "Vantrel M1100"},
        {"mfg", "%Vendor% Inc."},
        {"empty", ""},
        {"missing", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolver.Lookup(c.key), c.value) << c.key;
        EXPECT_EQ(InfResolver::LookupIn(strings_, c.key), c.value) << c.key;
    }
    // Looking up a missing key must not add it, so the table still has its four entries.
    EXPECT_EQ(strings_.size(), 4u);
    EXPECT_EQ(InfResolver(nullptr).Lookup("model"), "");
}

// %mfg% gives "%Vendor% Inc.", which is resolved again to "Vantrel Inc.". %Empty% stays as written
// like an unknown key, because an empty result from Lookup counts as no value.
TEST_F(InfResolverTest, ResolvesReferencesRecursivelyAndKeepsUnknownOnes) {
    InfResolver resolver(&strings_);
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%MODEL% by %mfg%", "Vantrel M1100 by Vantrel Inc."},
        {"%Missing% and %Empty%", "%Missing% and %Empty%"},
        {"$OS_ARCH$ %model%", "x64 Vantrel M1100"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolver.Resolve(c.text), c.expected) << c.text;
    }
}

}  // namespace
