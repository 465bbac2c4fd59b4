#include "platform/Shell.h"

#include <string>
#include <vector>

#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"

namespace platform {

namespace {

// Deletes the path and, for a folder, what it holds; the first error, or 0.
uint32_t DeleteTree(const std::string& path) {
    const uint32_t attributes = GetFileAttributes(path);
    if (attributes == kInvalidFileAttributes) {
        return GetLastError();
    }
    if ((attributes & kFileAttributeDirectory) == 0) {
        return DeleteFile(path) ? 0 : GetLastError();
    }
    uint32_t first = 0;
    FindData data;
    std::vector<std::string> entries;
    const FindHandle find = FindFirstFile(path + "\\*", &data);
    if (find != kInvalidFindHandle) {
        do {
            if (data.name != "." && data.name != "..") {
                entries.push_back(path + "\\" + data.name);
            }
        } while (FindNextFile(find, &data));
        FindClose(find);
    }
    for (const std::string& entry : entries) {
        const uint32_t code = DeleteTree(entry);
        if (first == 0) {
            first = code;
        }
    }
    if (!RemoveDirectory(path) && first == 0) {
        first = GetLastError();
    }
    return first;
}

}  // namespace

int ShFileOperation(uint32_t operation, std::string_view path, uint32_t /*flags*/) {
    if (operation != kFoDelete || path.empty()) {
        return static_cast<int>(kErrorInvalidParameter);
    }
    std::string full = GetFullPathName(path);
    while (full.size() > 3 && full.back() == '\\') {
        full.pop_back();
    }
    return static_cast<int>(DeleteTree(full));
}

void ShChangeNotify(uint32_t /*event*/, uint32_t /*flags*/, std::string_view /*path*/) {}

}  // namespace platform
