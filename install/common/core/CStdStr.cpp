/*
 * Implements a string class on top of std::basic_string, together with its concatenation operators
 * and the comparisons that ignore case. IsText and TextOrEmpty screen C string arguments before
 * they are read. Signed positions and counts are brought into range before they become unsigned
 * sizes, where a negative number would turn into a huge one. Trimming, case changes and
 * CollateIgnoreCase depend on the global locale at the time of the call, while CompareIgnoreCase
 * lowers ASCII letters only and gives the same result under every locale.
 */
#include "core/CStdStr.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace {

// Longest output Format keeps, and the stack buffer tried first.
constexpr size_t kFormatLimit = 43008;
constexpr size_t kFormatStackBuffer = 2048;

// True when the pointer can be read as a text: not null and not a resource identifier
// (values below 0x10000).
template <class C>
bool IsText(const C* s) {
    return reinterpret_cast<std::uintptr_t>(s) >= 0x10000;
}

template <class C>
const C* TextOrEmpty(const C* s) {
    // Static, so the returned pointer stays valid after the call.
    static const C kEmpty[1] = {};
    return IsText(s) ? s : kEmpty;
}

template <class C>
bool IsSpace(const std::ctype<C>& ct, C c) {
    return ct.is(std::ctype_base::space | std::ctype_base::blank, c);
}

// A visible ASCII character, which no locale classifies as space: the usual end of a text,
// decided without looking up the locale.
template <class C>
bool IsVisibleAscii(C c) {
    // Bytes from 0x80 up fail this test whether char is signed (negative, so not above 0x20) or
    // unsigned (not below 0x7F), and are left to the locale.
    return c > 0x20 && c < 0x7F;
}

}  // namespace

template <class C>
CStdStrT<C>::CStdStrT(const C* s) {
    if (IsText(s)) {
        Base::assign(s);
    }
}

template <class C>
CStdStrT<C>& CStdStrT<C>::operator=(const CStdStrT& other) {
    if (this != &other) {
        Base::assign(other);
    }
    return *this;
}

template <class C>
CStdStrT<C>& CStdStrT<C>::operator=(const Base& s) {
    if (static_cast<const Base*>(this) != &s) {
        Base::assign(s);
    }
    return *this;
}

template <class C>
CStdStrT<C>& CStdStrT<C>::operator=(Base&& s) noexcept {
    Base::operator=(std::move(s));
    return *this;
}

template <class C>
CStdStrT<C>& CStdStrT<C>::operator=(const C* s) {
    if (!IsText(s)) {
        this->clear();
        return *this;
    }
    // Pointers into different objects have no order of their own; std::less gives a total one.
    const C* begin = this->data();
    const C* end = begin + this->size();
    if (!std::less<const C*>()(s, begin) && !std::less<const C*>()(end, s)) {
        // Erasing the front avoids copying from a buffer that is being overwritten. With "abcdef"
        // and s at the "c", two characters go and "cdef" remains; with s at the terminating NUL,
        // everything goes.
        this->erase(0, static_cast<size_type>(s - begin));
    } else {
        Base::assign(s);
    }
    return *this;
}

template <class C>
CStdStrT<C>& CStdStrT<C>::operator=(C c) {
    Base::assign(1, c);
    return *this;
}

template <class C>
CStdStrT<C>& CStdStrT<C>::operator=(std::basic_string_view<C> s) {
    Base::assign(s);
    return *this;
}

template <class C>
CStdStrT<C>& CStdStrT<C>::operator+=(const C* s) {
    if (IsText(s)) {
        Base::append(s);
    }
    return *this;
}

template <class C>
void CStdStrT<C>::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatArgList(format, args);
    va_end(args);
}

template <class C>
void CStdStrT<C>::FormatArgList(const char* format, va_list args) {
    // The arguments may point into this string, so the text is built apart and only then taken.
    va_list again;
    // The first formatting pass uses up args, so the copy for a possible second pass must be taken
    // before it.
    va_copy(again, args);
    char buffer[kFormatStackBuffer];
    // The result is the full length without the NUL, even when the buffer was too small, so it
    // also tells the size needed for the second pass. A length of 2047 still fits the buffer; 2048
    // does not, because the NUL needs a byte.
    const int needed = std::vsnprintf(buffer, sizeof buffer, TextOrEmpty(format), args);
    if (needed < 0) {
        this->clear();
    } else if (static_cast<size_t>(needed) < sizeof buffer) {
        Base::assign(buffer, static_cast<size_t>(needed));
    } else {
        // A needed length of 50000 gives a string of 43008 characters, and the second pass cuts
        // its output to that.
        Base text(std::min(static_cast<size_t>(needed), kFormatLimit), C());
        // The formatter writes the terminating NUL at text.size(), which the string reserves.
        std::vsnprintf(text.data(), text.size() + 1, TextOrEmpty(format), again);
        this->swap(text);
    }
    va_end(again);
}

