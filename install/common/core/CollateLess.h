// CollateLess: the key order of the maps keyed by names ignoring case.
//
// x comes before y when CollateIgnoreCase(x, y) is negative, so such a map iterates its keys in
// descending case-insensitive order. Transparent: a map<CStdStr, V, CollateLess> can be searched
// with a C string or string_view without building a key.
#pragma once

#include <string_view>

#include "core/CStdStr.h"

struct CollateLess {
    using is_transparent = void;

    bool operator()(std::string_view x, std::string_view y) const {
        return CollateIgnoreCase(x, y) < 0;
    }
};
