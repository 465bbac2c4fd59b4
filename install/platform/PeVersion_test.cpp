/*
 * Drives the version resource reader with images assembled in memory, so the block layout and the
 * expected results come from the same small specification. Images go to a system folder through
 * the fixture and are loaded by path, except in the truncation test, which hands the bytes over
 * directly. The tests query strings, translations and the fixed record by key, then check which
 * error each unusable file leaves and that a failed load leaves an empty block. Error checks read
 * the last error right after the load, before another call can change it.
 */
#include "platform/PeVersion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/LastError.h"
#include "platform/testsupport/MachineTest.h"
#include "platform/testsupport/PeImageBuilder.h"

namespace platform {
namespace {

using testsupport::BuildPeImage;
using testsupport::PeResources;
using testsupport::VersionResourceSpec;

using machinetest::kSentinel;

class PeVersionTest : public MachineTest {
  protected:
    // Writes the image to C:\Windows\System32\<name> and returns its Windows path.
    std::string Put(const std::string& name, const std::vector<uint8_t>& image) {
        // The expectation does not stop the test, so the path comes back even when the write
        // failed and the load that follows fails too.
        const std::string path = "C:\\Windows\\System32\\" + name;
        EXPECT_TRUE(WriteFile(path, std::string(image.begin(), image.end())));
        return path;
    }
};

VersionResourceSpec DriverSpec() {
    VersionResourceSpec spec;
    spec.fixedVersion[0] = 5;
    spec.fixedVersion[1] = 2;
    spec.fixedVersion[2] = 3790;
    spec.fixedVersion[3] = 0;
    // Two translations with a table each, so that a query has to pick the right table: FileVersion
    // differs between them.
    spec.translations = {{0x0409, 0x04B0}, {0x0407, 0x04E4}};
    spec.tables = {
        {"040904b0", {{"CompanyName", "Vantrel"}, {"FileVersion", "5,2,3790,0"}}},
        {"040704e4", {{"FileVersion", "9,9,9,9"}}},
    };
    return spec;
}

TEST_F(PeVersionTest, ReadsTranslationsAndStringsOfBothImageKinds) {
    for (const bool pe32Plus : {true, false}) {
        SCOPED_TRACE(pe32Plus ? "PE32+" : "PE32");
        const std::string path =
            Put("unidrv.dll", BuildPeImage(PeResources::kVersion, DriverSpec(), pe32Plus));
        PeVersion version;
        ASSERT_TRUE(version.Load(path));

        // "\VarFileInfo\Translation" gives the pairs as stored: language, then code page.
        std::vector<uint8_t> translation;
        ASSERT_TRUE(version.Query("\\VarFileInfo\\Translation", &translation));
        // Each 16-bit word is stored low byte first: 0x0409 becomes 09 04, and code page 0x04B0
        // becomes B0 04. Two pairs give eight bytes.
        EXPECT_EQ(translation,
                  (std::vector<uint8_t>{0x09, 0x04, 0xB0, 0x04, 0x07, 0x04, 0xE4, 0x04}));

        std::string text = "untouched";
        ASSERT_TRUE(version.QueryText("\\StringFileInfo\\040904b0\\FileVersion", &text));
        EXPECT_EQ(text, "5,2,3790,0");
        // Keys match ignoring case, as VerQueryValue matches them.
        ASSERT_TRUE(version.QueryText("\\stringfileinfo\\040904B0\\companyname", &text));
        EXPECT_EQ(text, "Vantrel");
        ASSERT_TRUE(version.QueryText("\\StringFileInfo\\040704e4\\FileVersion", &text));
        EXPECT_EQ(text, "9,9,9,9");

        // "\" is the fixed record: its signature, then the version words.
        std::vector<uint8_t> fixed;
        ASSERT_TRUE(version.Query("\\", &fixed));
        ASSERT_EQ(fixed.size(), 52u);
        // The signature 0xFEEF04BD is stored as BD 04 EF FE, so its first and last bytes are
        // enough to catch a shifted record.
        EXPECT_EQ(fixed[0], 0xBD);
        EXPECT_EQ(fixed[3], 0xFE);
        // The version word at offset 8 holds 5 in its high half and 2 in its low half, stored as
        // 02 00 05 00.
        EXPECT_EQ(fixed[10], 5);  // major, high word of the first version word
        EXPECT_EQ(fixed[8], 2);   // minor
        // 3790 is 0x0ECE, stored as CE at offset 14 and 0E at offset 15.
        EXPECT_EQ(fixed[14] | (fixed[15] << 8), 3790);  // third part, high word of the second
    }
}

TEST_F(PeVersionTest, MissingNodesAreNotFound) {
    PeVersion version;
    ASSERT_TRUE(version.Load(Put("a.dll", BuildPeImage(PeResources::kVersion, DriverSpec()))));
    std::string text = "untouched";
    // The misses lie at different depths: an absent string, an absent table, an absent variable,
    // and a path that goes on below a text node, which has no children.
    const char* kMissing[] = {
        "\\StringFileInfo\\040904b0\\ProductVersion",
        "\\StringFileInfo\\041104b0\\FileVersion",
        "\\VarFileInfo\\Nothing",
        "\\StringFileInfo\\040904b0\\FileVersion\\Deeper",
    };
    for (const char* subBlock : kMissing) {
        EXPECT_FALSE(version.QueryText(subBlock, &text)) << subBlock;
    }
    // A binary node is no text.
    EXPECT_FALSE(version.QueryText("\\VarFileInfo\\Translation", &text));
    // One check after all the failed queries is enough, since none of them may write to the
    // output.
    EXPECT_EQ(text, "untouched");
}

struct LoadFailure {
    const char* name;
    std::vector<uint8_t> content;
    uint32_t error;
};

TEST_F(PeVersionTest, FilesWithoutVersionResourceFailWithTheirCode) {
    const std::string kText = "just text, not an image";
    const LoadFailure kCases[] = {
        {"readme.txt", std::vector<uint8_t>(kText.begin(), kText.end()), kErrorBadExeFormat},
        {"empty.dll", {}, kErrorBadExeFormat},
        {"nores.dll", BuildPeImage(PeResources::kNone), PeVersion::kErrorResourceDataNotFound},
        {"icon.dll", BuildPeImage(PeResources::kOtherTypeOnly),
         PeVersion::kErrorResourceTypeNotFound},
    };
    for (const LoadFailure& c : kCases) {
        PeVersion version;
        // The sentinel is set before each load, so a code left by the previous case cannot pass
        // for the one expected here.
        SetLastError(kSentinel);
        EXPECT_FALSE(version.Load(Put(c.name, c.content))) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
        EXPECT_TRUE(version.Block().empty()) << c.name;
    }
}

TEST_F(PeVersionTest, MissingFileAndFolderGiveNotFoundCodes) {
    PeVersion version;
    EXPECT_FALSE(version.Load("C:\\Windows\\System32\\none.dll"));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    EXPECT_FALSE(version.Load("C:\\Nowhere\\none.dll"));
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
    // A folder exists but cannot be read as a file, so it gives a third code rather than either of
    // the not-found ones.
    EXPECT_FALSE(version.Load("C:\\Windows"));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
}

TEST_F(PeVersionTest, EveryTruncationFailsCleanlyOrReadsTheSameBlock) {
    const std::vector<uint8_t> image = BuildPeImage(PeResources::kVersion, DriverSpec());
    PeVersion whole;
    ASSERT_TRUE(whole.Load(Put("whole.dll", image)));
    // Starts at zero bytes and stops one short of the full image, so each header and table gets
    // cut at each of its bytes.
    for (size_t size = 0; size < image.size(); ++size) {
        const std::vector<uint8_t> cut(image.begin(), image.begin() + static_cast<long>(size));
        PeVersion version;
        // The image's end is padding after the block; a cut there still reads the whole block.
        if (version.LoadImage(cut)) {
            EXPECT_EQ(version.Block(), whole.Block()) << size;
        } else {
            EXPECT_TRUE(version.Block().empty()) << size;
        }
    }
}

TEST_F(PeVersionTest, CorruptedBlockLengthsAreRefusedOrCut) {
    std::vector<uint8_t> image = BuildPeImage(PeResources::kVersion, DriverSpec());
    // The block starts 0x58 bytes into the section at file offset 0x200; its first word is
    // its length. A length beyond the data is refused.
    const size_t block = 0x200 + 0x58;
    // Both bytes of the little-endian length become FF, a length of 65535, far more than this
    // small block holds.
    image[block] = 0xFF;
    image[block + 1] = 0xFF;
    PeVersion version;
    SetLastError(kSentinel);
    EXPECT_FALSE(version.Load(Put("bad.dll", image)));
    EXPECT_EQ(GetLastError(), kErrorInvalidData);
}

}  // namespace
}  // namespace platform
