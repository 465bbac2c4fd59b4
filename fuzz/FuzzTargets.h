// The fuzz targets of the replay program: each target's LLVMFuzzerTestOneInput, compiled under a
// name of its own, with the target's name (the name of its corpus folder). The table is generated
// by the build from the *_fuzz.cpp files.
#pragma once

#include <cstddef>
#include <cstdint>

struct FuzzTarget {
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
};

extern const FuzzTarget kFuzzTargets[];
extern const size_t kFuzzTargetCount;
