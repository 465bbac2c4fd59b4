// What the CGF fuzz targets share: the input bytes as the lines of a section, cut at the line
// feeds (every other byte, carriage returns included, stays in its line).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/CStdStr.h"

namespace fuzz {

inline std::vector<CStdStr> SectionLines(const uint8_t* data, size_t size) {
    std::vector<CStdStr> lines(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += static_cast<char>(data[i]);
        }
    }
    return lines;
}

}  // namespace fuzz
