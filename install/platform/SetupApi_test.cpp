/*
 * Calls the compressed-file functions the way a program does, by names looked up in the loaded
 * library, and checks results, outputs and the files left on disk. Sources are built in memory as
 * plain, LZ or cabinet data and written to C:\pkg, while expansion goes to C:\Temp. Outputs start
 * from a sentinel where a test must tell a written value from an untouched one. The last test
 * turns on the missing switches, which live in the table that library objects share.
 */
#include "platform/SetupApi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/LastError.h"
#include "platform/testsupport/CompressedFileBuilder.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

using testsupport::BuildCabinet;
using testsupport::BuildSzdd;
using testsupport::CabCompression;

using machinetest::kSentinel;

class SetupApiTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        // Expansion does not create the target's folder, so it has to exist beforehand. C:\pkg is
        // not made here, which CompressionInfoFailures relies on.
        ASSERT_TRUE(MakeDirs("C:\\Temp"));
    }

    // Text of a few kilobytes that spans two MSZIP blocks when repeated.
    static std::string LongText() {
        std::string text;
        // A line has 25 fixed characters plus its number. The numbers 0 to 3999 add 14,890 digits,
        // so the text is 114,890 bytes, well over the 32,768 that one MSZIP block can hold.
        for (int i = 0; i < 4000; ++i) {
            text += "Line " + std::to_string(i) + " of the driver INF\r\n";
        }
        return text;
    }

    // Loaded while the fixture is constructed, hence before SetUp and before any switch a test
    // sets.
    SetupApiLibrary library_;
};

struct TypeCase {
    // Serves both as the path to write and as the name expected back, since the functions return
    // the source text as passed.
    const char* name;
    std::string content;
    uint32_t type;
    uint32_t targetSize;
};

TEST_F(SetupApiTest, CompressionTypeOfEachKindOfFile) {
    const auto exFn =
        library_.Get<SetupGetFileCompressionInfoExFunction>("SetupGetFileCompressionInfoExA");
    const auto oldFn =
        library_.Get<SetupGetFileCompressionInfoFunction>("SetupGetFileCompressionInfoA");
    ASSERT_NE(exFn, nullptr);
    ASSERT_NE(oldFn, nullptr);
    // The stored cabinet counts as MSZIP because it holds one file. The cabinet with two files has
    // no single expanded size and gives 0. The file "MS" is shorter than the four-byte cabinet
    // signature "MSCF", so it is plain and its target size is its own 2 bytes.
    const TypeCase cases[] = {
        {"C:\\pkg\\plain.inf", "plain", kFileCompressionNone, 5},
        {"C:\\pkg\\lz.in_", BuildSzdd("expanded", 'f'), kFileCompressionWinLz, 8},
        {"C:\\pkg\\zip.in_", BuildCabinet({{"zip.inf", "zipped"}}, CabCompression::kMsZip),
         kFileCompressionMsZip, 6},
        {"C:\\pkg\\stored.in_", BuildCabinet({{"stored.inf", "kept"}}, CabCompression::kStored),
         kFileCompressionMsZip, 4},
        {"C:\\pkg\\two.cab", BuildCabinet({{"a.inf", "a"}, {"b.inf", "b"}}, CabCompression::kMsZip),
         kFileCompressionNtCab, 0},
        {"C:\\pkg\\short", "MS", kFileCompressionNone, 2},
    };
    for (const TypeCase& c : cases) {
        ASSERT_TRUE(WriteFile(c.name, c.content));
        char name[260] = "";
        uint32_t required = kSentinel;
        uint32_t sourceSize = kSentinel;
        uint32_t targetSize = kSentinel;
        uint32_t type = kSentinel;
        EXPECT_EQ(exFn(c.name, name, sizeof name, &required, &sourceSize, &targetSize, &type), 1)
            << c.name;
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(required, std::string(c.name).size() + 1);
        EXPECT_EQ(sourceSize, c.content.size()) << c.name;
        EXPECT_EQ(targetSize, c.targetSize) << c.name;
        EXPECT_EQ(type, c.type) << c.name;

        char* actual = nullptr;
        // Set back so that the value left by the first function cannot satisfy the check on the
        // second.
        type = kSentinel;
        EXPECT_EQ(oldFn(c.name, &actual, &sourceSize, &targetSize, &type), kErrorSuccess);
        // Takes ownership before the assertions, because a failed ASSERT returns from the test and
        // would otherwise leak the buffer.
        std::unique_ptr<char, decltype(&SetupFreeCompressionName)> owned(actual,
                                                                         &SetupFreeCompressionName);
        ASSERT_NE(actual, nullptr);
        EXPECT_STREQ(actual, c.name);
        EXPECT_EQ(type, c.type) << c.name;
    }
}

TEST_F(SetupApiTest, CompressionInfoFailures) {
    const auto exFn =
        library_.Get<SetupGetFileCompressionInfoExFunction>("SetupGetFileCompressionInfoExA");
    uint32_t type = kSentinel;
    uint32_t required = kSentinel;
    // Windows: a missing file gives FALSE and its error; outputs stay untouched.
    EXPECT_EQ(exFn("C:\\pkg\\none.in_", nullptr, 0, &required, nullptr, nullptr, &type), 0);
    // Nothing has been written to C:\pkg yet, so the folder itself is absent and the path error
    // comes before any file-not-found.
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
    EXPECT_EQ(type, kSentinel);
    ASSERT_TRUE(WriteFile("C:\\pkg\\a.in_", BuildSzdd("x", 'f')));
    char small[4];
    EXPECT_EQ(exFn("C:\\pkg\\a.in_", small, sizeof small, &required, nullptr, nullptr, &type), 0);
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    // The path "C:\pkg\a.in_" has 12 characters, and the terminating zero makes 13. The size
    // arrives although the four-byte buffer was refused.
    EXPECT_EQ(required, 13u);
}

