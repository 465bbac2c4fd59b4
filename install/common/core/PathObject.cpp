#include "core/PathObject.h"

#include <algorithm>
#include <locale>
#include <string_view>

#include "core/IniSyntax.h"

namespace {

// Slashes become backslashes, then one trailing backslash is removed.
void NormalizeDir(CStdStr& dir) {
    for (size_t at = dir.find('/'); at != CStdStr::npos; at = dir.find('/', at + 1)) {
        dir[at] = '\\';
    }
    if (!dir.empty() && dir.back() == '\\') {
        dir.pop_back();
    }
}

// Splits a path as the C runtime's path splitter does: the drive (the first two characters when
// the second is a colon) and the folder up to and including the last slash or backslash go to
// driveFolder, the last component to name.
void SplitPath(std::string_view path, CStdStr& driveFolder, CStdStr& name) {
    const std::size_t driveLength = (path.size() >= 2 && path[1] == ':') ? 2 : 0;
    // The name runs back from the end to the last separator; a separator inside the drive part
    // does not count.
    std::size_t nameStart = path.size();
    while (nameStart > driveLength && path[nameStart - 1] != '\\' && path[nameStart - 1] != '/') {
        --nameStart;
    }
    driveFolder.assign(path.substr(0, nameStart));
    name.assign(path.substr(nameStart));
}

// The text without white space at either end, as CStdStr::TrimLeft and TrimRight strip it; the
// locale is asked only when an end is not visible ASCII, which no locale calls space.
std::string_view Trimmed(std::string_view text) {
    const auto visible = [](char c) { return c > 0x20 && c < 0x7F; };
    if (text.empty() || (visible(text.front()) && visible(text.back()))) {
        return text;
    }
    const std::locale locale;
    return inisyntax::Trim(text, std::use_facet<inisyntax::CType>(locale));
}

int Sign(int value) {
    return (value > 0) - (value < 0);
}

}  // namespace

PathObject::PathObject(const CStdStr& fullPath) {
    SetFullPath(fullPath);
}

bool PathObject::SetDir(const CStdStr& dir) {
    dir_ = dir;
    NormalizeDir(dir_);
    return true;
}

void PathObject::AppendDir(CStdStr dir) {
    if (dir.empty()) {
        return;
    }
    std::replace(dir.begin(), dir.end(), '/', '\\');
    if (dir.front() != '\\') {
        dir.insert(dir.begin(), '\\');
    }
    dir_ += dir;
    NormalizeDir(dir_);
}

bool PathObject::SetName(const CStdStr& name) {
    name_ = name;
    return true;
}

bool PathObject::SetFullPath(const CStdStr& fullPath) {
    const std::string_view path = Trimmed(fullPath);
    if (path.empty()) {
        return false;
    }
    // NOTE: the text cannot lie in dir_ or name_ (their getters return copies), so the parts
    // are written in place.
    SplitPath(path, dir_, name_);
    NormalizeDir(dir_);
    return true;
}

CStdStr PathObject::GetFullPath() const {
    if (name_.empty()) {
        return dir_;
    }
    CStdStr full;
    full.reserve(dir_.size() + 1 + name_.size());
    full.append(dir_).append(1, '\\').append(name_);
    return full;
}

bool PathObject::SplitRoot(CStdStr& root, CStdStr& rest) const {
    const CStdStr full = GetFullPath();
    size_t rootLength = 0;
    const bool letter = full.size() >= 2 &&
                        ((full[0] >= 'A' && full[0] <= 'Z') || (full[0] >= 'a' && full[0] <= 'z'));
    if (letter && full[1] == ':') {
        rootLength = 2;
    } else if (full.size() > 2 && full[0] == '\\' && full[1] == '\\' && full[2] != '\\') {
        const size_t shareStart = full.find('\\', 2);
        if (shareStart != CStdStr::npos && shareStart + 1 < full.size() &&
            full[shareStart + 1] != '\\') {
            rootLength = std::min(full.find('\\', shareStart + 1), full.size());
        }
    }
    root = full.substr(0, rootLength);
    rest = full.substr(rootLength);
    return rootLength > 0;
}

int PathObject::Compare(const PathObject& other) const {
    const int byDir = CompareIgnoreCase(dir_.c_str(), other.dir_.c_str());
    if (byDir != 0) {
        return Sign(byDir);
    }
    return Sign(CompareIgnoreCase(name_.c_str(), other.name_.c_str()));
}

PathObject PathObject::FolderOf(const CStdStr& path) {
    CStdStr driveFolder;
    CStdStr name;
    SplitPath(path, driveFolder, name);
    return PathObject(driveFolder);
}
