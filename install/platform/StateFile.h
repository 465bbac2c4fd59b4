// The run-state files that the layer keeps in the machine folder (services, spooler, kernel
// objects, files in use), read and replaced whole.
//
// A state file is changed under the exclusive FolderLock of its owner: load it, change the copy in
// memory, save it, and only then report the change. A save writes a temporary file beside the
// file, flushes it to the disk, renames it over the file and flushes the folder, checking each
// step; when one fails the file keeps its earlier contents (a power loss leaves the old or the
// whole new file) and the save gives the code that Windows gives for a failed write of its own
// databases: 112 (ERROR_DISK_FULL) when the disk or the user's quota is full, 1359
// (ERROR_INTERNAL_ERROR) for any other failure.
//
// Failures injected for tests (InjectFileError of FileInUse.h, access kWrite) reach the saves as
// well: the pattern names the state file by its Windows path (WindowsPath of Machine.h, the host
// path with backslashes); an injected 112 gives 112, any other code 1359.
//
// All functions may be called from any thread; the caller's lock orders the writers of a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

class StateFile {
  public:
    // The whole file into *text: true, with an empty text when the file does not exist; false
    // (with *text empty) when it exists and cannot be read.
    static bool Load(const std::filesystem::path& file, std::string* text);
    // Replaces the file with `text`: 0, or 112 / 1359 with the file as it was.
    static uint32_t Save(const std::filesystem::path& file, std::string_view text);
    // Removes the file (a missing file is no failure): 0, or 112 / 1359 with the file as it was.
    static uint32_t Remove(const std::filesystem::path& file);

    // Commits a state kept in memory: when *changed, saves the text that `text()` gives and
    // clears *changed; after a failed save calls `reload()`, so that memory holds again what the
    // file still holds. 0, or the save's code.
    template <typename Text, typename Reload>
    static uint32_t Commit(const std::filesystem::path& file, bool* changed, Text text,
                           Reload reload) {
        if (!*changed) {
            return 0;
        }
        *changed = false;
        const uint32_t error = Save(file, text());
        if (error != 0) {
            reload();
        }
        return error;
    }

    // The code of a failed save for the host's errno: 112 for a full disk or quota, else 1359.
    static uint32_t ErrorFromHost(int hostError);
};

}  // namespace platform
