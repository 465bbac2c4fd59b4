/*
 * Checks the link encoder and decoder, in memory through EncodeShellLink and DecodeShellLink and
 * on disk through the save and load functions, and then the shell's recursive delete. Viewer()
 * supplies a link with each field filled in, and ExpectSame compares two links field by field, so
 * a failure shows which field was lost. Byte offsets are checked against the written file, because
 * a round trip alone would also pass if both directions shared the same mistake.
 */
#include "platform/ShellLink.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/Shell.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

class ShellLinkTest : public MachineTest {};

ShellLinkData Viewer() {
    ShellLinkData link;
    link.target = "C:\\Program Files\\Tools\\viewer.exe";
    link.arguments = "/open \"a b\"";
    link.workingDir = "C:\\Program Files\\Tools";
    link.description = "The viewer";
    link.iconPath = "C:\\Program Files\\Tools\\icons.dll";
    link.iconIndex = 3;
    return link;
}

void ExpectSame(const ShellLinkData& read, const ShellLinkData& written) {
    EXPECT_EQ(read.target, written.target);
    EXPECT_EQ(read.arguments, written.arguments);
    EXPECT_EQ(read.workingDir, written.workingDir);
    EXPECT_EQ(read.description, written.description);
    EXPECT_EQ(read.iconPath, written.iconPath);
    EXPECT_EQ(read.iconIndex, written.iconIndex);
}

TEST_F(ShellLinkTest, SavedLinkIsAShellLinkFileAndReadsBack) {
    // The content is ten characters long, which is the size expected at byte 52 below.
    ASSERT_TRUE(WriteFile("C:\\Program Files\\Tools\\viewer.exe", "MZ program"));
    ASSERT_TRUE(MakeDirs("C:\\Links"));
    ASSERT_TRUE(SaveShellLink("C:\\Links\\Viewer.LNK", Viewer()));
    const std::string bytes = ReadFile("C:\\Links\\Viewer.LNK");
    ASSERT_GE(bytes.size(), 0x4Cu);
    // The length is given explicitly because the bytes contain NULs, at which a plain literal
    // would end.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x4C\0\0\0", 4));
    EXPECT_EQ(bytes.substr(4, 16), std::string("\x01\x14\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46", 16));
    // The flags start at byte 20, after the 4-byte header size and the 16-byte class id. With each
    // text set the low byte is 0xF6, where 0x2 marks the link-info block and 0x80 Unicode texts.
    EXPECT_EQ(static_cast<uint8_t>(bytes[20]), 0x2 | 0x4 | 0x10 | 0x20 | 0x40 | 0x80);
    EXPECT_EQ(static_cast<uint8_t>(bytes[52]), 10);  // the target's size
    ShellLinkData read;
    // The path differs in case from the saved one, so the load must ignore case.
    ASSERT_TRUE(LoadShellLink("c:\\links\\viewer.lnk", &read));
    ExpectSame(read, Viewer());
}

TEST_F(ShellLinkTest, OptionalPartsMayBeMissing) {
    ShellLinkData bare;
    bare.target = "C:\\setup.exe";
    bare.workingDir = "C:\\";
    ShellLinkData read;
    ASSERT_TRUE(DecodeShellLink(EncodeShellLink(bare, 0, 0, 0), &read));
    // The texts that were not set must come back empty and the icon index as 0, the defaults of
    // the struct.
    ExpectSame(read, bare);
}

// A link with ANSI strings, as older shells wrote them.
TEST_F(ShellLinkTest, AnsiStringDataIsRead) {
    std::string bytes = EncodeShellLink(ShellLinkData{}, 0, 0, 0);
    // Cuts off the four zero bytes that end the extra-data list, so that string data can be put
    // before a new end.
    bytes.resize(bytes.size() - 4);
    bytes[20] = 0x4;  // HasName only, not Unicode
    // A string is a 16-bit count, here 3, followed by that many characters, one byte each when the
    // Unicode flag is clear.
    bytes += std::string("\x03\0abc", 5) + std::string(4, '\0');
    ShellLinkData read;
    ASSERT_TRUE(DecodeShellLink(bytes, &read));
    EXPECT_EQ(read.description, "abc");
}

TEST_F(ShellLinkTest, DamagedFilesAreRefused) {
    const std::string good = EncodeShellLink(Viewer(), 0, 0, 0);
    ShellLinkData read;
    // The cuts fall before and inside the header, right after it, in the block that follows, and
    // in the last text: ten bytes are the 4-byte end mark and three UTF-16 characters of the icon
    // path.
    for (size_t size : {size_t{0}, size_t{10}, size_t{0x4C}, size_t{0x60}, good.size() - 10}) {
        EXPECT_FALSE(DecodeShellLink(good.substr(0, size), &read)) << size;
    }
    std::string wrongClass = good;
    // Byte 5 is the second byte of the class id, 0x14 in a real link.
    wrongClass[5] = 0x15;
    EXPECT_FALSE(DecodeShellLink(wrongClass, &read));
    ASSERT_TRUE(WriteFile("C:\\Links\\text.lnk", "not a link"));
    EXPECT_FALSE(LoadShellLink("C:\\Links\\text.lnk", &read));
    EXPECT_EQ(GetLastError(), kErrorInvalidData);
    EXPECT_FALSE(SaveShellLink("C:\\NoSuchFolder\\x.lnk", Viewer()));
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
}

TEST_F(ShellLinkTest, ShellDeleteRemovesTreesAndReportsTheFirstError) {
    ASSERT_TRUE(WriteFile("C:\\Tree\\a.txt", "a"));
    ASSERT_TRUE(WriteFile("C:\\Tree\\sub\\b.txt", "b"));
    ASSERT_TRUE(MakeDirs("C:\\Tree\\sub\\empty"));
    EXPECT_EQ(ShFileOperation(kFoDelete, "C:\\Tree", kFofSilent | kFofNoConfirmation), 0);
    EXPECT_EQ(GetFileAttributes("C:\\Tree"), kInvalidFileAttributes);
    EXPECT_EQ(ShFileOperation(kFoDelete, "C:\\Tree", 0), static_cast<int>(kErrorFileNotFound));

    ASSERT_TRUE(WriteFile("C:\\Held\\ro.txt", "r"));
    ASSERT_TRUE(WriteFile("C:\\Held\\other.txt", "o"));
    ASSERT_TRUE(SetFileAttributes("C:\\Held\\ro.txt", kFileAttributeReadOnly));
    // The read-only file makes the call fail, yet the delete goes on with the files beside it.
    EXPECT_EQ(ShFileOperation(kFoDelete, "C:\\Held", 0), static_cast<int>(kErrorAccessDenied));
    EXPECT_EQ(GetFileAttributes("C:\\Held\\other.txt"), kInvalidFileAttributes);
    EXPECT_NE(GetFileAttributes("C:\\Held\\ro.txt"), kInvalidFileAttributes);
}

}  // namespace
}  // namespace platform
