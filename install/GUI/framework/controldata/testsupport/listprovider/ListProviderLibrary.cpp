// The list-provider library of the list-data tests: "SetupDebugLog" and the list function
// "ListEntries" with C linkage, each handing its call to the hook that a test installed
// (ListProviderSetHooks). Without a hook SetupDebugLog does nothing and the list function gives
// null. Built twice: with SetupDebugLog, and without it (VANTREL_PROVIDER_WITHOUT_DEBUG_LOG).
//
// The library has no state but the hooks, and links nothing of the program: it only names the
// program's string and vector types, which cross between the two as a real provider's do.
#include <vector>

#include "ListProviderHooks.h"

#define PROVIDER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

listprovider::DebugLogHook debugLogHook = nullptr;
listprovider::ListHook listHook = nullptr;
void* hookContext = nullptr;

}  // namespace

PROVIDER_EXPORT void ListProviderSetHooks(listprovider::DebugLogHook debugLog,
                                          listprovider::ListHook list, void* context) {
    debugLogHook = debugLog;
    listHook = list;
    hookContext = context;
}

#ifndef VANTREL_PROVIDER_WITHOUT_DEBUG_LOG
PROVIDER_EXPORT void SetupDebugLog(const char* path) {
    if (debugLogHook != nullptr) {
        debugLogHook(hookContext, path);
    }
}
#endif

PROVIDER_EXPORT std::vector<CStdStr>* ListEntries(std::vector<CStdStr>* parameters) {
    return listHook != nullptr ? listHook(hookContext, parameters) : nullptr;
}
