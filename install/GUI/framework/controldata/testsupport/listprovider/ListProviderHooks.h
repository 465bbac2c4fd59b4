// The test list-provider library's side of its link to a test (ListProvider.h): the hooks that
// answer the library's calls and the names of its exports.
#pragma once

#include <vector>

#include "core/CStdStr.h"

namespace listprovider {

// Gets the path that SetupDebugLog was called with.
using DebugLogHook = void (*)(void* context, const char* path);
// Answers a call of the list function.
using ListHook = std::vector<CStdStr>* (*)(void* context, std::vector<CStdStr>* parameters);
// The library's "ListProviderSetHooks": installs the hooks (null: none) and their context.
using SetHooksFunction = void (*)(DebugLogHook debugLog, ListHook list, void* context);

inline constexpr char kSetHooks[] = "ListProviderSetHooks";
// The name of the library's list function.
inline constexpr char kListFunction[] = "ListEntries";

}  // namespace listprovider
