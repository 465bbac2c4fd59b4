/*
 * Cuts tokens off the front of m_text, the one piece of state that changes, so each call to
 * NextToken starts where the last one ended. NextToken picks a starting point for the search,
 * FindDelimiter finds the end and may shorten m_text on the way, and GetAllTokens repeats this
 * until no token comes.
 */
#include "core/Tokenizer.h"

Tokenizer::Tokenizer(const char* text, char delimiter, uint32_t flags)
    : m_text(text), m_delimiter(delimiter), m_flags(flags) {}

size_t Tokenizer::FindDelimiter(size_t from) {
    for (;;) {
        const size_t pos = m_text.find(m_delimiter, from);
        // At position 0 nothing precedes the delimiter that could escape it.
        if (pos == CStdStr::npos || (m_flags & kEscapes) == 0 || pos == 0 ||
            m_text[pos - 1] != '\\') {
            return pos;
        }
        // The escaped delimiter moves to pos - 1; go on with the character after it.
        m_text.erase(pos - 1, 1);
        from = pos;
    }
}

bool Tokenizer::NextToken(CStdStr& token) {
    token.clear();
    if ((m_flags & kSkipLeadingSpace) != 0) {
        m_text.TrimLeft();
    }
    if (m_text.empty()) {
        return false;
    }

    const char first = m_text[0];
    const char quote = (first == '"' || first == '\'') ? first : '\0';

    // Starting at the closing quote hides the delimiters before it; without a closing quote from
    // stays 0 and the quote is an ordinary character.
    size_t from = 0;
    if ((m_flags & kQuotes) != 0 && quote != '\0') {
        const size_t closing = m_text.find(quote, 1);
        if (closing != CStdStr::npos) {
            from = closing;
        }
    }

    const size_t delimiter = FindDelimiter(from);
    if (delimiter == CStdStr::npos) {
        token.swap(m_text);
        m_text.clear();
    } else {
        token.assign(m_text, 0, delimiter);
        token.TrimRight();
        m_text.erase(0, delimiter + 1);
    }

    if ((m_flags & kQuotes) != 0 && quote != '\0' && token.size() >= 2 && token.front() == quote &&
        token.back() == quote) {
        token.erase(token.size() - 1);
        token.erase(0, 1);
    }

    m_text.TrimLeft();
    return true;
}

void Tokenizer::GetAllTokens(std::vector<CStdStr>& tokens) {
    tokens.clear();
    CStdStr token;
    while (HasMoreTokens()) {
        // White space alone counts as remaining text, yet with kSkipLeadingSpace it yields no
        // token.
        if (!NextToken(token)) {
            break;
        }
        tokens.push_back(token);
    }
}
