// What the expression and statement nodes share: their depth and their chains (the arguments of
// an argument list, the statements of a statement list), linked by `next` from `first`.
#pragma once

#include <algorithm>

namespace cgfnode {

// The depth of a node that may be absent (0 then).
template <typename Node>
int DepthOf(const Node* node) {
    return node == nullptr ? 0 : node->depth;
}

// Links the node behind the last one of the list's chain, walking it from its first node; the
// list's depth grows with the node.
template <typename Node>
void Append(Node& list, Node* node) {
    if (list.first == nullptr) {
        list.first = node;
    } else {
        Node* last = list.first;
        while (last->next != nullptr) {
            last = last->next;
        }
        last->next = node;
    }
    list.depth = std::max(list.depth, 1 + DepthOf(node));
}

}  // namespace cgfnode
