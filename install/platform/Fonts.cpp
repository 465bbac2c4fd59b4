/*
 * Keeps the session's fonts as a list of paths in one table per process, with each access under
 * its mutex. Adding appends a path once the file is known to exist, removing erases one matching
 * entry, and the list itself serves as the count of additions.
 */
#include "platform/Fonts.h"

#include <mutex>

#include "platform/AsciiText.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/Machine.h"

namespace platform {

namespace {

struct FontTable {
    std::mutex mutex;
    std::vector<std::string> files;
};

FontTable& Table() {
    static FontTable table;
    return table;
}

}  // namespace

std::string_view FontsKey() {
    // Read from the profile on each call, so a change of the machine's Windows family shows at
    // once.
    return Machine::Local().Profile().platformId == kPlatformWin32Windows ? kFontsKey9x
                                                                          : kFontsKeyNt;
}

int AddFontResource(std::string_view path) {
    if (path.empty()) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    const uint32_t attributes = GetFileAttributes(path);
    if (attributes == kInvalidFileAttributes || (attributes & kFileAttributeDirectory) != 0) {
        SetLastError(kErrorFileNotFound);
        return 0;
    }
    FontTable& table = Table();
    std::lock_guard lock(table.mutex);
    // No search for an earlier entry: a second addition must need a second removal.
    table.files.emplace_back(path);
    return 1;
}

bool RemoveFontResource(std::string_view path) {
    FontTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (auto it = table.files.begin(); it != table.files.end(); ++it) {
        if (EqualIgnoringCase(*it, path)) {
            // Erasing invalidates the iterator, so the loop ends here. With sans.ttf and SANS.TTF
            // listed, one removal takes the first and leaves the second.
            table.files.erase(it);
            return true;
        }
    }
    SetLastError(kErrorFileNotFound);
    return false;
}

std::vector<std::string> GetFontResources() {
    FontTable& table = Table();
    std::lock_guard lock(table.mutex);
    return table.files;
}

void ResetFontsForTests() {
    FontTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.files.clear();
}

}  // namespace platform