TEST_F(SetupApiTest, DecompressOrCopyExpandsEachKind) {
    const auto fn = library_.Get<SetupDecompressOrCopyFileFunction>("SetupDecompressOrCopyFileA");
    ASSERT_NE(fn, nullptr);
    const std::string text = LongText();
    ASSERT_GT(text.size(), 40000u);  // two MSZIP blocks
    const struct {
        std::string stored;
        std::string expected;
    } cases[] = {
        {BuildCabinet({{"oemsetup.inf", text}}, CabCompression::kMsZip), text},
        {BuildCabinet({{"oemsetup.inf", "short"}}, CabCompression::kStored), "short"},
        {BuildSzdd(text, 'f'), text},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteFile("C:\\pkg\\oemsetup.in_", c.stored));
        ASSERT_TRUE(WriteFile("C:\\Temp\\oemsetup.inf", "old"));
        // The target is spelled in capitals while the existing file is in lower case. Reading the
        // lower-case name afterwards shows that this file was replaced, whatever the case used.
        EXPECT_EQ(fn("C:\\pkg\\oemsetup.in_", "C:\\Temp\\OEMSETUP.INF", nullptr), kErrorSuccess);
        EXPECT_EQ(ReadFile("C:\\Temp\\oemsetup.inf"), c.expected);
    }
}

TEST_F(SetupApiTest, DecompressOrCopyRefusesDamagedAndMultiFileCabinets) {
    const auto fn = library_.Get<SetupDecompressOrCopyFileFunction>("SetupDecompressOrCopyFileA");
    // The first cabinet is built with damage, the second is sound but holds two files; both must
    // end in the same error.
    const std::string cases[] = {
        BuildCabinet({{"a.inf", LongText()}}, CabCompression::kMsZip, true),
        BuildCabinet({{"a.inf", "a"}, {"b.inf", "b"}}, CabCompression::kMsZip),
    };
    for (const std::string& stored : cases) {
        ASSERT_TRUE(WriteFile("C:\\pkg\\a.in_", stored));
        EXPECT_EQ(fn("C:\\pkg\\a.in_", "C:\\Temp\\a.inf", nullptr), kErrorInvalidData);
        EXPECT_FALSE(std::filesystem::exists(HostPath("C:\\Temp\\a.inf")));
    }
    // The loop has created C:\pkg, so here only the file is missing and the error differs from the
    // one for an absent folder.
    EXPECT_EQ(fn("C:\\pkg\\none.in_", "C:\\Temp\\a.inf", nullptr), kErrorFileNotFound);
    // The source is still the cabinet with two files from the last round. Getting the path error
    // and not kErrorInvalidData shows that the target is resolved before expansion starts.
    EXPECT_EQ(fn("C:\\pkg\\a.in_", "C:\\nofolder\\x\\a.inf", nullptr), kErrorPathNotFound);
}

// Every truncation of a cabinet fails cleanly, leaving no target; a truncated LZ file either
// expands what it holds or fails the same way.
TEST_F(SetupApiTest, TruncatedFilesFailCleanly) {
    const auto fn = library_.Get<SetupDecompressOrCopyFileFunction>("SetupDecompressOrCopyFileA");
    const std::string cabinet = BuildCabinet({{"a.inf", LongText()}}, CabCompression::kMsZip);
    const std::string lz = BuildSzdd("[Version]\r\nSignature=x\r\n", 'f');
    for (const std::string* whole : {&cabinet, &lz}) {
        // The cabinet is cut at 0, 97, 194 bytes and so on, the LZ file at each length from 0 up
        // to one byte short of whole.
        for (size_t size = 0; size < whole->size(); size += whole == &cabinet ? 97 : 1) {
            ASSERT_TRUE(WriteFile("C:\\pkg\\a.in_", whole->substr(0, size)));
            const uint32_t result = fn("C:\\pkg\\a.in_", "C:\\Temp\\a.inf", nullptr);
            const bool left = std::filesystem::exists(HostPath("C:\\Temp\\a.inf"));
            // Of the cabinet lengths tried, only 0 is below 4. An empty file has no signature, so
            // it is copied as a plain one and succeeds.
            if (whole == &cabinet && size >= 4) {
                EXPECT_EQ(result, kErrorInvalidData) << size;
            }
            EXPECT_TRUE(result == kErrorSuccess || (result == kErrorInvalidData && !left))
                << size << ": " << result;
            // Without this, a target from a successful round would still be there and make a later
            // failure look as if it had left a file.
            std::filesystem::remove(HostPath("C:\\Temp\\a.inf"));
        }
    }
}

TEST_F(SetupApiTest, MissingLibraryAndFunctions) {
    SetMissingSetupApiFunction("SetupDecompressOrCopyFileA");
    // Overwrites any earlier error, so the value checked below must come from the failed lookup.
    SetLastError(kSentinel);
    // Windows: GetProcAddress of a function the library lacks gives null and 127.
    EXPECT_EQ(library_.GetProc("SetupDecompressOrCopyFileA"), nullptr);
    EXPECT_EQ(GetLastError(), kErrorProcNotFound);
    // The switch hides one name and leaves the rest of the table reachable.
    EXPECT_NE(library_.GetProc("SetupGetFileCompressionInfoA"), nullptr);

    SetSetupApiLibraryMissing(true);
    // Constructed after the switch is set, because the constructor is what loads the library.
    SetupApiLibrary missing;
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(GetLastError(), kErrorModNotFound);
    EXPECT_EQ(missing.GetProc("SetupGetFileCompressionInfoA"), nullptr);
}

}  // namespace
}  // namespace platform
