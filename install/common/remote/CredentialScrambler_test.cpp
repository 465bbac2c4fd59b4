/*
 * Checks the scrambling at two levels: WriteValue and ReadValue on an IniSection held in memory,
 * and Scramble, Unscramble, ToHex and FromHex on bare bytes. Most expected values come from round
 * trips and from comparing results with each other, so no alphabet letter appears in the tests.
 * The fixture adds log capture, which the refusal test uses to check what reaches the log.
 */
#include "remote/CredentialScrambler.h"

#include <gtest/gtest.h>

#include <string>

#include "core/IniSection.h"
#include "core/testsupport/LogTestSupport.h"

namespace {

class CredentialScramblerTest : public logtest::LogTest {};

TEST_F(CredentialScramblerTest, ValuesOfEveryLengthRoundTrip) {
    // Lengths 50 and 51 lie on either side of the point where the alphabets run out and the filler
    // letter takes over; 0 checks that an empty value is still written.
    const size_t lengths[] = {0, 1, 50, 51, 120};
    const char* keys[] = {"ComputerName", "UserName", "Password", "Other"};
    for (const char* key : keys) {
        for (size_t length : lengths) {
            std::string value;
            for (size_t i = 0; i < length; ++i) {
                // Stays within '!' to '~' (33-126), which cannot scramble to a replacement byte: i
                // = 13 gives 33 + 91 = 124, i = 14 wraps to 33 + 98 % 94 = 37.
                value += static_cast<char>('!' + (i * 7) % 94);
            }
            IniSection section("S");
            ASSERT_TRUE(CredentialScrambler::WriteValue(section, key, value));
            CStdStr hex;
            ASSERT_TRUE(section.GetValue(CStdStr("E") + key, hex));
            EXPECT_EQ(hex.size(), 2 * length);
            EXPECT_EQ(CredentialScrambler::ReadValue(section, key), value) << key << " " << length;
            EXPECT_FALSE(section.GetValue(key, hex)) << "the plain key is not written";
        }
    }
}

TEST_F(CredentialScramblerTest, EveryPrintableCharacterAtEveryPositionRoundTrips) {
    for (int key = 0; key < 3; ++key) {
        for (size_t position = 0; position < 120; ++position) {
            for (int c = 32; c < 127; ++c) {
                // One character varies in a text of 120, so a failure names the exact key,
                // position and character that break.
                std::string value(120, 'a');
                value[position] = static_cast<char>(c);
                std::string scrambled;
                ASSERT_TRUE(CredentialScrambler::Scramble(value, key, scrambled));
                ASSERT_EQ(CredentialScrambler::Unscramble(scrambled, key), value)
                    << key << " " << position << " " << c;
            }
        }
    }
}

TEST_F(CredentialScramblerTest, HexIsUpperCaseAndReadsInLowerCaseToo) {
    IniSection section("S");
    ASSERT_TRUE(CredentialScrambler::WriteValue(section, "Password", "s3cret pass~word"));
    CStdStr hex;
    ASSERT_TRUE(section.GetValue("EPassword", hex));
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
    CStdStr lower = hex;
    lower.MakeLower();
    section.SetValue("EPassword", lower);
    EXPECT_EQ(CredentialScrambler::ReadValue(section, "Password"), "s3cret pass~word");
    // Five digits are odd in number: the last pair becomes 7 and the appended 0, giving byte 0x70.
    EXPECT_EQ(CredentialScrambler::FromHex("0aFf7"), std::string("\x0a\xff\x70", 3));
    EXPECT_EQ(CredentialScrambler::ToHex(std::string("\x0a\xff\x70", 3)), "0AFF70");
}

TEST_F(CredentialScramblerTest, KeyPositionIgnoresCaseAndUnknownKeysUseTheFirst) {
    IniSection section("S");
    ASSERT_TRUE(CredentialScrambler::WriteValue(section, "UserName", "someone"));
    CStdStr hex;
    section.GetValue("EUserName", hex);
    EXPECT_EQ(CredentialScrambler::ReadValue(section, "USERNAME"), "someone");
    IniSection other("T");
    ASSERT_TRUE(CredentialScrambler::WriteValue(other, "Other", "someone"));
    ASSERT_TRUE(CredentialScrambler::WriteValue(other, "ComputerName", "someone"));
    CStdStr otherHex;
    CStdStr firstHex;
    other.GetValue("EOther", otherHex);
    other.GetValue("EComputerName", firstHex);
    EXPECT_EQ(otherHex, firstHex);
    // Position 0 against position 1: the same text must differ, which shows that the key really
    // selects the alphabets.
    EXPECT_NE(otherHex, hex);
}

TEST_F(CredentialScramblerTest, ScrambledKeyWinsOverThePlainOne) {
    IniSection section("S");
    section.SetValue("Password", "plain");
    EXPECT_EQ(CredentialScrambler::ReadValue(section, "Password"), "plain");
    ASSERT_TRUE(CredentialScrambler::WriteValue(section, "Password", "hidden"));
    EXPECT_EQ(CredentialScrambler::ReadValue(section, "Password"), "hidden");
    // WriteValue left the plain value in place, yet an empty scrambled value still wins: the
    // presence of the key decides, not its content.
    section.SetValue("EPassword", "");
    EXPECT_EQ(CredentialScrambler::ReadValue(section, "Password"), "");
    EXPECT_EQ(CredentialScrambler::ReadValue(section, "UserName"), "");
}

TEST_F(CredentialScramblerTest, LineEndsInTheScrambledBytesAreReplacedAndRestored) {
    // A one-byte value scrambles to its byte plus the first letter of the first alphabet minus
    // the first letter of the second: find the byte that lands on a line feed.
    std::string probe;
    // Byte 0 comes out as the bare shift d, modulo 256. The byte 10 - d therefore lands on 10:
    // with d = 250 it is 16, and 16 + 250 = 266 wraps to 10.
    ASSERT_TRUE(CredentialScrambler::Scramble(std::string(1, '\0'), 0, probe));
    const std::string value(1, static_cast<char>(10 - static_cast<uint8_t>(probe[0])));
    std::string scrambled;
    ASSERT_TRUE(CredentialScrambler::Scramble(value, 0, scrambled));
    EXPECT_EQ(static_cast<uint8_t>(scrambled[0]), CredentialScrambler::kFirstReplacement);
    EXPECT_EQ(CredentialScrambler::Unscramble(scrambled, 0), value);
}

TEST_F(CredentialScramblerTest, ValueScramblingToAReplacementByteIsRefusedWithoutLoggingIt) {
    std::string probe;
    // Position 2 is that of the key Password used below; with the shift of another position the
    // computed byte could miss the replacement byte.
    ASSERT_TRUE(CredentialScrambler::Scramble(std::string(1, '\0'), 2, probe));
    const std::string value(1, static_cast<char>(CredentialScrambler::kSecondReplacement -
                                                 static_cast<uint8_t>(probe[0])));
    IniSection section("S");
    EXPECT_FALSE(CredentialScrambler::WriteValue(section, "Password", value));
    CStdStr hex;
    EXPECT_FALSE(section.GetValue("EPassword", hex));
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "CredentialScrambler::WriteValue: value of key Password cannot be scrambled; not "
              "written.");
}

}  // namespace
