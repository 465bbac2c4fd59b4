// SplitAt and JoinWith: a text taken apart at one separator character exactly as written, and put
// together again. Unlike Tokenizer, nothing is trimmed, no quotes or escapes are read, and an
// empty part (between two separators, or at either end) is kept, so that JoinWith(SplitAt(t, c),
// c) gives t back. Pure functions; any thread.
#pragma once

#include <vector>

#include "core/CStdStr.h"

// The parts of the text between the separators: one part more than there are separators.
std::vector<CStdStr> SplitAt(const CStdStr& text, char separator);

// The parts with the separator between each two.
CStdStr JoinWith(const std::vector<CStdStr>& parts, char separator);
