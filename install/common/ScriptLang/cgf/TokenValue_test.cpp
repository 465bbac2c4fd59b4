/*
 * Checks what a fresh value holds, how each setter replaces the payload of the one before, and
 * what Assign takes from each kind of source. The texts are locals declared before the values that
 * point to them, so the pointers stay valid throughout each test.
 */
#include "cgf/TokenValue.h"

#include <gtest/gtest.h>

namespace {

// Only its address matters here; no test calls it.
int Handler(std::vector<CStdStr>&, std::map<CStdStr, CStdStr>&) {
    return 0;
}

TEST(TokenValueTest, ANewValueHasNoKindNameOrFlag) {
    const TokenValue value;
    EXPECT_EQ(value.GetKind(), 0);
    EXPECT_EQ(value.GetName(), "");
    EXPECT_EQ(value.GetOutputArg(), 0);
    EXPECT_EQ(value.GetString(), nullptr);
    EXPECT_EQ(value.GetFunction(), nullptr);
}

TEST(TokenValueTest, SettersChangeKindAndClearTheOtherValue) {
    const CStdStr text("abc");
    TokenValue value(CStdStr("Name"));
    value.SetString(&text);
    EXPECT_EQ(value.GetKind(), kTokenStrVar);
    // Compares addresses: the value must hold the very pointer it was given, not a copy of the
    // text.
    EXPECT_EQ(value.GetString(), &text);
    value.SetNumber(-7);
    EXPECT_EQ(value.GetKind(), kTokenNumVar);
    EXPECT_EQ(value.GetNumber(), -7);
    EXPECT_EQ(value.GetString(), nullptr);
    value.SetFunction(Handler);
    EXPECT_EQ(value.GetKind(), kTokenFnct);
    EXPECT_EQ(value.GetFunction(), &Handler);
    // The number was -7 before SetFunction, so 0 proves that it was cleared.
    EXPECT_EQ(value.GetNumber(), 0);
    value.SetNoValue();
    EXPECT_EQ(value.GetKind(), kTokenVar);
    EXPECT_EQ(value.GetFunction(), nullptr);
    EXPECT_EQ(value.GetName(), "Name");
}

// Assign takes the name always, kind and value only from a variable, number or string.
TEST(TokenValueTest, AssignCopiesValuesButNotFunctions) {
    const CStdStr text("shared");
    TokenValue number(CStdStr("N"));
    number.SetNumber(5);
    TokenValue string(CStdStr("S"));
    string.SetString(&text);
    TokenValue empty(CStdStr("V"));
    empty.SetNoValue();
    TokenValue function(CStdStr("F"));
    function.SetFunction(Handler);
    // Kind 0 with an empty name: Assign still takes that name, so the target's "T" becomes empty.
    const TokenValue none;

    struct Case {
        const TokenValue* from;
        int kind;
        int number;
        const CStdStr* text;
    } cases[] = {
        {&number, kTokenNumVar, 5, nullptr}, {&string, kTokenStrVar, 0, &text},
        {&empty, kTokenVar, 0, nullptr},     {&function, kTokenNumVar, 9, nullptr},
        {&none, kTokenNumVar, 9, nullptr},
    };
    // Each target starts as the number 9 with flag 1. An expected 9 therefore means that Assign
    // left the value alone, and an expected 0 that a setter cleared it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from->GetName());
        TokenValue target(CStdStr("T"));
        target.SetNumber(9);
        target.SetOutputArg(1);
        target.Assign(*c.from);
        EXPECT_EQ(target.GetKind(), c.kind);
        EXPECT_EQ(target.GetNumber(), c.number);
        EXPECT_EQ(target.GetString(), c.text);
        EXPECT_EQ(target.GetName(), c.from->GetName());
        EXPECT_EQ(target.GetOutputArg(), 1);
    }
}

}  // namespace
