// FunctionCall: the steps that every script function's handler shares: the argument-count
// check with its log text, reading arguments (numbers as the runtime's atoi reads them), filling
// up optional arguments, storing outputs under the name of the `ref` argument, and log lines
// that name the handler's group source file and its registered function name.
//
// A function describes itself once, as a FunctionSpec; its handler (Handler of ScriptFunctions.h)
// makes a FunctionCall over the call's arguments and outputs, checks the count and hands the call
// to the function's work:
//
//   constexpr FunctionSpec kIsWindowShown{kGroup, "IsWindowShown", Exactly(1), kCountIncorrect};
//   int IsWindowShown(FunctionCall& call) { ... }
//   ... {&kIsWindowShown, Handler<kIsWindowShown, IsWindowShown>} in the group's table
//
// Log lines go to the script log (DebugLogger), category 0 for errors and 1 for information,
// with the line of the handler that writes them. A text argument of a log line that equals a
// text that was the value of a password box is written as "****" (IsPasswordBoxText), so no log
// line copies a password. A script's text is always a value of the format, never the format itself.
//
// GUI thread only, like the handlers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "core/CStdStr.h"
#include "core/DebugLogger.h"

namespace scriptfunctions {

// Results that several functions share.
inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;
// A wrong number of arguments, or an argument the function cannot use (Windows' invalid
// parameter).
inline constexpr int kInvalidParameter = 87;
inline constexpr int kEmptyArgument = 8255;

// Script-log categories of the handlers' lines.
inline constexpr int kLogError = 0;
inline constexpr int kLogInfo = 1;

// The texts of a wrong argument count.
inline constexpr char kCountInvalid[] = "Number of parameters passed is invalid.";
inline constexpr char kCountInvalidError[] = "ERROR - Number of parameters passed is invalid.";
inline constexpr char kCountIncorrect[] = "Number of arguments is incorrect";
inline constexpr char kCountIncorrectError[] = "ERROR - Number of arguments is incorrect";

// The shared text of an empty required argument.
inline constexpr char kRequiredEmpty[] = "One of the required parameters passed is empty.";

// The argument counts a function takes, as a set: bit n stands for n arguments, bit 63 for any
// count from 63 up.
using ArgumentCounts = uint64_t;
inline constexpr unsigned kManyArguments = 63;

constexpr ArgumentCounts Exactly(unsigned count) {
    return ArgumentCounts{1} << (count < kManyArguments ? count : kManyArguments);
}
constexpr ArgumentCounts Between(unsigned least, unsigned most) {
    ArgumentCounts counts = 0;
    for (unsigned count = least; count <= most && count <= kManyArguments; ++count) {
        counts |= Exactly(count);
    }
    return counts;
}
constexpr ArgumentCounts AtLeast(unsigned least) {
    return Between(least, kManyArguments);
}
inline constexpr ArgumentCounts kNoArgument = Exactly(0);

// What a handler is: its group's source file ("ScriptFncts.cpp"), its registered name, the
// argument counts it takes, the text it logs for any other count and what it gives then.
struct FunctionSpec {
    const char* group;
    const char* name;
    ArgumentCounts counts;
    const char* countText;
    int wrongCountResult = kInvalidParameter;
};

// A log line's format, with the place in the handler that writes it.
struct LogFormat {
    // NOTE: implicit, so that a format literal brings the line of the caller along (the
    // default argument is evaluated where the call is written).
    LogFormat(const char* text,  // NOLINT(google-explicit-constructor)
              int line = __builtin_LINE())
        : text(text), line(line) {}
    const char* text;
    int line;
};

class FunctionCall {
  public:
    FunctionCall(const FunctionSpec& spec, std::vector<CStdStr>& args,
                 std::map<CStdStr, CStdStr>& outArgs)
        : spec_(spec), args_(args), outArgs_(outArgs) {}

    // Whether the call passed a count the function takes; otherwise logs the count text
    // (category 0) and the handler gives WrongCount.
    bool HasValidCount(int line = __builtin_LINE());
    int WrongCount() const { return spec_.wrongCountResult; }

    size_t Count() const { return args_.size(); }
    // The argument at the position (from 0); the empty text past the end.
    const CStdStr& Arg(size_t position) const;
    // The argument read as the runtime's atoi reads it: optional blanks and sign, then leading
    // digits; 0 for a text that is no number.
    int Number(size_t position) const;
    // Appends empty arguments until the call has the count, so that a left-out argument and one
    // passed as "" behave alike.
    void PadTo(size_t count);

    // Stores the output under the argument received at the position (the `ref` argument).
    void Store(size_t position, const CStdStr& value);
    void Store(size_t position, int value);
    // Stores the output under the empty name: an output that no `ref` argument of the call takes
    // (the interpreter then logs that the outputs do not match).
    void StoreUnnamed(const CStdStr& value) { outArgs_[CStdStr()] = value; }

    // Writes a log line of the category: the format with the values (CStdStr, const char* or
    // int), the function's group and name, and the line of the caller.
    template <class... Values>
    void Log(int category, LogFormat format, const Values&... values) const {
        GetDebugLogger().SetSource(format.line, spec_.group, spec_.name);
        if constexpr (sizeof...(Values) == 0) {
            GetDebugLogger().LogMessage(category, "%s", format.text);
        } else {
            GetDebugLogger().LogMessage(category, format.text, Shown(values)...);
        }
    }

  private:
    static const char* Shown(const CStdStr& text);
    static const char* Shown(const char* text) { return text; }
    static int Shown(int number) { return number; }

    const FunctionSpec& spec_;
    std::vector<CStdStr>& args_;
    std::map<CStdStr, CStdStr>& outArgs_;
};

}  // namespace scriptfunctions
