// Tokenizer: splits a text at one delimiter character.
//
// The tokenizer consumes its remaining text as it hands out tokens and holds no other state. An
// empty token between two delimiters is returned as an empty string; a delimiter at the very end
// of the text produces no empty last token; every token but the last is right-trimmed; tokens
// after the first never begin with white space (white space as CStdStr::TrimLeft sees it).
#pragma once

#include <cstdint>
#include <vector>

#include "core/CStdStr.h"

class Tokenizer {
  public:
    // A token that begins with a double or single quote runs to the next quote of the same kind,
    // may contain delimiters there, and loses its enclosing quotes.
    static constexpr uint32_t kQuotes = 0x1;
    // Leading white space of the text is skipped before the first token.
    static constexpr uint32_t kSkipLeadingSpace = 0x2;
    // A delimiter preceded by a backslash does not split; the backslash is dropped.
    static constexpr uint32_t kEscapes = 0x4;

    // The remaining text is a copy of text (a null text gives an empty one).
    Tokenizer(const char* text, char delimiter, uint32_t flags);

    // True while the remaining text is not empty.
    bool HasMoreTokens() const { return !m_text.empty(); }

    // Puts the next token into token; false, with token empty, when no text remains.
    bool NextToken(CStdStr& token);

    // Empties tokens, then appends every token that NextToken hands out while text remains.
    void GetAllTokens(std::vector<CStdStr>& tokens);

  private:
    // Position of the first delimiter at or after from, or npos. With kEscapes a delimiter
    // preceded by a backslash loses that backslash and the search goes on behind it.
    size_t FindDelimiter(size_t from);

    CStdStr m_text;
    char m_delimiter;
    uint32_t m_flags;
};
