/*
 * Stores ini values in a reversible scrambled form and reads them back. WriteValue scrambles the
 * text, turns it into hex and saves it under the key name with an "E" in front; ReadValue undoes
 * these steps in the opposite order, or takes the plain value under the bare name if there is no
 * such entry. Both directions pick their alphabets by key name, so a value can be read back only
 * under the name, or at least the key position, it was written with.
 */
#include "remote/CredentialScrambler.h"

#include <algorithm>

#include "core/DebugLog.h"
#include "core/IniSection.h"

namespace {

// The key table, ended by an empty text.
const char* const kKeys[] = {"computername", "username", "password", ""};

// One alphabet per key position, 50 letters each.
const char* const kFirstAlphabets[] = {
    "xSFBlTbYhWIuMRcAOndBGFtfaBgoubWxDNyClXqLnNvXkwXkSq",
    "UkFeLtelycrpKLzLiUrhMlHFGbCkRkRlVGXSiTxdjNQJGnyHty",
    "fPViJvlGYKcCDoaZBKzOrAOzvDicvFWByYfMCEQdjMwdSNFGjh",
};
const char* const kSecondAlphabets[] = {
    "pKsijPQGaKAcwVqaKnszaEsovPiSbaTxjnjDSGBoIVjubPKqFV",
    "jsiHPjezctRAVYByJvZNyrBLpcvbFasRemsiujLhiTQFODfYxB",
    "rdmaSrUaWzTRVKYCaqewjQiRsFYNQJgXHndHRkxcACQyHPwkoe",
};
constexpr char kFiller = 'q';

// The alphabet made into a key stream of n letters.
std::string KeyStream(const char* alphabet, size_t n) {
    // Cut or padded to length: 3 characters use the first three letters, while 52 use all 50 and
    // then two fillers.
    std::string stream(alphabet);
    stream.resize(n, kFiller);
    return stream;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    // For upper-case letters: 'A' is 65, which gives 10.
    return static_cast<unsigned char>(c) - 55;
}

}  // namespace

// The result indexes both alphabet tables, so names and rows must keep the same order. An unknown
// name gets 0 and shares the alphabets of the first key.
int CredentialScrambler::KeyPosition(const CStdStr& key) {
    for (int i = 0; kKeys[i][0] != '\0'; ++i) {
        if (CompareIgnoreCase(key.c_str(), kKeys[i]) == 0) {
            return i;
        }
    }
    return 0;
}

bool CredentialScrambler::Scramble(const std::string& text, int position, std::string& scrambled) {
    // Sums and differences wrap at 256. Because of the reversal between the passes, byte i gets
    // a[i] added and b[n-1-i] subtracted: with three bytes, the first one uses a[0] and b[2].
    const size_t n = text.size();
    const std::string a = KeyStream(kFirstAlphabets[position], n);
    const std::string b = KeyStream(kSecondAlphabets[position], n);
    std::string u(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        u[i] = static_cast<char>(static_cast<uint8_t>(text[i]) + static_cast<uint8_t>(a[i]));
    }
    std::reverse(u.begin(), u.end());
    for (size_t i = 0; i < n; ++i) {
        u[i] = static_cast<char>(static_cast<uint8_t>(u[i]) - static_cast<uint8_t>(b[i]));
    }
    std::reverse(u.begin(), u.end());
    for (char& c : u) {
        const auto byte = static_cast<uint8_t>(c);
        // Such a byte could not be told from a replaced line break when reading, so the text is
        // refused and the output stays untouched.
        if (byte == kFirstReplacement || byte == kSecondReplacement) {
            return false;
        }
        if (byte == 10) {
            c = static_cast<char>(kFirstReplacement);
        } else if (byte == 13) {
            c = static_cast<char>(kSecondReplacement);
        }
    }
    scrambled = std::move(u);
    return true;
}

std::string CredentialScrambler::Unscramble(std::string bytes, int position) {
    const size_t n = bytes.size();
    const std::string a = KeyStream(kFirstAlphabets[position], n);
    const std::string b = KeyStream(kSecondAlphabets[position], n);
    // Line breaks must come back before the arithmetic, as they were replaced after it.
    for (char& c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte == kFirstReplacement) {
            c = 10;
        } else if (byte == kSecondReplacement) {
            c = 13;
        }
    }
    std::reverse(bytes.begin(), bytes.end());
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<char>(static_cast<uint8_t>(bytes[i]) + static_cast<uint8_t>(b[i]));
    }
    std::reverse(bytes.begin(), bytes.end());
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<char>(static_cast<uint8_t>(bytes[i]) - static_cast<uint8_t>(a[i]));
    }
    // Ends the text at the first zero byte; without one, all of it is kept.
    return bytes.substr(0, bytes.find('\0'));
}

CStdStr CredentialScrambler::ToHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    CStdStr text;
    for (char c : bytes) {
        // Unsigned, so that bytes above 127 do not give a negative index.
        const auto byte = static_cast<uint8_t>(c);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

std::string CredentialScrambler::FromHex(const CStdStr& text) {
    std::string digits = text;
    if (digits.size() % 2 != 0) {
        // An odd last digit counts as the high half: "ABC" is read as AB C0.
        digits += '0';
    }
    std::string bytes;
    for (size_t i = 0; i < digits.size(); i += 2) {
        bytes += static_cast<char>((HexDigit(digits[i]) << 4) + HexDigit(digits[i + 1]));
    }
    return bytes;
}

CStdStr CredentialScrambler::ReadValue(IniSection& section, const CStdStr& key) {
    CStdStr value;
    if (section.GetValue("E" + key, value)) {
        // Rounds down to whole pairs, so 7 digits become 6 and the padding in FromHex is not
        // reached from here.
        const CStdStr whole = value.Left(static_cast<int>(value.size() / 2 * 2));
        return CStdStr(Unscramble(FromHex(whole), KeyPosition(key)));
    }
    // Drops whatever the first lookup left, so that a key missing in both forms reads as empty.
    value.clear();
    section.GetValue(key, value);
    return value;
}

bool CredentialScrambler::WriteValue(IniSection& section, const CStdStr& key,
                                     const CStdStr& value) {
    std::string scrambled;
    if (!Scramble(value, KeyPosition(key), scrambled)) {
        GetDebugLog() << "CredentialScrambler::WriteValue: value of key " << key
                      << " cannot be scrambled; not written." << std::endl;
        return false;
    }
    section.SetValue("E" + key, ToHex(scrambled));
    return true;
}
