// Windows path to host path, with the lookup ignoring case (internal to the layer).
//
// The rules are those of Machine.h. Resolve also tells what the file functions need to answer
// like Windows: whether the path exists, and when it does not, whether its folder does (error 2
// against error 3).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct ResolvedPath {
    // The host path; empty when the path cannot be mapped (see `error`).
    std::string host;
    // 0 when the folder of the last name exists (the name itself may not); otherwise the Windows
    // code of the failure: 3 when the drive or a folder on the way is missing or is a file, 123
    // for a name with characters that Windows does not allow (<>:"|?* or controls), 53 for an
    // absent computer, 67 for a share that is not a drive's admin share, 161 for "\\server".
    uint32_t error = 0;
    // The whole path exists; fileStat is its stat (when Resolve was asked for it).
    bool exists = false;
    struct stat fileStat {};
    // When the last name does not exist (error 0): the stat of the folder that would hold it, as
    // taken during the resolution, and true in hasFolderStat.
    bool hasFolderStat = false;
    struct stat folderStat {};
    // The path names the root of a drive, of a share or of the host.
    bool isRoot = false;
    // The last name as given (after "." and ".." and trailing dots were dealt with); empty for a
    // root. A new file gets this name.
    std::string name;
};

class PathResolver {
  public:
    // Resolves the Windows path. With needStat false, `exists` may stay false for an existing
    // path whose last name was matched through the name cache (HostPath needs only the string).
    static ResolvedPath Resolve(std::string_view windowsPath, bool needStat = true);
    // The same answer as Resolve (with its stat) for a path that is usually missing, such as a
    // file about to be created: its folder is looked at first and the name found through the
    // folder's name map, so that a missing name costs no failed look-up of the whole path.
    static ResolvedPath ResolveTarget(std::string_view windowsPath);
    // The Windows path of a host path (WindowsPath of Machine.h).
    static std::string ToWindows(std::string_view hostPath);
    // The host folder that holds a host path ("/" for "/x", "." for a path without "/"), as a view
    // into it; used to invalidate the name cache.
    static std::string_view ParentOf(std::string_view hostPath);
    // The last name of a host path (all of it when it holds no "/"), as a view into it.
    static std::string_view NameOf(std::string_view hostPath);

  private:
    static ResolvedPath Resolve(std::string_view windowsPath, bool needStat, bool targetFirst);
};

}  // namespace platform
