#include "core/FileFinder.h"

FileFinder::FileFinder(const PathObject& pattern) {
    const CStdStr searched = pattern.GetFullPath();
    // NOTE: the entries live in the folder of the searched path, which is the pattern's directory
    // part only when the name part is a plain name: a folder given without a name part is found
    // in its parent, and a name part "Sub\*.txt" searches the sub-folder.
    dir_ = PathObject::FolderOf(searched).GetDir();
    handle_ = platform::FindFirstFile(searched, &data_);
    hasEntry_ = handle_ != platform::kInvalidFindHandle;
}

FileFinder::~FileFinder() {
    if (handle_ != platform::kInvalidFindHandle) {
        platform::FindClose(handle_);
    }
}

bool FileFinder::Next() {
    if (!hasEntry_) {
        return false;
    }
    hasEntry_ = platform::FindNextFile(handle_, &data_);
    return hasEntry_;
}

PathObject FileFinder::GetPath() const {
    PathObject path;
    path.SetDir(dir_);
    path.SetName(GetName());
    return path;
}

bool FileFinder::IsDots() const {
    return data_.name == "." || data_.name == "..";
}
