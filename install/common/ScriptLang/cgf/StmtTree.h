// StmtTree: a node of a CGF statement tree, as the parser builds it.
//
// Kinds: 267 return; 852 if (`expression` the condition, `first` the then-part, `second` the
// else-part or none); 853 while (`expression` the condition, `first` the body); 854 assignment
// (`target` the entry assigned to, `expression` the value); 855 expression statement (a call or
// a conditional in `expression`); 856 statement list (`first` the first statement; each
// statement links the next by `next`). A part that is a single statement is that statement.
//
// A `return` ends the whole section: `returned` passes up through every enclosing if, while and
// list, and the statement that returned loses its `next` link. A section run that the driver
// refuses for its nesting ends every running section the same way: lists stop after the
// statement running, loops at their next turn (CGFControl::IsEndingSections). Conditions are
// true only as numbers other than 0.
//
// A node belongs to the driver's node lists (CGFControl::AddStatement), never to its parent.
// `depth` is the height of the tree below and including the node, expressions included.
#pragma once

#include <memory>

#include "cgf/ExprTree.h"

class CGFControl;

inline constexpr int kStmtIf = 852;
inline constexpr int kStmtWhile = 853;
inline constexpr int kStmtAssign = 854;
inline constexpr int kStmtExpression = 855;
inline constexpr int kStmtList = 856;

class StmtTree {
  public:
    StmtTree() = default;
    explicit StmtTree(int kind) : kind(kind) {}
    virtual ~StmtTree() = default;
    StmtTree(const StmtTree&) = delete;
    StmtTree& operator=(const StmtTree&) = delete;

    // ---- Builders (the parser registers what they return) ----

    static std::unique_ptr<StmtTree> MakeReturn();
    // elsePart may be null.
    static std::unique_ptr<StmtTree> MakeIf(ExprTree* condition, StmtTree* thenPart,
                                            StmtTree* elsePart);
    static std::unique_ptr<StmtTree> MakeWhile(ExprTree* condition, StmtTree* body);
    static std::unique_ptr<StmtTree> MakeAssign(TokenValue* target, ExprTree* value);
    static std::unique_ptr<StmtTree> MakeExpression(ExprTree* expression);
    static std::unique_ptr<StmtTree> MakeList(StmtTree* firstStatement);
    // Links the statement behind the last one of the list; the list's depth grows with it.
    void Append(StmtTree* statement);

    // Runs the statement; 0.
    int Execute(CGFControl& driver);

    int kind = 0;
    StmtTree* first = nullptr;
    StmtTree* second = nullptr;
    ExprTree* expression = nullptr;
    TokenValue* target = nullptr;
    StmtTree* next = nullptr;
    bool returned = false;
    int depth = 1;

  private:
    // Runs a part of an if or a while; true when a return ran in it.
    bool runPart(CGFControl& driver, StmtTree* part);
};
