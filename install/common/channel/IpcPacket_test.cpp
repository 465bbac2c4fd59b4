#include "channel/IpcPacket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(IpcPacketTest, LayoutIsKindTextValueIn520Bytes) {
    unsigned char block[520];
    std::memset(block, 0xEE, sizeof(block));
    IpcPacket::Write(block, 3, "INSTALL_DONE", -2);
    int32_t kind = 0;
    int32_t value = 0;
    std::memcpy(&kind, block, 4);
    std::memcpy(&value, block + 516, 4);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(value, -2);
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 4), "INSTALL_DONE");
}

TEST(IpcPacketTest, LongTextIsCutTo511CharactersAndLeavesTheValue) {
    IpcPacket packet;
    IpcPacket::Write(&packet, 3, CStdStr(600, 'x'), 0x12345678);
    int kind = 0;
    CStdStr text;
    int value = 0;
    ASSERT_TRUE(IpcPacket::Read(&packet, sizeof(packet), &kind, &text, &value));
    EXPECT_EQ(text, std::string(511, 'x'));
    EXPECT_EQ(value, 0x12345678);
}

// A record written by another program may lack the NUL: the text ends with its field.
TEST(IpcPacketTest, ReaderStopsAtTheEndOfAnUnterminatedText) {
    unsigned char block[520];
    std::memset(block, 'y', sizeof(block));
    int kind = 0;
    CStdStr text = "sentinel";
    int value = 0;
    EXPECT_FALSE(IpcPacket::Read(block, 519, &kind, &text, &value));
    EXPECT_EQ(text, "sentinel");
    ASSERT_TRUE(IpcPacket::Read(block, sizeof(block), &kind, &text, &value));
    EXPECT_EQ(text.size(), 512u);
}

}  // namespace
