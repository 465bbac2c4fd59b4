/*
 * Loads shared libraries by their Windows names through dlopen. LoadLibrary builds the Windows
 * paths to try, FindFile picks the first host file that exists for each, and Open loads it. A bare
 * name goes through four folders in order, and a .dll name found in none of them is left to the
 * dynamic loader's own search. Failures are reported as null or false with the thread's last error
 * set.
 */
#include "platform/Library.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/FileIo.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/SystemFolders.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

bool EndsWithDll(std::string_view name) {
    if (name.size() < 4) {
        return false;
    }
    std::string_view tail = name.substr(name.size() - 4);
    return tail[0] == '.' && (tail[1] == 'd' || tail[1] == 'D') &&
           (tail[2] == 'l' || tail[2] == 'L') && (tail[3] == 'l' || tail[3] == 'L');
}

// The host files that may stand for a Windows path, in the order they are tried.
std::vector<std::string> Candidates(const std::string& windowsPath) {
    // The exact name comes first, so an existing file of that name wins over the .so forms.
    std::vector<std::string> candidates{windowsPath};
    if (EndsWithDll(windowsPath)) {
        const size_t slash = windowsPath.find_last_of("\\/");
        // The folder keeps its separator: "C:\app\foo.dll" splits into "C:\app\" and "foo", which
        // adds "C:\app\foo.so" and "C:\app\libfoo.so".
        const std::string folder =
            slash == std::string::npos ? std::string() : windowsPath.substr(0, slash + 1);
        const std::string stem =
            windowsPath.substr(folder.size(), windowsPath.size() - folder.size() - 4);
        candidates.push_back(folder + stem + ".so");
        candidates.push_back(folder + "lib" + stem + ".so");
    }
    return candidates;
}

// The host path of the first regular file among the candidates of the Windows path; empty when
// there is none.
std::string FindFile(const std::string& windowsPath) {
    for (const std::string& candidate : Candidates(windowsPath)) {
        const std::string host = HostPath(candidate);
        // With an error code the check doesn't throw; a failure counts as no file, and the next
        // candidate is tried.
        std::error_code error;
        if (!host.empty() && fs::is_regular_file(host, error)) {
            return host;
        }
    }
    return {};
}

bool IsElf(const std::string& hostPath) {
    std::ifstream file(hostPath, std::ios::binary);
    char magic[4] = {};
    // A file shorter than four bytes fails the read and so isn't ELF.
    return file.read(magic, sizeof magic) && std::memcmp(magic,
                                                         "\x7f"
                                                         "ELF",
                                                         4) == 0;
}

ModuleHandle Open(const std::string& hostPath, bool fromFile) {
    // Without fromFile the name is one for the loader to search, not a path that could be opened
    // here. A real Windows DLL stops at this check.
    if (fromFile && !IsElf(hostPath)) {
        SetLastError(kErrorBadExeFormat);
        return nullptr;
    }
    // RTLD_NOW makes an unresolved function fail here rather than at its first call.
    ModuleHandle module = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        // Reading dlerror also clears it, so the text is fetched once. The loader gives no code,
        // only this message.
        const char* reason = dlerror();
        const bool badFormat = reason != nullptr && (std::strstr(reason, "ELF") != nullptr);
        SetLastError(badFormat ? kErrorBadExeFormat : kErrorModNotFound);
    }
    return module;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

ModuleHandle LoadLibrary(std::string_view name) {
    const std::string text(name);
    if (text.empty()) {
        SetLastError(kErrorModNotFound);
        return nullptr;
    }
    if (text.find_first_of("\\/:") != std::string::npos) {
        const std::string host = FindFile(text);
        if (host.empty()) {
            SetLastError(kErrorModNotFound);
            return nullptr;
        }
        return Open(host, true);
    }
    // The first folder with a match decides: if that file fails to load, later folders aren't
    // tried.
    for (const std::string& folder : {FolderOf(GetModuleFileName()), GetCurrentDirectory(),
                                      GetSystemDirectory(), GetWindowsDirectory()}) {
        if (folder.empty()) {
            continue;
        }
        const std::string host = FindFile(folder + "\\" + text);
        if (!host.empty()) {
            return Open(host, true);
        }
    }
    // "foo.dll" becomes "libfoo.so", without a slash, so dlopen searches its own directories.
    if (EndsWithDll(text)) {
        return Open("lib" + text.substr(0, text.size() - 4) + ".so", false);
    }
    SetLastError(kErrorModNotFound);
    return nullptr;
}

ProcAddress GetProcAddress(ModuleHandle module, std::string_view name) {
    if (module == nullptr) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    // The copy supplies the terminating null that a string_view may lack.
    void* address = dlsym(module, std::string(name).c_str());
    if (address == nullptr) {
        SetLastError(kErrorProcNotFound);
        return nullptr;
    }
    return reinterpret_cast<ProcAddress>(address);
}

bool FreeLibrary(ModuleHandle module) {
    // dlclose drops one reference; the library stays loaded while others remain.
    if (module == nullptr || dlclose(module) != 0) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    return true;
}

}  // namespace platform
