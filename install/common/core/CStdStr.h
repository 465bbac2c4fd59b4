// CStdStr: the system's string type, 8-bit text in the process's ANSI code page.
//
// A std::string with printf-style formatting, clamped substring operations, counted replacement,
// reverse search, trimming and case changes. It adds no data members and no virtual functions, so
// it converts to and from std::string freely and can be kept in standard containers.
//
// Positions and counts are signed ints; a search that finds nothing gives -1. A null C string
// counts as an empty one wherever one is accepted. Nothing here reports errors or writes the
// debug log; standard-library failures (allocation, missing locale facets) propagate.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <functional>
#include <limits>
#include <locale>
#include <string>
#include <string_view>
#include <utility>

// The class template over the character type. Only the 8-bit instance, `CStdStr`, exists: its
// members are compiled once in CStdStr.cpp.
template <class C>
class CStdStrT : public std::basic_string<C> {
  public:
    using Base = std::basic_string<C>;
    using size_type = typename Base::size_type;

    // An empty string.
    CStdStrT() = default;
    CStdStrT(const CStdStrT&) = default;
    CStdStrT(CStdStrT&&) noexcept = default;
    CStdStrT(const Base& s) : Base(s) {}
    CStdStrT(Base&& s) noexcept : Base(std::move(s)) {}
    // Copies the C string. A null pointer, or a pointer value below 0x10000 (a resource identifier
    // passed as a pointer), gives an empty string and is never read.
    CStdStrT(const C* s);
    CStdStrT(const C* s, size_type n) : Base(s, n) {}
    CStdStrT(size_type n, C c) : Base(n, c) {}
    explicit CStdStrT(std::basic_string_view<C> s) : Base(s) {}

    // Assigning a string to itself changes nothing.
    CStdStrT& operator=(const CStdStrT& other);
    CStdStrT& operator=(CStdStrT&&) noexcept = default;
    CStdStrT& operator=(const Base& s);
    CStdStrT& operator=(Base&& s) noexcept;
    // A null pointer (or one below 0x10000) empties the string. A pointer into the string's own
    // text, from its first character up to and including its terminating NUL, makes the string
    // the tail of itself that starts there. Any other pointer is copied as a C string.
    CStdStrT& operator=(const C* s);
    CStdStrT& operator=(C c);
    CStdStrT& operator=(std::basic_string_view<C> s);

    using Base::operator+=;
    // Appends the C string; a null pointer appends nothing. The text may lie inside this string.
    CStdStrT& operator+=(const C* s);

    int GetLength() const { return static_cast<int>(this->size()); }
    bool IsEmpty() const { return this->empty(); }
    // The character at the index. NOTE: an index below 0 or at or beyond the length throws
    // std::out_of_range (the string library's bounds check), the one failure of this class that
    // is reported by an exception.
    C GetAt(int index) const { return this->at(static_cast<size_type>(index)); }

    // Replace the contents with the printf-style formatting of the arguments. Output longer than
    // 43008 characters is cut to its first 43008 characters. A format the C runtime cannot
    // render (an encoding error) leaves the string empty.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatArgList(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    // The first n characters; n is clamped to 0 .. length.
    CStdStrT Left(int n) const;
    // The last n characters; n is clamped to 0 .. length.
    CStdStrT Right(int n) const;
    // count characters from position first. A negative first or count counts as 0; a first at or
    // beyond the end gives an empty string; a count that runs past the end stops at the end.
    CStdStrT Mid(int first, int count) const;
    // The characters from position first to the end (a negative first counts as 0).
    CStdStrT Mid(int first) const;

    // Replaces every occurrence of search, left to right without overlap, by replacement, and
    // returns the number of replacements. Inserted text is never searched again. An empty or null
    // search text replaces nothing; a null replacement counts as empty. Case-sensitive.
    int Replace(const C* search, const C* replacement);
    // Replaces every occurrence of the character oldChar by newChar and returns how many it
    // replaced.
    int Replace(C oldChar, C newChar);

    // Position of the first occurrence of the text (or character) at or after start; -1 when
    // there is none. The empty text is found at start (when start <= length). A negative start
    // counts as 0.
    int Find(const C* text, int start = 0) const;
    int Find(C c, int start = 0) const;

