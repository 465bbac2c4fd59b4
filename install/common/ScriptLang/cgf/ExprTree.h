// ExprTree: a node of a CGF expression tree, as the parser builds it.
//
// Kinds (the token number of what the node stands for):
//   258 number leaf: `number`
//   259 control reference: `text` the element name, `first` the row and `second` the column
//       expression (each may be absent); evaluates to the element's value text
//   260 function call: `symbol` the function's entry, `first` the argument (absent, a single
//       argument, or an argument list)
//   261 variable reference: `symbol` the entry, `outputArg` 1 after `ref` in an argument list
//   264 string literal: `text`, resolved at every evaluation (ResolveStringExpr)
//   850 operator: `op` (the character code of ! & * + - / < > |, or the token number of ||, &&,
//       <=, >=, ==, !=, ===, !==, and 279 for unary minus), `first` the left (only) operand,
//       `second` the right one
//   851 conditional: `first` the condition, `second` and `third` the choices
//   856 argument list: `first` the first argument; each argument links the next by `next`
//
// Values: there is no boolean type. A condition is true only when it is a number other than 0;
// a text (also "TRUE") and a variable without value never are. Numbers and texts are never
// converted into each other. Arithmetic is on 32-bit integers and wraps; a quotient is truncated
// toward zero, and the quotient of -2147483648 by -1 is -2147483648. Logical operators evaluate
// both operands. Every problem of an operator is logged (category 0, "ExprTree::Evaluate") and
// gives 0; evaluation goes on.
//
// A node belongs to the driver's node lists (CGFControl::AddExpression), never to its parent;
// the pointers between nodes do not own. `depth` is the height of the tree below and including
// the node (a leaf is 1), which the parser checks against CGFControl::kMaxNesting.
#pragma once

#include <memory>
#include <vector>

#include "cgf/TokenValue.h"
#include "core/CStdStr.h"

class CGFControl;

// Expression kinds that are no tokens.
inline constexpr int kExprOperator = 850;
inline constexpr int kExprConditional = 851;
inline constexpr int kExprList = 856;

class ExprTree {
  public:
    ExprTree() = default;
    explicit ExprTree(int kind) : kind(kind) {}
    virtual ~ExprTree() = default;
    ExprTree(const ExprTree&) = delete;
    ExprTree& operator=(const ExprTree&) = delete;

    // ---- Builders (the parser registers what they return) ----

    static std::unique_ptr<ExprTree> MakeNumber(int number);
    // A string literal of a pooled text.
    static std::unique_ptr<ExprTree> MakeString(const CStdStr* pooled);
    static std::unique_ptr<ExprTree> MakeVariable(TokenValue* symbol, int outputArg = 0);
    // right: null for the unary operators ! and minus.
    static std::unique_ptr<ExprTree> MakeOperator(int op, ExprTree* left, ExprTree* right);
    static std::unique_ptr<ExprTree> MakeConditional(ExprTree* condition, ExprTree* first,
                                                     ExprTree* second);
    // row and column may be null.
    static std::unique_ptr<ExprTree> MakeControlReference(const CStdStr* name, ExprTree* row,
                                                          ExprTree* column);
    static std::unique_ptr<ExprTree> MakeCall(TokenValue* function, ExprTree* argument);
    static std::unique_ptr<ExprTree> MakeList(ExprTree* firstArgument);
    // Links the argument behind the last one of the list; the list's depth grows with it.
    void Append(ExprTree* argument);

    // ---- Evaluation ----

    // The value of the node, owned by the caller; null only for a conditional whose condition
    // gave null, an argument list whose last argument gave null, and a node of unknown kind.
    // May run script functions, which may parse further sections with the driver.
    std::unique_ptr<TokenValue> Evaluate(CGFControl& driver);

    // The value of a text: a text beginning with "#" is a reference to a control, resolved by
    // the driver's reference resolver (without one, the empty text and the message "<text> does
    // not have a valid control name. Empty string is its result."); any other text gets its
    // $system variables$ and then its %language keys% replaced. The result is pooled.
    static const CStdStr* ResolveStringExpr(CGFControl& driver, const CStdStr* text);

    int kind = 0;
    TokenValue* symbol = nullptr;
    int outputArg = 0;
    int number = 0;
    const CStdStr* text = nullptr;
    int op = 0;
    ExprTree* first = nullptr;
    ExprTree* second = nullptr;
    ExprTree* third = nullptr;
    ExprTree* next = nullptr;
    int depth = 1;

  private:
    std::unique_ptr<TokenValue> evaluateOperator(CGFControl& driver);
    std::unique_ptr<TokenValue> evaluateConditional(CGFControl& driver);
    std::unique_ptr<TokenValue> evaluateList(CGFControl& driver);
    std::unique_ptr<TokenValue> evaluateCall(CGFControl& driver);
    std::unique_ptr<TokenValue> evaluateControlReference(CGFControl& driver);
    // Evaluates the arguments of a call in order into values, and the entries of the `ref`
    // arguments into outputs.
    void evaluateArguments(CGFControl& driver, std::vector<std::unique_ptr<TokenValue>>& values,
                           std::vector<TokenValue*>& outputs);
};
