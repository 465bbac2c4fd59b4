/*
 * Keeps one process-wide table of functions under their export names; library objects look
 * functions up in it, and the registration and the test switches change it.
 */
#include "platform/Advapi.h"

#include "platform/FunctionTable.h"
#include "platform/Safer.h"

namespace platform {

namespace {

// Built on first use, so a registration from another static initialiser finds it ready. The casts
// drop the signatures, so a caller must cast an address back to the function's exact type before
// the call.
FunctionTable& Table() {
    static FunctionTable table({
        {"SetEntriesInAclA", reinterpret_cast<ProcAddress>(&SetEntriesInAcl)},
        {"SaferCreateLevel", reinterpret_cast<ProcAddress>(&SaferCreateLevel)},
        {"SaferComputeTokenFromLevel", reinterpret_cast<ProcAddress>(&SaferComputeTokenFromLevel)},
        {"SaferCloseLevel", reinterpret_cast<ProcAddress>(&SaferCloseLevel)},
    });
    return table;
}

}  // namespace

AdvapiLibrary::AdvapiLibrary() : TableLibrary(Table()) {}

void RegisterAdvapiFunction(std::string_view name, ProcAddress function) {
    Table().Register(name, function);
}

void SetAdvapiLibraryMissing(bool missing) {
    Table().SetLibraryMissing(missing);
}

void SetMissingAdvapiFunction(std::string_view name, bool missing) {
    Table().SetFunctionMissing(name, missing);
}

void ResetAdvapiFaults() {
    Table().ResetFaults();
}

}  // namespace platform