    // Position of the last occurrence of the text (or character) that begins at or before start;
    // -1 when there is none. The default start searches the whole string.
    int ReverseFind(const C* text, int start = std::numeric_limits<int>::max()) const;
    int ReverseFind(C c, int start = std::numeric_limits<int>::max()) const;

    // Remove leading, respectively trailing, white space in place: what the ctype facet of the
    // global locale classifies as space or blank.
    CStdStrT& TrimLeft();
    CStdStrT& TrimRight();

    // Lower, respectively raise, every character in place through the ctype facet of the global
    // locale.
    CStdStrT& MakeLower();
    CStdStrT& MakeUpper();

    // True when the string and the text are equal ignoring case as the user's language collates
    // them: CollateIgnoreCase (below) gives 0. A null text counts as empty.
    bool EqualsNoCase(const C* text) const;
};

extern template class CStdStrT<char>;

using CStdStr = CStdStrT<char>;

// Hashes like the text, so that a CStdStr can key an unordered container.
template <>
struct std::hash<CStdStr> {
    size_t operator()(const CStdStr& s) const noexcept { return std::hash<std::string_view>()(s); }
};

// Concatenation, left operand first. A null C string counts as empty.
CStdStr operator+(const CStdStr& a, const CStdStr& b);
CStdStr operator+(const CStdStr& a, const char* b);
CStdStr operator+(const char* a, const CStdStr& b);
CStdStr operator+(const CStdStr& a, char b);
CStdStr operator+(char a, const CStdStr& b);
// Mixed with std::string, so that neither operand type makes the call ambiguous.
CStdStr operator+(const CStdStr& a, const std::string& b);
CStdStr operator+(const CStdStr& a, std::string&& b);
CStdStr operator+(const std::string& a, const CStdStr& b);
CStdStr operator+(std::string&& a, const CStdStr& b);

// Case-insensitive comparison of two C strings, character by character after lowering both
// through the classic ("C") locale; stops at the first difference or at the end of a and returns
// the lowered character of a minus that of b, each taken as a signed 8-bit value (so bytes
// 0x80-0xFF sort before ASCII). 0 means equal ignoring case. Null counts as empty.
int CompareIgnoreCase(const char* a, const char* b);

// True when the two texts are equal ignoring case: CompareIgnoreCase gives 0. This is the test of
// every name the system looks up ignoring case (sections, keys, keywords, components, files,
// drivers, ports): only the ASCII letters match across case, as the classic ("C") locale lowers
// them, whatever the user's locale; a text ends at its first NUL, and a null C string counts as
// empty. The layer below has its own, platform::EqualIgnoringCase, with the same rule over counted
// texts.
inline bool EqualIgnoreCase(const char* a, const char* b) {
    return CompareIgnoreCase(a, b) == 0;
}
inline bool EqualIgnoreCase(const std::string& a, const char* b) {
    return CompareIgnoreCase(a.c_str(), b) == 0;
}
inline bool EqualIgnoreCase(const char* a, const std::string& b) {
    return CompareIgnoreCase(a, b.c_str()) == 0;
}
inline bool EqualIgnoreCase(const std::string& a, const std::string& b) {
    return CompareIgnoreCase(a.c_str(), b.c_str()) == 0;
}

// Case-insensitive collation of two counted texts: both are lowered through the global locale's
// ctype facet and compared with its collate facet in the order b against a. Negative when the
// lowered b collates before the lowered a, 0 when equal, positive otherwise.
int CollateIgnoreCase(std::string_view a, std::string_view b);

// Raises every character of text in place through the ctype facet of the given locale (under
// the classic locale only a to z change); returns text.
CStdStr& MakeUpperWithLocale(CStdStr& text, const std::locale& loc);

// False for a text of at least two characters that begins and ends with "#" (a reference written
// between two "#", as templates name a font), true for any other text: the empty text, a lone
// "#", a plain name.
bool IsNotHashQuoted(const CStdStr& text);

// One character lowered, respectively raised, through the ctype facet of the given locale.
char LowerChar(char c, const std::locale& loc);
char UpperChar(char c, const std::locale& loc);
