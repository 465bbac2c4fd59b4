// ParserTrace: the parser's debug stream. It takes the trace that the generated parser writes
// and passes it on to a target stream in the driver's trace format:
//   "Starting parse"
//   "Entering state N"                         each state pushed
//   "Reading a token: " and, on the same line, "Now at end of input." or "Next token is X"
//   "Next token is X" / "Now at end of input." a lookahead already read
//   "Shifting X"
//   "Reducing stack by rule N (line L), A B -> C"   before the rule's action
//   "Stack now S..."                           after a reduction has popped its right side, and
//                                              after each pop during error recovery
//   "Error: discarding X", "Error: popping X"
//   "Cleanup: discarding lookahead X"          a lookahead other than $end left at the end
//   "Cleanup: popping X"                       each state but the first left at the end
// where X is "token" or "nterm", a blank, the symbol's name, " (", its location, ": " and ")".
// The generator's own lines (a stack line after every state, the symbols of a reduction one per
// line, a last stack line at the end) are folded into these.
//
// One object serves one parse; Finish must be called when the parse has returned. Lines may be
// held back until the trace shows where they belong, at the latest until Finish.
#pragma once

#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

class ParserTrace : public std::streambuf {
  public:
    explicit ParserTrace(std::ostream& target);
    ParserTrace(const ParserTrace&) = delete;
    ParserTrace& operator=(const ParserTrace&) = delete;

    // The stream to hand to the parser.
    std::ostream& Stream() { return stream_; }

    // Called by a rule's action before it writes or runs anything that traces (a section run by
    // the action parses with a trace of its own): writes the pending reduction line, whose left
    // side is lhs, and everything held back.
    void Reduced(const char* lhs);
    // The same for a stream whose buffer may be a ParserTrace; nothing for any other stream.
    static void Reduced(std::ostream& stream, const char* lhs);

    // Writes what is held back, leaving out the generator's last stack line.
    void Finish();

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;

  private:
    void line(std::string text);
    void emit(std::string text);
    void release();

    std::ostream& target_;
    std::ostream stream_;
    std::string current_;
    std::optional<std::string> entering_;  // an "Entering state" line waiting for its stack line
    bool afterReduction_ = false;
    bool readingToken_ = false;
    std::optional<std::string> reduction_;  // "Reducing stack by rule N (line L)"
    std::string reducedSymbols_;
    bool reductionWritten_ = false;
    // Since the last stack line of recovery or of the end: that line first, then what followed.
    std::vector<std::string> held_;
};