template <class C>
CStdStrT<C> CStdStrT<C>::Left(int n) const {
    const int count = std::clamp(n, 0, GetLength());
    return CStdStrT(this->data(), static_cast<size_type>(count));
}

template <class C>
CStdStrT<C> CStdStrT<C>::Right(int n) const {
    const int count = std::clamp(n, 0, GetLength());
    // For "abcde" and n = 2 the copy starts at 5 - 2 = 3 and gives "de".
    return CStdStrT(this->data() + (GetLength() - count), static_cast<size_type>(count));
}

template <class C>
CStdStrT<C> CStdStrT<C>::Mid(int first, int count) const {
    const int length = GetLength();
    first = std::max(first, 0);
    count = std::max(count, 0);
    if (first >= length) {
        return CStdStrT();
    }
    // Comparing with length - first avoids the sum first + count, which could overflow for a huge
    // count. Length 5, first 3 and count 100 give 2 characters.
    count = std::min(count, length - first);
    return CStdStrT(this->data() + first, static_cast<size_type>(count));
}

template <class C>
CStdStrT<C> CStdStrT<C>::Mid(int first) const {
    // Clamped before the subtraction below, which could overflow for a very negative first. A
    // first beyond the end makes the count negative, and the other Mid then returns an empty
    // string.
    first = std::max(first, 0);
    return Mid(first, GetLength() - first);
}

template <class C>
int CStdStrT<C>::Replace(const C* search, const C* replacement) {
    // An empty search text would match at every position, and the loop below would never end.
    if (!IsText(search) || *search == C()) {
        return 0;
    }
    const std::basic_string_view<C> from(search);
    // The replacement is copied first: it may point into this string.
    const Base to(TextOrEmpty(replacement));
    int replaced = 0;
    size_type pos = 0;
    while ((pos = Base::find(from.data(), pos, from.size())) != Base::npos) {
        Base::replace(pos, from.size(), to);
        // Continues behind the inserted text, so a replacement that contains the search text is
        // not matched again: "a" to "aa" turns "aba" into "aabaa" with 2 replacements.
        pos += to.size();
        ++replaced;
    }
    return replaced;
}

template <class C>
int CStdStrT<C>::Replace(C oldChar, C newChar) {
    int replaced = 0;
    for (C& c : *this) {
        if (c == oldChar) {
            c = newChar;
            ++replaced;
        }
    }
    return replaced;
}

template <class C>
int CStdStrT<C>::Find(const C* text, int start) const {
    // A start beyond the end is no error: the base search finds nothing there and the result is
    // -1.
    const size_type pos = Base::find(TextOrEmpty(text), static_cast<size_type>(std::max(start, 0)));
    return pos == Base::npos ? -1 : static_cast<int>(pos);
}

template <class C>
int CStdStrT<C>::Find(C c, int start) const {
    const size_type pos = Base::find(c, static_cast<size_type>(std::max(start, 0)));
    return pos == Base::npos ? -1 : static_cast<int>(pos);
}

template <class C>
int CStdStrT<C>::ReverseFind(const C* text, int start) const {
    // Cast to an unsigned size, a negative start would become huge and search the whole string
    // instead of nothing.
    if (start < 0) {
        return -1;
    }
    const size_type pos = Base::rfind(TextOrEmpty(text), static_cast<size_type>(start));
    return pos == Base::npos ? -1 : static_cast<int>(pos);
}

template <class C>
int CStdStrT<C>::ReverseFind(C c, int start) const {
    if (start < 0) {
        return -1;
    }
    const size_type pos = Base::rfind(c, static_cast<size_type>(start));
    return pos == Base::npos ? -1 : static_cast<int>(pos);
}

template <class C>
CStdStrT<C>& CStdStrT<C>::TrimLeft() {
    if (this->empty() || IsVisibleAscii(this->front())) {
        return *this;
    }
    const auto& ct = std::use_facet<std::ctype<C>>(std::locale());
    size_type n = 0;
    while (n < this->size() && IsSpace(ct, (*this)[n])) {
        ++n;
    }
    // One erase after counting moves the remaining text only once. A string of nothing but white
    // space ends up empty.
    this->erase(0, n);
    return *this;
}

template <class C>
CStdStrT<C>& CStdStrT<C>::TrimRight() {
    if (this->empty() || IsVisibleAscii(this->back())) {
        return *this;
    }
    const auto& ct = std::use_facet<std::ctype<C>>(std::locale());
    size_type n = this->size();
    while (n > 0 && IsSpace(ct, (*this)[n - 1])) {
        --n;
    }
    this->erase(n);
    return *this;
}

template <class C>
bool CStdStrT<C>::EqualsNoCase(const C* text) const {
    return CollateIgnoreCase(*this, text == nullptr ? "" : text) == 0;
}

template <class C>
CStdStrT<C>& CStdStrT<C>::MakeLower() {
    const auto& ct = std::use_facet<std::ctype<C>>(std::locale());
    ct.tolower(this->data(), this->data() + this->size());
    return *this;
}

