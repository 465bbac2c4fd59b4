#include "platform/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/Utf8.h"

namespace platform {

namespace {

// Decodes UTF-8; each byte of an invalid or incomplete sequence (overlong forms, surrogates and
// values above U+10FFFF included) becomes U+FFFD.
std::wstring DecodeUtf8(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const Utf8Char next = DecodeUtf8At(text, i);
        out.push_back(static_cast<wchar_t>(next.valid ? next.codePoint : kReplacementCharacter));
        i += next.length;
    }
    return out;
}

// Encodes wide text as UTF-8; a UTF-16 surrogate pair held in two wide characters is joined, any
// other value that is not a Unicode scalar becomes U+FFFD.
std::string EncodeUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto cp = static_cast<char32_t>(text[i]);
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
            const auto low = static_cast<char32_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(out, cp);
    }
    return out;
}

// The iconv name of a Windows code page; empty for a code page that is not an 8-bit or
// double-byte ANSI code page.
std::string IconvName(uint32_t codePage) {
    switch (codePage) {
        case 20127:
            return "ASCII";
        case 20866:
            return "KOI8-R";
        case 21866:
            return "KOI8-U";
        case 28603:
            return "ISO-8859-13";
        case 28605:
            return "ISO-8859-15";
        case 1200:
        case 1201:
        case 12000:
        case 12001:
        case 65000:
        case 65001:
        case 0:
            return std::string();
        default:
            break;
    }
    if (codePage >= 28591 && codePage <= 28599) {
        return "ISO-8859-" + std::to_string(codePage - 28590);
    }
    return "CP" + std::to_string(codePage);
}

// The thread's open iconv descriptors, by code page and direction; closed when the thread ends.
class IconvCache {
  public:
    ~IconvCache() {
        for (auto& [key, descriptor] : descriptors_) {
            if (descriptor != invalid()) {
                iconv_close(descriptor);
            }
        }
    }
    // The descriptor from the code page to wide text (toWide) or back; invalid() when iconv does
    // not know the code page.
    iconv_t Get(uint32_t codePage, bool toWide) {
        const auto key = std::make_pair(codePage, toWide);
        auto found = descriptors_.find(key);
        if (found == descriptors_.end()) {
            const std::string name = IconvName(codePage);
            iconv_t descriptor = invalid();
            if (!name.empty()) {
                descriptor = toWide ? iconv_open("WCHAR_T", name.c_str())
                                    : iconv_open(name.c_str(), "WCHAR_T");
            }
            found = descriptors_.emplace(key, descriptor).first;
        }
        iconv(found->second, nullptr, nullptr, nullptr, nullptr);
        return found->second;
    }
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }

  private:
    std::map<std::pair<uint32_t, bool>, iconv_t> descriptors_;
};

IconvCache& Descriptors() {
    thread_local IconvCache cache;
    return cache;
}

// Runs iconv over the whole input. At an input unit that cannot be converted the replacement
// bytes are written and one unit of unitSize bytes is skipped.
std::string Convert(iconv_t descriptor, std::string_view input, std::size_t unitSize,
                    std::string_view replacement) {
    std::string out;
    std::string buffer(4 * input.size() + 16, '\0');
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t result = iconv(descriptor, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), buffer.size() - outLeft);
        if (result != static_cast<std::size_t>(-1)) {
            break;
        }
        if (errno == E2BIG) {
            continue;
        }
        // EILSEQ or EINVAL: an unconvertible or incomplete unit.
        out.append(replacement);
        const std::size_t skip = std::min(unitSize, inLeft);
        in += skip;
        inLeft -= skip;
        iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::wstring DecodeUtf16Le(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size() / 2);
    const std::size_t count = bytes.size() / 2;
    for (std::size_t i = 0; i < count; ++i) {
        const auto unit =
            static_cast<char32_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                  (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
            const auto low =
                static_cast<char32_t>(static_cast<unsigned char>(bytes[2 * i + 2]) |
                                      (static_cast<unsigned char>(bytes[2 * i + 3]) << 8));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out.push_back(
                    static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                ++i;
                continue;
            }
        }
        out.push_back(static_cast<wchar_t>(IsUnicodeScalar(unit) ? unit : kReplacementCharacter));
    }
    return out;
}

