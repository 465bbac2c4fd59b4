/*
 * Converts text between the ANSI code page and wide characters through the platform layer, then
 * copies the result into a new buffer that the caller owns.
 */
#include "core/StringConv.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <string_view>

#include "platform/CodePage.h"

namespace {

// A new NUL-terminated buffer holding the text.
template <class C>
std::unique_ptr<C[]> NewBuffer(std::basic_string_view<C> text) {
    // make_unique zeroes the array, so the extra element is already the terminator: "abc" gets
    // four elements and the copy fills three.
    auto buffer = std::make_unique<C[]>(text.size() + 1);
    std::copy(text.begin(), text.end(), buffer.get());
    return buffer;
}

}  // namespace

std::unique_ptr<char[]> WideToNarrow(const wchar_t* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const std::wstring_view wide(text);
    const std::string narrow = platform::WideToAnsi(wide);
    // An empty result is a failure only when there was something to convert; L"" still gives a
    // buffer holding just the terminator.
    if (narrow.empty() && !wide.empty()) {
        return nullptr;
    }
    return NewBuffer<char>(narrow);
}

std::unique_ptr<wchar_t[]> NarrowToWide(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const std::string_view narrow(text);
    const std::wstring wide = platform::AnsiToWide(narrow);
    if (wide.empty() && !narrow.empty()) {
        return nullptr;
    }
    return NewBuffer<wchar_t>(wide);
}

std::unique_ptr<char[]> CopyToNewBuffer(const CStdStr& text) {
    return NewBuffer<char>(text);
}

std::unique_ptr<wchar_t[]> ToWide(const CStdStr& text) {
    return NarrowToWide(text.c_str());
}

CStdStr FromWide(const wchar_t* text) {
    const auto narrow = WideToNarrow(text);
    // A null buffer must not reach the constructor as text, so it becomes an empty string here.
    return narrow ? CStdStr(narrow.get()) : CStdStr();
}

CStdStr FromNarrow(const char* text) {
    return CStdStr(text);
}
