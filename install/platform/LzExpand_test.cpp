/*
 * Checks name expansion and copying on files written to the test machine. BuildSzdd makes
 * compressed input from a text and the character to store, so each case decides what the expanded
 * name should end in. The copy test takes the full path of a caller: open the source, create the
 * destination, copy, close both and read the result back. The failure test tells bad sources from
 * bad destinations by their codes.
 */
#include "platform/LzExpand.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/LastError.h"
#include "platform/testsupport/CompressedFileBuilder.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

using testsupport::BuildSzdd;

class LzExpandTest : public MachineTest {
  protected:
    // Both folders must exist beforehand, since LzOpenFile creates files but no folders.
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(MakeDirs("C:\\Temp"));
        ASSERT_TRUE(MakeDirs("C:\\pkg"));
    }
};

// A `missing` of '\0' stands for a file that stores no character.
struct ExpandedNameCase {
    const char* name;
    char missing;
    const char* expected;
};

// GetExpandedName puts the stored character in place of the trailing "_"; a name without an
// extension gets "." and the character, a short extension gets it appended.
TEST_F(LzExpandTest, ExpandedNameUsesTheStoredCharacter) {
    // "a.inf" already has a three-character extension, so its 'x' is ignored. "nochar.dl_" keeps
    // its "_" because there is nothing to replace it with.
    const ExpandedNameCase cases[] = {
        {"C:\\pkg\\oemsetup.in_", 'f', "C:\\pkg\\oemsetup.inf"},
        {"C:\\pkg\\unidrv.dl_", 'l', "C:\\pkg\\unidrv.dll"},
        {"C:\\pkg\\readme", 't', "C:\\pkg\\readme.t"},
        {"C:\\pkg\\a.in", 'f', "C:\\pkg\\a.inf"},
        {"C:\\pkg\\a.inf", 'x', "C:\\pkg\\a.inf"},
        {"C:\\pkg\\nochar.dl_", '\0', "C:\\pkg\\nochar.dl_"},
    };
    for (const ExpandedNameCase& c : cases) {
        ASSERT_TRUE(WriteFile(c.name, BuildSzdd("data", c.missing))) << c.name;
        // A starting value that no case expects, so a call that leaves the output unset is
        // noticed.
        std::string expanded = "sentinel";
        EXPECT_EQ(LzGetExpandedName(c.name, &expanded), 1) << c.name;
        EXPECT_EQ(expanded, c.expected) << c.name;
    }
}

TEST_F(LzExpandTest, ExpandedNameOfAPlainOrMissingFile) {
    // Without the SZDD header the file is plain, so the name keeps its "_" and the call still
    // succeeds.
    ASSERT_TRUE(WriteFile("C:\\pkg\\plain.dl_", "MZ plain"));
    std::string expanded;
    EXPECT_EQ(LzGetExpandedName("C:\\pkg\\plain.dl_", &expanded), 1);
    EXPECT_EQ(expanded, "C:\\pkg\\plain.dl_");

    // Windows: a file that cannot be opened gives LZERROR_BADINHANDLE; the output is untouched.
    expanded = "sentinel";
    EXPECT_EQ(LzGetExpandedName("C:\\pkg\\missing.dl_", &expanded), kLzErrorBadInHandle);
    EXPECT_EQ(expanded, "sentinel");
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

// LZCopy expands SZDD data (literals and matches into the initial window) and copies any other
// file unchanged.
TEST_F(LzExpandTest, CopyExpandsLzDataAndCopiesPlainData) {
    // An SZDD window starts filled with spaces, so the leading spaces can be stored as a match
    // before any text has been written.
    const std::string text = "     [Version]\r\nSignature=\"$Windows NT$\"\r\n";
    const struct {
        std::string stored;
        std::string expected;
    } cases[] = {{BuildSzdd(text, 'f'), text}, {"plain bytes", "plain bytes"}};
    // Both rounds use the same two files. The second result is shorter, so bytes left from the
    // first would show.
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteFile("C:\\pkg\\in.in_", c.stored));
        LzOpenFileRecord record;
        const int32_t in = LzOpenFile("C:\\pkg\\in.in_", &record, kLzOpenRead);
        ASSERT_GE(in, 0);
        EXPECT_EQ(record.path, "C:\\pkg\\in.in_");
        // Created as OUT.inf and read back as out.inf, since file names ignore case.
        const int32_t out = LzOpenFile("C:\\Temp\\OUT.inf", &record, kLzOpenCreate);
        ASSERT_GE(out, 0);
        // The result counts the expanded bytes, not the stored ones.
        EXPECT_EQ(LzCopy(in, out), static_cast<int32_t>(c.expected.size()));
        LzClose(in);
        LzClose(out);
        EXPECT_EQ(ReadFile("C:\\Temp\\out.inf"), c.expected);
    }
}

TEST_F(LzExpandTest, OpenAndCopyFailures) {
    LzOpenFileRecord record;
    // A value that the open must overwrite.
    record.error = 0xdeadbeef;
    // Windows: the record's error field tells why the open failed.
    EXPECT_EQ(LzOpenFile("C:\\pkg\\missing.in_", &record, kLzOpenRead), kLzErrorBadInHandle);
    EXPECT_EQ(record.error, kErrorFileNotFound);
    // A missing folder gives another code than a missing file, in create mode too.
    EXPECT_EQ(LzOpenFile("C:\\nofolder\\x\\out.inf", &record, kLzOpenCreate), kLzErrorBadInHandle);
    EXPECT_EQ(record.error, kErrorPathNotFound);

    ASSERT_TRUE(WriteFile("C:\\pkg\\in.in_", BuildSzdd("abc", 'f')));
    const int32_t in = LzOpenFile("C:\\pkg\\in.in_", &record, kLzOpenRead);
    const int32_t out = LzOpenFile("C:\\Temp\\out.inf", &record, kLzOpenCreate);
    // A handle opened for creating is no source, and one opened for reading is no destination,
    // though both are open.
    EXPECT_EQ(LzCopy(out, out), kLzErrorBadInHandle);
    EXPECT_EQ(LzCopy(in, in), kLzErrorBadOutHandle);
    EXPECT_EQ(LzCopy(in, 9999), kLzErrorBadOutHandle);
    LzClose(in);
    LzClose(out);
    // Closing an unknown handle must simply return.
    LzClose(9999);
}

}  // namespace
}  // namespace platform
