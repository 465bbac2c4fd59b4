// CifExtReq: the external requirements of one component, the statements of its "_ExtReq" section.
//
// A statement is either an error statement ("Error:<message>[:<error type>]") or a comparison
// statement of up to five comma fields:
//
//   <operand>,<operator>[:<type>],<operand>,<message>[:<error type>],<label>
//
// Operators: EQ, NE, LT, GT, LTE, GTE, HAS. Types: NUM (decimal integers), VER (dotted version
// numbers), STR (texts, the default), LST (items separated by "|"). Error type "true" marks a
// message for the user. Every split skips leading white space of each piece, right-trims every
// piece but the last, and keeps a delimiter that is preceded by a backslash (the backslash is
// dropped), so "\," puts a comma into a field.
//
// A comparison with a non-empty message field is a requirement that must hold on its own. The
// other comparisons are alternatives: a group of them, closed by the next error statement, is
// satisfied when one of them holds; when none holds, the error statement's message is the result.
// A comparison that holds appends its label (field 5) to the labels, which condition lists of the
// component's action lines can match.
//
// Keywords are matched ignoring case. Labels and the message accumulate over evaluations and are
// never cleared. An object is used on its owner's thread only; nothing throws.
#pragma once

#include <vector>

#include "core/CStdStr.h"

class CifExtReq {
  public:
    // The kinds of classifyStatement.
    static constexpr int kInvalid = 0;
    static constexpr int kRequirement = 1;
    static constexpr int kAlternative = 2;
    static constexpr int kError = 3;

    // No statements: valid and satisfied.
    CifExtReq() = default;
    // The statements in evaluation order.
    explicit CifExtReq(const std::vector<CStdStr>& statements);

    // True when every statement is well formed and the statements form a valid sequence. Logs
    // one line "CifExtReq::isValid: <message> ## <statement> ##" for each statement that is not.
    bool isValid() const;
    // 0 when the requirements are met (also without statements); -1 when they are not and the
    // message, if any, is not for the user; -2 when they are not and the message is to be shown.
    // Call isValid first: an invalid object gives no meaningful result.
    int IsExtReqSatisfied();
    // Copies the message of the last failing statement that carried one; true when not empty.
    bool GetMessage(CStdStr& message) const;
    // Appends the labels set by the evaluations so far; false (list unchanged) when there are none.
    bool AddLabels(std::vector<CStdStr>& labels) const;

    // The kind (kInvalid .. kError) of one statement.
    static int classifyStatement(const CStdStr& statement);
    // Compares tokens[0] and tokens[2] by the operator field tokens[1] ("<op>[:<type>]"). False
    // for an empty NUM or VER operand, for a type outside the four, for an operator that does not
    // apply to the type, and (logged) for an operator outside the seven. Missing tokens count as
    // empty. Uses no member.
    static bool compareTokens(const std::vector<CStdStr>& tokens);
    // Evaluates the five fields of one comparison statement (missing ones count as empty): 0 when
    // it holds (its label is recorded), -1 or -2 when not (its message, if any, is recorded and
    // logged).
    int evaluateStatTokens(const std::vector<CStdStr>& fields);

  private:
    std::vector<CStdStr> statements_;
    std::vector<CStdStr> labels_;
    CStdStr message_;
};
