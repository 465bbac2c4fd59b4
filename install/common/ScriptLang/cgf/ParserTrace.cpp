/*
 * Rewrites the generated parser's debug output into the driver's trace format, one line at a time.
 * Characters gather in current_ until a newline, then line() sorts the finished line by its prefix
 * and drops it, rewrites it, or stores it until later lines show where it belongs. emit() passes
 * text to the target, or queues it while a stack line is held. Reduced() and Finish() are the
 * points where waiting text is forced out.
 */
#include "cgf/ParserTrace.h"

#include <string_view>
#include <utility>

namespace {

// substr cuts at the end of the text, so a text shorter than the prefix compares unequal instead
// of reading past its end.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The name of the symbol that a line shows as "... token NAME (LOCATION: )".
std::string SymbolName(std::string_view text) {
    size_t begin = text.find("token ");
    const size_t nterm = text.find("nterm ");
    // The earlier of the two words gives the kind of symbol; a later one can be part of the name,
    // as in "token invalid token (".
    if (begin == std::string_view::npos || (nterm != std::string_view::npos && nterm < begin)) {
        begin = nterm;
    }
    if (begin == std::string_view::npos) {
        return std::string();
    }
    // Both "token " and "nterm " are six characters long, so one offset skips either.
    begin += 6;
    const size_t end = text.rfind(" (");
    if (end == std::string_view::npos || end < begin) {
        return std::string(text.substr(begin));
    }
    return std::string(text.substr(begin, end - begin));
}

// The generator names the unknown-token symbol "invalid token"; the trace says "$undefined".
std::string RenameUndefined(std::string text) {
    const std::string_view generated = "token invalid token (";
    const size_t at = text.find(generated);
    if (at != std::string::npos) {
        text.replace(at, generated.size(), "token $undefined (");
    }
    return text;
}

}  // namespace

ParserTrace::ParserTrace(std::ostream& target) : target_(target), stream_(this) {}

ParserTrace::int_type ParserTrace::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        // Returning eof would report a failure, so a call without a character answers with some
        // other value.
        return traits_type::not_eof(c);
    }
    const char ch = traits_type::to_char_type(c);
    if (ch == '\n') {
        line(std::move(current_));
        current_.clear();
    } else {
        current_ += ch;
    }
    return c;
}

std::streamsize ParserTrace::xsputn(const char* text, std::streamsize count) {
    std::string_view rest(text, static_cast<size_t>(count));
    // One write may hold several lines or a part of one: "ab\ncd" completes the line that ends in
    // "ab" and leaves "cd" in current_ for the next write.
    for (size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
        current_.append(rest.substr(0, end));
        line(std::move(current_));
        current_.clear();
        rest.remove_prefix(end + 1);
    }
    current_.append(rest);
    return count;
}

void ParserTrace::emit(std::string text) {
    // Once a stack line is held, everything after it has to queue behind it, or the target would
    // get the lines out of order.
    if (!held_.empty()) {
        held_.push_back(std::move(text));
        return;
    }
    target_ << text << '\n';
}

// A later stack line shows that the held one was no last line: everything held goes out.
void ParserTrace::release() {
    for (const std::string& text : held_) {
        target_ << text << '\n';
    }
    held_.clear();
}

void ParserTrace::line(std::string text) {
    if (reduction_ && StartsWith(text, "   $")) {
        reducedSymbols_ += SymbolName(text) + " ";
        return;
    }
    if (StartsWith(text, "-> $$ = ")) {
        // If the rule's action has already called Reduced(), the line is out and must not be
        // written twice.
        if (reduction_ && !reductionWritten_) {
            emit(*reduction_ + ", " + reducedSymbols_ + "-> " + SymbolName(text));
        }
        reduction_.reset();
        reducedSymbols_.clear();
        reductionWritten_ = false;
        afterReduction_ = true;
        return;
    }
    if (StartsWith(text, "Reducing stack by rule ")) {
        if (!text.empty() && text.back() == ':') {
            text.pop_back();
        }
        reduction_ = std::move(text);
        reducedSymbols_.clear();
        reductionWritten_ = false;
        return;
    }
    if (StartsWith(text, "Entering state ")) {
        entering_ = std::move(text);
        return;
    }
    if (StartsWith(text, "Stack now")) {
        release();
        if (entering_) {
            if (afterReduction_) {
                // The stack as it was before the new state was pushed.
                const size_t last = text.rfind(' ');
                // After a reduction, "Entering state 7" followed by "Stack now 0 3 7" comes out as
                // "Stack now 0 3" and then "Entering state 7".
                emit(text.substr(0, last));
            }
            emit(std::move(*entering_));
            entering_.reset();
            afterReduction_ = false;
            return;
        }
        // No state is waiting, so this is either a pop during recovery or the last stack line;
        // only a later stack line or Finish() can tell which.
        held_.push_back(std::move(text));
        return;
    }
    if (text == "Reading a token") {
        readingToken_ = true;
        return;
    }
    if (StartsWith(text, "Next token is ")) {
        std::string shown = StartsWith(text, "Next token is token $end (")
                                ? std::string("Now at end of input.")
                                : RenameUndefined(std::move(text));
        if (readingToken_) {
            shown = "Reading a token: " + shown;
            readingToken_ = false;
        }
        emit(std::move(shown));
        return;
    }
    if (StartsWith(text, "Cleanup: discarding lookahead token $end (")) {
        return;
    }
    emit(RenameUndefined(std::move(text)));
}

void ParserTrace::Reduced(const char* lhs) {
    release();
    if (reduction_ && !reductionWritten_) {
        emit(*reduction_ + ", " + reducedSymbols_ + "-> " + lhs);
        reductionWritten_ = true;
    }
    target_.flush();
}

void ParserTrace::Reduced(std::ostream& stream, const char* lhs) {
    if (auto* trace = dynamic_cast<ParserTrace*>(stream.rdbuf())) {
        trace->Reduced(lhs);
    }
}

void ParserTrace::Finish() {
    if (!current_.empty()) {
        line(std::move(current_));
        current_.clear();
    }
    if (!held_.empty()) {
        // The front entry is the stack line that started the queue. No other stack line followed
        // it, so it is the last one and is left out.
        held_.erase(held_.begin());
        std::vector<std::string> rest = std::move(held_);
        held_.clear();
        for (const std::string& text : rest) {
            target_ << text << '\n';
        }
    }
    target_.flush();
}
