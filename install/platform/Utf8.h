// UTF-8: the one encoder and decoder of the layer's 8-bit text.
//
// UTF-8 is the machine's default ANSI code page (CodePage.h) and the form in which host file
// names are folded and matched (NameCache.h, FileSystem.h). A valid sequence is the shortest
// form of a Unicode scalar value (U+0000..U+10FFFF without the surrogates U+D800..U+DFFF); any
// other byte (a stray continuation byte, a lead byte without its continuation bytes, an overlong
// form, an encoded surrogate, a value above U+10FFFF) is invalid on its own, so that decoding
// goes on with the next byte.
//
// All functions may be called from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// True for a Unicode scalar value.
constexpr bool IsUnicodeScalar(char32_t cp) {
    return cp < 0xD800 || (cp > 0xDFFF && cp <= 0x10FFFF);
}

// One step of decoding.
struct Utf8Char {
    char32_t codePoint;  // the scalar value; the byte itself when !valid
    std::size_t length;  // bytes taken: 1 to 4; 1 when !valid
    bool valid;
};

// Decodes the sequence that starts at text[pos]; pos must be less than text.size().
Utf8Char DecodeUtf8At(std::string_view text, std::size_t pos);

// Appends the UTF-8 form of cp; a value that is not a Unicode scalar is appended as U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace platform