template <class C>
CStdStrT<C>& CStdStrT<C>::MakeUpper() {
    const auto& ct = std::use_facet<std::ctype<C>>(std::locale());
    ct.toupper(this->data(), this->data() + this->size());
    return *this;
}

// Emits the members that the header declares as extern template. It has to follow their
// definitions, and other source files link against it.
template class CStdStrT<char>;

CStdStr operator+(const CStdStr& a, const CStdStr& b) {
    CStdStr result(a);
    result.append(b);
    return result;
}

CStdStr operator+(const CStdStr& a, const char* b) {
    CStdStr result(a);
    // This is the class's own +=, so a null b appends nothing.
    result += b;
    return result;
}

CStdStr operator+(const char* a, const CStdStr& b) {
    const char* text = TextOrEmpty(a);
    const std::string_view left(text);
    CStdStr result;
    // Reserving the full length first lets both appends run without growing the buffer again.
    result.reserve(left.size() + b.size());
    result.append(left);
    result.append(b);
    return result;
}

CStdStr operator+(const CStdStr& a, char b) {
    CStdStr result(a);
    result.push_back(b);
    return result;
}

CStdStr operator+(char a, const CStdStr& b) {
    CStdStr result;
    result.reserve(b.size() + 1);
    result.push_back(a);
    result.append(b);
    return result;
}

CStdStr operator+(const CStdStr& a, const std::string& b) {
    CStdStr result(a);
    result.append(b);
    return result;
}

CStdStr operator+(const CStdStr& a, std::string&& b) {
    // Builds the result inside the expiring operand, whose buffer is then moved into the return
    // value instead of copied.
    b.insert(0, a);
    return CStdStr(std::move(b));
}

CStdStr operator+(const std::string& a, const CStdStr& b) {
    CStdStr result(a);
    result.append(b);
    return result;
}

CStdStr operator+(std::string&& a, const CStdStr& b) {
    a.append(b);
    return CStdStr(std::move(a));
}

int CompareIgnoreCase(const char* a, const char* b) {
    // The classic locale's lowering: A-Z only, every other byte as it is.
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    const char* p = TextOrEmpty(a);
    const char* q = TextOrEmpty(b);
    for (;; ++p, ++q) {
        // Equal bytes lower equally: a common start (names of one folder share a long one) is
        // passed over without lowering.
        while (*p == *q && *p != '\0') {
            ++p;
            ++q;
        }
        const auto x = static_cast<signed char>(lower(*p));
        const auto y = static_cast<signed char>(lower(*q));
        // If only b has ended, y is 0 and x is not, so the difference ends the loop; if both have
        // ended, the result is 0. "abC" against "abd" gives 99 - 100 = -1.
        if (x != y || *p == '\0') {
            return x - y;
        }
    }
}

int CollateIgnoreCase(std::string_view a, std::string_view b) {
    const std::locale loc;
    if (loc == std::locale::classic()) {
        // The classic locale lowers A-Z only and collates as unsigned bytes, a text before the
        // longer texts it begins with, so the texts are compared in place.
        const auto lower = [](char c) {
            // Unsigned here, so bytes from 0x80 up sort after ASCII, the opposite of
            // CompareIgnoreCase.
            const auto u = static_cast<unsigned char>(c);
            return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
        };
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            const unsigned char x = lower(a[i]);
            const unsigned char y = lower(b[i]);
            if (x != y) {
                // The sign follows b against a: for a = "a" and b = "b" the result is 1. Swapping
                // it would reverse the order for callers that sort by it.
                return y < x ? -1 : 1;
            }
        }
        // With an equal common part the shorter text comes first: a = "ab" and b = "a" give -1.
        return b.size() < a.size() ? -1 : (b.size() > a.size() ? 1 : 0);
    }
    const auto& ct = std::use_facet<std::ctype<char>>(loc);
    // The facet lowers in place and the arguments are read-only views, so it works on copies.
    std::string x(a);
    std::string y(b);
    ct.tolower(x.data(), x.data() + x.size());
    ct.tolower(y.data(), y.data() + y.size());
    // Passing y before x keeps the same b-against-a sign as the classic branch.
    return std::use_facet<std::collate<char>>(loc).compare(y.data(), y.data() + y.size(), x.data(),
                                                           x.data() + x.size());
}

CStdStr& MakeUpperWithLocale(CStdStr& text, const std::locale& loc) {
    std::use_facet<std::ctype<char>>(loc).toupper(text.data(), text.data() + text.size());
    return text;
}

bool IsNotHashQuoted(const CStdStr& text) {
    // The size test comes first because front and back need a non-empty text, and it keeps a lone
    // "#" from counting as both ends. "##" gives false.
    return !(text.size() >= 2 && text.front() == '#' && text.back() == '#');
}

char LowerChar(char c, const std::locale& loc) {
    return std::use_facet<std::ctype<char>>(loc).tolower(c);
}

char UpperChar(char c, const std::locale& loc) {
    return std::use_facet<std::ctype<char>>(loc).toupper(c);
}
