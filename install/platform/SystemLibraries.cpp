/*
 * Builds one table of names and function addresses for each of the two libraries. The library
 * classes and the test switches are given the same table, which is how a switch reaches the
 * lookups. Addresses are stored without their type, so a caller must cast each one back to the
 * matching function type of the header.
 */
#include "platform/SystemLibraries.h"

namespace platform {

namespace {

template <class Fn>
ProcAddress Address(Fn function) {
    return reinterpret_cast<ProcAddress>(function);
}

FunctionTable& KernelTable() {
    // Built on first use and kept for the life of the process; C++ makes this first construction
    // thread-safe.
    static FunctionTable table({
        {"CreateToolhelp32Snapshot", Address(&CreateToolhelp32Snapshot)},
        {"Process32First", Address(&Process32First)},
        {"Process32Next", Address(&Process32Next)},
        {"GetFileMUIPath", Address(&GetFileMUIPath)},
    });
    return table;
}

FunctionTable& User32Table() {
    static FunctionTable table({
        {"EnumWindows", Address(&EnumWindows)},
        {"GetWindowThreadProcessId", Address(&GetWindowThreadProcessId)},
        {"GetWindowInfo", Address(&GetWindowInfo)},
        {"GetWindowTextA", Address(&GetWindowTextA)},
    });
    return table;
}

}  // namespace

KernelLibrary::KernelLibrary() : TableLibrary(KernelTable()) {}

User32Library::User32Library() : TableLibrary(User32Table()) {}

void SetKernelLibraryMissing(bool missing) {
    KernelTable().SetLibraryMissing(missing);
}

void SetMissingKernelFunction(std::string_view name, bool missing) {
    KernelTable().SetFunctionMissing(name, missing);
}

void SetUser32LibraryMissing(bool missing) {
    User32Table().SetLibraryMissing(missing);
}

void SetMissingUser32Function(std::string_view name, bool missing) {
    User32Table().SetFunctionMissing(name, missing);
}

void ResetSystemLibraryFaults() {
    KernelTable().ResetFaults();
    User32Table().ResetFaults();
}

}  // namespace platform