void AppendUnit(std::string& out, char32_t unit) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>((unit >> 8) & 0xFF));
}

std::string EncodeUtf16Le(std::wstring_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (wchar_t ch : text) {
        auto cp = static_cast<char32_t>(ch);
        if (!IsUnicodeScalar(cp)) {
            cp = kReplacementCharacter;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            AppendUnit(out, 0xD800 + (cp >> 10));
            AppendUnit(out, 0xDC00 + (cp & 0x3FF));
        } else {
            AppendUnit(out, cp);
        }
    }
    return out;
}

// True for a byte that begins a two-byte character of a double-byte code page.
bool IsLeadByte(uint32_t codePage, unsigned char byte) {
    switch (codePage) {
        case 932:
            return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        case 936:
        case 949:
        case 950:
            return byte >= 0x81 && byte <= 0xFE;
        case 1361:
            return (byte >= 0x84 && byte <= 0xD3) || (byte >= 0xD8 && byte <= 0xDE) ||
                   (byte >= 0xE0 && byte <= 0xF9);
        default:
            return false;
    }
}

// The number of bytes of the character that starts at text[pos] (pos < text.size()).
std::size_t CharacterLength(uint32_t codePage, std::string_view text, std::size_t pos) {
    if (codePage == kCodePageUtf8) {
        return DecodeUtf8At(text, pos).length;
    }
    // A lead byte at the end of the text, or before a NUL, stands alone.
    const bool pair = IsLeadByte(codePage, static_cast<unsigned char>(text[pos])) &&
                      pos + 1 < text.size() && text[pos + 1] != '\0';
    return pair ? 2 : 1;
}

}  // namespace

std::size_t CharacterBoundary(uint32_t codePage, std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text.size();
    }
    std::size_t end = 0;
    while (end < maxBytes) {
        const std::size_t next = end + CharacterLength(codePage, text, end);
        if (next > maxBytes) {
            break;
        }
        end = next;
    }
    return end;
}

uint32_t AnsiCodePage() {
    return Machine::Local().Profile().codePage;
}

std::string WideToMultiByte(uint32_t codePage, std::wstring_view text) {
    if (codePage == kCodePageUtf8) {
        return EncodeUtf8(text);
    }
    iconv_t descriptor = Descriptors().Get(codePage, false);
    if (descriptor == IconvCache::invalid()) {
        SetLastError(kErrorInvalidParameter);
        return std::string();
    }
    const std::string_view bytes(reinterpret_cast<const char*>(text.data()),
                                 text.size() * sizeof(wchar_t));
    return Convert(descriptor, bytes, sizeof(wchar_t), "?");
}

std::wstring MultiByteToWide(uint32_t codePage, std::string_view text) {
    if (codePage == kCodePageUtf8) {
        return DecodeUtf8(text);
    }
    iconv_t descriptor = Descriptors().Get(codePage, true);
    if (descriptor == IconvCache::invalid()) {
        SetLastError(kErrorInvalidParameter);
        return std::wstring();
    }
    const wchar_t replacement = static_cast<wchar_t>(kReplacementCharacter);
    const std::string bytes =
        Convert(descriptor, text, 1,
                std::string_view(reinterpret_cast<const char*>(&replacement), sizeof(wchar_t)));
    std::wstring out(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(wchar_t));
    return out;
}

std::string WideToAnsi(std::wstring_view text) {
    return WideToMultiByte(AnsiCodePage(), text);
}

std::wstring AnsiToWide(std::string_view text) {
    return MultiByteToWide(AnsiCodePage(), text);
}

std::string Utf16LeToAnsi(std::string_view bytes) {
    return WideToAnsi(DecodeUtf16Le(bytes));
}

std::string AnsiToUtf16Le(std::string_view text) {
    return EncodeUtf16Le(AnsiToWide(text));
}

}  // namespace platform
