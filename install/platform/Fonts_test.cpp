/*
 * Tests the font table through its public functions and checks that the Fonts key can be opened
 * for both Windows families. The last error is set to a marker value before failing calls, so that
 * a code left from earlier cannot pass for the expected one.
 */
#include "platform/Fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

class FontsTest : public MachineTest {};

TEST_F(FontsTest, AddingAFontRecordsEachAdditionUntilItIsRemoved) {
    ASSERT_TRUE(WriteFile("C:\\Windows\\Fonts\\sans.ttf", "font"));
    // AddFontResource returns the number of fonts added; every call counts.
    EXPECT_EQ(AddFontResource("C:\\Windows\\Fonts\\sans.ttf"), 1);
    // The same file in other letter case: it makes a second entry, and the list keeps both
    // spellings.
    EXPECT_EQ(AddFontResource("c:\\windows\\fonts\\SANS.TTF"), 1);
    EXPECT_EQ(GetFontResources(), (std::vector<std::string>{"C:\\Windows\\Fonts\\sans.ttf",
                                                            "c:\\windows\\fonts\\SANS.TTF"}));
    EXPECT_TRUE(RemoveFontResource("C:\\WINDOWS\\FONTS\\sans.ttf"));
    EXPECT_EQ(GetFontResources().size(), 1u);
    // The entry still listed is the one spelled SANS.TTF; this path finds it because the
    // comparison ignores case.
    EXPECT_TRUE(RemoveFontResource("C:\\Windows\\Fonts\\sans.ttf"));
    SetLastError(0xdeadbeef);
    // Two additions have met two removals, so a third finds the table empty.
    EXPECT_FALSE(RemoveFontResource("C:\\Windows\\Fonts\\sans.ttf"));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

TEST_F(FontsTest, AMissingFileOrAFolderAddsNothing) {
    const struct {
        const char* path;
        uint32_t error;
    } cases[] = {
        {"C:\\Windows\\Fonts\\missing.ttf", kErrorFileNotFound},
        {"C:\\Windows\\Fonts", kErrorFileNotFound},
        {"", kErrorInvalidParameter},
    };
    for (const auto& c : cases) {
        SetLastError(0xdeadbeef);
        // AddFontResource returns 0 when the file cannot be loaded.
        EXPECT_EQ(AddFontResource(c.path), 0) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    // Checked after all cases, so a path recorded in spite of a returned 0 would show here.
    EXPECT_TRUE(GetFontResources().empty());
}

TEST_F(FontsTest, TheFontsKeyIsThatOfTheFamilyAndExistsInTheImage) {
    RegKey key = kNullRegKey;
    EXPECT_EQ(FontsKey(), kFontsKeyNt);
    EXPECT_EQ(OpenRegKey(kHKeyLocalMachine, kFontsKeyNt, kKeyRead, &key), 0u);
    CloseRegKey(key);

    // The switch comes after the first checks, which rely on the fixture's default machine being
    // of the NT family.
    UseWindows(machinetest::kWin98);
    EXPECT_EQ(FontsKey(), kFontsKey9x);
    EXPECT_EQ(OpenRegKey(kHKeyLocalMachine, kFontsKey9x, kKeyRead, &key), 0u);
    CloseRegKey(key);
}

}  // namespace
}  // namespace platform
