/*
 * Runs IsWritableEntry over a table of keys and values and compares each answer with the row's
 * expected flag, printing the entry on a mismatch.
 */
#include "core/IniSyntax.h"

#include <gtest/gtest.h>

namespace {

struct WritableEntryCase {
    const char* key;
    // Unlike a key, a value may hold "=", ";" and brackets; line breaks make it unwritable.
    const char* value;
    bool writable;
};

const WritableEntryCase kWritableEntryCases[] = {
    {"P1", "0", true},
    {"Name with blanks", "C:\\a=b;c [d]", true},
    {"", "x", true},
    {"a=b", "x", false},
    {"[Section]", "x", false},
    {"  [Section", "x", false},
    {";comment", "x", false},
    {"\t;comment", "x", false},
    {"a\nb", "x", false},
    {"a\rb", "x", false},
    {"key", "a\nb", false},
    {"key", "a\r\n[Injected]", false},
};

TEST(IniSyntaxTest, AnEntryIsWritableOnlyWhenItReadsBackAsOneValueLine) {
    for (const WritableEntryCase& c : kWritableEntryCases) {
        EXPECT_EQ(inisyntax::IsWritableEntry(c.key, c.value), c.writable) << c.key << "=" << c.value;
    }
}

}  // namespace
