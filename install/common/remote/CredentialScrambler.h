// User names and passwords kept in INI files in a scrambled form.
//
// The scrambled value of a key K is stored under "E" + K as upper-case hexadecimal text, two
// digits per byte; the plain value, if any, stays under K. The key picks a pair of alphabets by
// its position in the key table ("computername", "username", "password", matched ignoring case;
// any other key uses the first). Each byte is shifted by a letter of the first alphabet, the
// bytes are reversed and shifted back by a letter of the second alphabet, and reversed again; the
// alphabets are 50 letters long and run on with a filler letter for longer values. Line feed and
// carriage return in the result are replaced by two bytes above 127, so that the hexadecimal
// text can be decoded without line ends.
//
// The alphabets, the filler and the replacement bytes are fixed: every program that reads or
// writes such values (the Engine, the uninstaller, the remote install service, front ends that
// write install scripts) must use the same ones. Letters shift a byte by at most 57 either way,
// so printable ASCII (32-126) scrambles to bytes 0-183 or 231-255; the replacement bytes lie in
// 184-230 and can never stand for a scrambled byte of such a text. A value whose scrambled bytes
// still hold one (text with bytes above 127) is refused by WriteValue, as it would not read back.
#pragma once

#include <cstdint>
#include <string>

#include "core/CStdStr.h"

class IniSection;

class CredentialScrambler {
  public:
    static constexpr uint8_t kFirstReplacement = 0xC8;   // stands for a line feed (10)
    static constexpr uint8_t kSecondReplacement = 0xC9;  // stands for a carriage return (13)

    // The value of key from the section: the unscrambled value of "E" + key when the section
    // holds that key (even empty), else the plain value of key, else empty.
    static CStdStr ReadValue(IniSection& section, const CStdStr& key);
    // Sets "E" + key to the scrambled value; the plain key is neither written nor removed. False,
    // with nothing written and a log line naming the key (never the value), when the value does
    // not survive scrambling (a scrambled byte equal to a replacement byte).
    static bool WriteValue(IniSection& section, const CStdStr& key, const CStdStr& value);

    // The scrambled bytes of text (n bytes, without the terminating NUL) with the alphabets of
    // the key position; false when a scrambled byte is a replacement byte.
    static bool Scramble(const std::string& text, int position, std::string& scrambled);
    // The exact inverse of Scramble; the result ends at its first NUL.
    static std::string Unscramble(std::string bytes, int position);

    // Two digits per byte, high nibble first, "0"-"9" and "A"-"F".
    static CStdStr ToHex(const std::string& bytes);
    // One byte per pair of characters (an odd text gets a "0" appended); upper- and lower-case
    // "A"-"F" both read as 10-15.
    static std::string FromHex(const CStdStr& text);

    // The position of the key in the key table; 0 for a key that matches none.
    static int KeyPosition(const CStdStr& key);
};
