/*
 * Checks the record's byte layout, the cutting of long texts and the reading of short or
 * unterminated blocks. The blocks are plain memory, so no channel or second process is needed.
 */
#include "channel/IpcPacket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/CodePage.h"

namespace {

TEST(IpcPacketTest, LayoutIsKindTextValueIn520Bytes) {
    unsigned char block[520];
    // The filler makes a field that Write skipped show up as a wrong value. The fields are then
    // fetched by byte offset, independently of the struct.
    std::memset(block, 0xEE, sizeof(block));
    IpcPacket::Write(block, 3, "INSTALL_DONE", -2, platform::kCodePageUtf8);
    int32_t kind = 0;
    int32_t value = 0;
    std::memcpy(&kind, block, 4);
    std::memcpy(&value, block + 516, 4);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(value, -2);
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 4), "INSTALL_DONE");
}

std::string Repeat(const std::string& letter, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += letter;
    }
    return text;
}

// A text of 600 letters arrives whole up to the last letter that fits in 511 bytes.
TEST(IpcPacketTest, LongTextIsCutAfterItsLastWholeLetterAndLeavesTheValue) {
    // The expected counts are 511 divided by the letter's size, rounded down: 511 / 2 gives 255
    // and 511 / 3 gives 170, each leaving one byte unused.
    const struct {
        uint32_t codePage;
        std::string letter;
        int letters;  // that arrive
    } cases[] = {
        {platform::kCodePageUtf8, "x", 511},
        {platform::kCodePageUtf8, "\xC3\xA9", 255},
        {platform::kCodePageUtf8, "\xE2\x82\xAC", 170},
        {932, "\x83\x5E", 255},
        {1252, "\xE9", 511},
    };
    for (const auto& c : cases) {
        IpcPacket packet;
        IpcPacket::Write(&packet, 3, Repeat(c.letter, 600), 0x12345678, c.codePage);
        int kind = 0;
        CStdStr text;
        int value = 0;
        ASSERT_TRUE(IpcPacket::Read(&packet, sizeof(packet), &kind, &text, &value));
        EXPECT_EQ(text, Repeat(c.letter, c.letters)) << c.codePage << " " << c.letter.size();
        EXPECT_EQ(value, 0x12345678);
    }
}

// A record written by another program may lack the NUL: the text ends with its field.
TEST(IpcPacketTest, ReaderStopsAtTheEndOfAnUnterminatedText) {
    unsigned char block[520];
    std::memset(block, 'y', sizeof(block));
    int kind = 0;
    CStdStr text = "sentinel";
    int value = 0;
    // One byte short of a record: Read must refuse it and leave the outputs alone.
    EXPECT_FALSE(IpcPacket::Read(block, 519, &kind, &text, &value));
    EXPECT_EQ(text, "sentinel");
    ASSERT_TRUE(IpcPacket::Read(block, sizeof(block), &kind, &text, &value));
    // Read can return 512 characters, one more than Write ever stores, because the whole field is
    // text here.
    EXPECT_EQ(text.size(), 512u);
}

}  // namespace
