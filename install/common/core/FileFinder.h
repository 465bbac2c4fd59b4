// FileFinder: a cursor over the directory entries that match a wildcard path.
//
// Made on the stack and walked to the end:
//
//   for (FileFinder finder(pattern); finder.HasEntry(); finder.Next()) { ... }
//
// Wildcards (* and ?) match ignoring case. A pattern whose folder exists reports "." and ".."
// first (not at a drive root); a pattern without wildcards yields at most the entry of that name.
// The accessors of the current entry are valid only while HasEntry() is true. Nothing is logged.
#pragma once

#include <cstdint>

#include "core/CStdStr.h"
#include "core/PathObject.h"
#include "platform/FileSystem.h"

class FileFinder {
  public:
    // Starts the search on the pattern's full path and stands on the first match, if any. The
    // folder of that full path (the pattern's directory part, written as the caller wrote it)
    // becomes the folder of the paths that GetPath gives.
    explicit FileFinder(const PathObject& pattern);
    // Closes the search when one is open.
    ~FileFinder();
    FileFinder(const FileFinder&) = delete;
    FileFinder& operator=(const FileFinder&) = delete;

    // True while the cursor stands on an entry.
    bool HasEntry() const { return hasEntry_; }
    // Moves to the next match and returns whether there was one. Without a current entry it
    // returns false and changes nothing.
    bool Next();

    // The current entry's name alone, without folder.
    CStdStr GetName() const { return CStdStr(data_.name); }
    // The searched folder with the current entry's name: the entry's own path.
    PathObject GetPath() const;
    // True when the current entry's name is "." or "..".
    bool IsDots() const;
    // The current entry's attribute bits (platform::kFileAttributeDirectory marks a folder).
    uint32_t GetAttributes() const { return data_.attributes; }
    // The whole find record of the current entry (size and the rest).
    const platform::FindData& GetFindData() const { return data_; }

  private:
    platform::FindHandle handle_ = platform::kInvalidFindHandle;
    platform::FindData data_{};
    CStdStr dir_;
    bool hasEntry_ = false;
};
