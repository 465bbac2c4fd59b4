/*
 * Builds the nodes of a statement tree and runs them by recursive descent. The builders link parts
 * that exist already and derive each node's depth from theirs, so a tree grows from the leaves up.
 * Execute() evaluates a node's expression and acts on the value, running the parts of an if or a
 * while through runPart(). A return travels upward as the returned flag, which each enclosing node
 * checks after running a part.
 */
#include "cgf/StmtTree.h"

#include <algorithm>

#include "cgf/CGFControl.h"
#include "cgf/NodeChain.h"

namespace {

using cgfnode::DepthOf;

bool IsTrue(const TokenValue& value) {
    return value.GetKind() == kTokenNumVar && value.GetNumber() != 0;
}

}  // namespace

// ---- Builders ----

std::unique_ptr<StmtTree> StmtTree::MakeReturn() {
    return std::make_unique<StmtTree>(kTokenReturn);
}

std::unique_ptr<StmtTree> StmtTree::MakeIf(ExprTree* condition, StmtTree* thenPart,
                                           StmtTree* elsePart) {
    auto node = std::make_unique<StmtTree>(kStmtIf);
    node->expression = condition;
    node->first = thenPart;
    node->second = elsePart;
    // An absent else-part counts as 0: a condition of depth 3 with a then-part of depth 2 and no
    // else gives 4.
    node->depth = 1 + std::max({DepthOf(condition), DepthOf(thenPart), DepthOf(elsePart)});
    return node;
}

std::unique_ptr<StmtTree> StmtTree::MakeWhile(ExprTree* condition, StmtTree* body) {
    auto node = std::make_unique<StmtTree>(kStmtWhile);
    node->expression = condition;
    node->first = body;
    node->depth = 1 + std::max(DepthOf(condition), DepthOf(body));
    return node;
}

std::unique_ptr<StmtTree> StmtTree::MakeAssign(TokenValue* target, ExprTree* value) {
    auto node = std::make_unique<StmtTree>(kStmtAssign);
    node->target = target;
    node->expression = value;
    node->depth = 1 + DepthOf(value);
    return node;
}

std::unique_ptr<StmtTree> StmtTree::MakeExpression(ExprTree* expression) {
    auto node = std::make_unique<StmtTree>(kStmtExpression);
    node->expression = expression;
    node->depth = 1 + DepthOf(expression);
    return node;
}

std::unique_ptr<StmtTree> StmtTree::MakeList(StmtTree* firstStatement) {
    auto node = std::make_unique<StmtTree>(kStmtList);
    node->first = firstStatement;
    node->depth = 1 + DepthOf(firstStatement);
    return node;
}

void StmtTree::Append(StmtTree* statement) {
    // The qualified name is needed, as a plain Append would find this member and not the template.
    cgfnode::Append(*this, statement);
}

// ---- Execution ----

bool StmtTree::runPart(CGFControl& driver, StmtTree* part) {
    if (part == nullptr) {
        return false;
    }
    part->Execute(driver);
    if (part->returned) {
        returned = true;
        // The link is cut for good, so statements behind this node are out of reach in a later run
        // of the same tree.
        next = nullptr;
    }
    return part->returned;
}

int StmtTree::Execute(CGFControl& driver) {
    switch (kind) {
        case kTokenReturn:
            returned = true;
            next = nullptr;
            break;
        case kStmtIf: {
            std::unique_ptr<TokenValue> condition = expression->Evaluate(driver);
            // When the condition gives no value object, neither part runs, not even the else-part.
            if (condition) {
                runPart(driver, IsTrue(*condition) ? first : second);
            }
            break;
        }
        case kStmtWhile: {
            std::unique_ptr<TokenValue> condition = expression->Evaluate(driver);
            // The turn is taken last, so a condition that is false uses none: a loop that counts i
            // from 0 while i < 3 takes three turns.
            while (condition && IsTrue(*condition) && driver.TakeLoopTurn()) {
                if (runPart(driver, first)) {
                    break;
                }
                condition = expression->Evaluate(driver);
            }
            break;
        }
        case kStmtAssign: {
            std::unique_ptr<TokenValue> value = expression->Evaluate(driver);
            // Without a value object the target keeps its old content, whereas a value of neither
            // number nor text kind clears it below.
            if (!value) {
                break;
            }
            if (value->GetKind() == kTokenNumVar) {
                target->SetNumber(value->GetNumber());
            } else if (value->GetKind() == kTokenStrVar) {
                target->SetString(value->GetString());
            } else {
                target->SetNoValue();
            }
            break;
        }
        case kStmtExpression:
            expression->Evaluate(driver);
            break;
        case kStmtList:
            for (StmtTree* statement = first; statement != nullptr; statement = statement->next) {
                statement->Execute(driver);
                if (statement->returned) {
                    returned = true;
                    statement->next = nullptr;
                    break;
                }
                // Asked after each statement, so the one in which the driver refused a run still
                // finishes and those behind it do not start. The returned flag stays unset here,
                // and enclosing lists ask the driver themselves.
                if (driver.IsEndingSections()) {
                    break;
                }
            }
            break;
        default:
            break;
    }
    return 0;
}
