// RegistryValue: one typed registry value as Registry reads and writes it.
//
// Type codes: 0 none or unsupported; 1 DWORD (number); 2 string and 3 expandable string (text,
// kept unexpanded); 4 binary, written only, its bytes given as hexadecimal digits in text;
// 5 multi-string, read only, its items in stored order in list, empty items left out.
#pragma once

#include <cstdint>
#include <vector>

#include "core/CStdStr.h"

class RegistryValue {
  public:
    static constexpr int kNone = 0;
    static constexpr int kDword = 1;
    static constexpr int kString = 2;
    static constexpr int kExpandString = 3;
    static constexpr int kBinary = 4;
    static constexpr int kMultiString = 5;

    int type = kNone;
    uint32_t number = 0;
    CStdStr text;
    std::vector<CStdStr> list;
};
