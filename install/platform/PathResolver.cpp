/*
 * Maps a Windows path to a path on the host, matching names without regard to case, and maps host
 * paths back. Resolving first picks a base folder (a local drive, a remote computer's drive share
 * or the host's root), then splits the rest into cleaned names and joins them. It tries the joined
 * path exactly as given, and only when that fails walks down from the deepest existing folder,
 * asking the name cache for the real spelling of the names. The reverse direction works on the
 * text alone and does not look at the disk, except to learn the current folder for a relative
 * path.
 */
#include "platform/PathResolver.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <vector>

#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/NameCache.h"
#include "platform/Network.h"

namespace platform {

namespace {

bool IsLetter(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

char ToUpper(char ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (ToUpper(text[i]) != ToUpper(prefix[i])) {
            return false;
        }
    }
    return true;
}

// The slash is added only when missing, so a base of "/" gives "/tmp" and not "//tmp".
void Append(std::string& dir, std::string_view name) {
    if (dir.empty() || dir.back() != '/') {
        dir.push_back('/');
    }
    dir.append(name);
}

bool HasInvalidCharacter(std::string_view name) {
    for (const char ch : name) {
        switch (ch) {
            case '<':
            case '>':
            case ':':
            case '"':
            case '|':
            case '?':
            case '*':
                return true;
            default:
                // Without the cast, bytes from 0x80 up would be negative where char is signed, and
                // non-ASCII names would be refused as control characters.
                if (static_cast<unsigned char>(ch) < 0x20) {
                    return true;
                }
        }
    }
    return false;
}

// stat of the first `length` bytes of `path` (a folder on the way), copied to the stack when
// they fit.
int StatPrefix(std::string_view path, std::size_t length, struct stat* out) {
    char buffer[1024];
    // Strictly less, because the terminator needs a byte: a prefix of up to 1023 bytes fits, a
    // longer one goes through a string.
    if (length < sizeof buffer) {
        std::memcpy(buffer, path.data(), length);
        buffer[length] = '\0';
        return ::stat(buffer, out);
    }
    return ::stat(std::string(path.substr(0, length)).c_str(), out);
}

std::string CurrentFolder() {
    std::error_code error;
    std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string("/") : current.string();
}

// Adds the names of `text` (separated by `separator`) to `names`, as views into `text`: "." and
// empty names are skipped, ".." drops the last name (never more than there are). With
// windowsNames, trailing dots and spaces of a name are dropped. Sets *invalid for a name that
// Windows does not allow.
void AddNames(std::string_view text, char separator, bool windowsNames,
              std::vector<std::string_view>* names, bool* invalid) {
    while (!text.empty()) {
        const std::size_t end = text.find(separator);
        std::string_view name = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (name.empty() || name == ".") {
            continue;
        }
        // This is tested before the trimming of dots below, which would otherwise turn ".." into
        // an empty name and lose the step up.
        if (name == "..") {
            if (!names->empty()) {
                names->pop_back();
            }
            continue;
        }
        if (windowsNames) {
            // "dir. ." becomes "dir", while a name of dots and spaces only, such as "...", becomes
            // empty and is skipped.
            while (!name.empty() && (name.back() == '.' || name.back() == ' ')) {
                name.remove_suffix(1);
            }
            if (name.empty()) {
                continue;
            }
        }
        // The name is kept and the loop goes on, so that the caller can still return the complete
        // host path together with the error.
        if (HasInvalidCharacter(name)) {
            *invalid = true;
        }
        names->push_back(name);
    }
}

}  // namespace

ResolvedPath PathResolver::Resolve(std::string_view windowsPath, bool needStat) {
    return Resolve(windowsPath, needStat, false);
}

ResolvedPath PathResolver::ResolveTarget(std::string_view windowsPath) {
    return Resolve(windowsPath, true, true);
}

// Does the work for both public entry points. The steps run from cheap to costly: the text is
// parsed, then either the folder is looked at first (targetFirst) or the whole path is, and the
// name cache is walked last. Failures found while choosing the base return with an empty host;
// later ones still fill it in.
ResolvedPath PathResolver::Resolve(std::string_view windowsPath, bool needStat, bool targetFirst) {
    ResolvedPath result;
    // The path with backslashes only; copied only when it holds a slash or gets a new prefix.
    std::string copy;
    std::string_view path = windowsPath;
    if (path.find('/') != std::string_view::npos) {
        copy.assign(path);
        std::replace(copy.begin(), copy.end(), '/', '\\');
        path = copy;
    }
    if (path.empty()) {
        result.error = kErrorPathNotFound;
        return result;
    }
    if (StartsWithIgnoringCase(path, "\\\\?\\UNC\\")) {
        std::string unc("\\\\");
        // Skips the 8 characters of the prefix, so \\?\UNC\PC1\C$\x becomes \\PC1\C$\x. The new
        // text is built apart from `copy` because `path` may be a view into it.
        unc.append(path.substr(8));
        copy = std::move(unc);
        path = copy;
    } else if (path.starts_with("\\\\?\\") || path.starts_with("\\\\.\\")) {
        // Leaves an ordinary path: \\?\C:\x goes on as C:\x. Nothing may be left at all, which is
        // why the last branch below tests for an empty path again.
        path.remove_prefix(4);
    }

    // The host path: the base folder, then the names.
    std::string full;
    std::string_view rest;
    bool windowsNames = true;
    // The names point into `path` or `currentFolder`, which live to the end of the call.
    std::string currentFolder;
    std::vector<std::string_view> names;
    names.reserve(16);
    bool invalid = false;
    if (path.starts_with("\\\\")) {
        const std::string_view unc = path.substr(2);
        const std::size_t serverEnd = unc.find('\\');
        const std::string_view server = unc.substr(0, serverEnd);
        // A share must follow the computer's name, so \\PC1 alone is refused here, before the
        // computer is looked up.
        if (server.empty() || serverEnd == std::string_view::npos) {
            result.error = kErrorBadPathname;
            return result;
        }
        const std::string_view afterServer = unc.substr(serverEnd + 1);
        const std::size_t shareEnd = afterServer.find('\\');
        const std::string_view share = afterServer.substr(0, shareEnd);
        if (share.empty()) {
            result.error = kErrorBadPathname;
            return result;
        }
        // The order of the checks decides the error reported: an absent computer comes before an
        // unknown share, and both come before denied access.
        Machine* machine = Machine::Remote(server);
        if (machine == nullptr) {
            result.error = kErrorBadNetPath;
            return result;
        }
        // Only a drive letter with a dollar sign, such as C$, can be mapped to a folder.
        if (share.size() != 2 || !IsLetter(share[0]) || share[1] != '$') {
            result.error = kErrorBadNetName;
            return result;
        }
        if (!RemoteAccessAllowed(*machine)) {
            result.error = kErrorAccessDenied;
            return result;
        }
        rest =
            shareEnd == std::string_view::npos ? std::string_view() : afterServer.substr(shareEnd);
        full.reserve(machine->Root().native().size() + 9 + rest.size());
        machine->AppendDriveFolder(full, share[0]);
    } else if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':') {
        const Machine& local = Machine::Local();
        rest = path.substr(2);
        full.reserve(local.Root().native().size() + 9 + rest.size());
        local.AppendDriveFolder(full, path[0]);
    } else {
        // This branch takes host paths written with either slash. Their names keep trailing dots
        // and spaces, which are meaningful on the host.
        windowsNames = false;
        if (path.empty() || path[0] != '\\') {
            currentFolder = CurrentFolder();
            AddNames(currentFolder, '/', false, &names, &invalid);
            // The current folder may have characters that Windows forbids; only the names the
            // caller passed are held to that rule.
            invalid = false;
        }
        rest = path;
        full.reserve(currentFolder.size() + rest.size() + 2);
        full.push_back('/');
    }
    AddNames(rest, '\\', windowsNames, &names, &invalid);
    // Tested after ".." was applied, so "C:\a\.." counts as the root of the drive.
    result.isRoot = names.empty();
    if (!names.empty()) {
        result.name = std::string(names.back());
    }

    // Lengths of the prefixes: prefix k (the folder holding name k) is full.substr(0, ends[k]).
    std::size_t endsHere[32];
    std::vector<std::size_t> endsMore;
    std::size_t* ends = endsHere;
    // Paths of up to 32 names need no heap memory for the lengths.
    if (names.size() > std::size(endsHere)) {
        endsMore.resize(names.size());
        ends = endsMore.data();
    }
    // With the base "/r/drive_c" and the names "Windows" and "a.txt", ends becomes 10 and 18: the
    // lengths of "/r/drive_c" and "/r/drive_c/Windows".
    for (std::size_t i = 0; i < names.size(); ++i) {
        ends[i] = full.size();
        Append(full, names[i]);
    }
    // Completes a host path with the names that were not matched, in the case the caller gave
    // them.
    const auto appendFrom = [&](std::string& host, std::size_t first) {
        for (std::size_t i = first; i < names.size(); ++i) {
            Append(host, names[i]);
        }
    };
    if (invalid) {
        result.host = std::move(full);
        result.error = kErrorInvalidName;
        return result;
    }

    // A target: its folder, then the name in the folder's name map. A folder that is not there
    // with the case given is left to the general walk, which tells the error.
    if (targetFirst && !names.empty()) {
        const std::size_t folderEnd = ends[names.size() - 1];
        struct stat folderStat {};
        if (StatPrefix(full, folderEnd, &folderStat) == 0 && S_ISDIR(folderStat.st_mode)) {
            std::string actual;
            const bool known = NameCache::Instance().Find(
                std::string_view(full).substr(0, folderEnd), folderStat, names.back(), &actual);
            // `full` holds the name as given; the name found differs from it at most in case.
            if (known && actual != names.back()) {
                full.resize(folderEnd);
                Append(full, actual);
            }
            struct stat targetStat {};
            // A name that the map knows but that cannot be looked up is answered as missing: error
            // stays 0 and the folder's stat is handed over.
            if (known && ::stat(full.c_str(), &targetStat) == 0) {
                result.exists = true;
                result.fileStat = targetStat;
            } else {
                result.hasFolderStat = true;
                result.folderStat = folderStat;
            }
            result.host = std::move(full);
            return result;
        }
    }

    // An exact match of the whole path.
    struct stat fileStat {};
    // The cheapest answer when the case is right: one look-up, with no use of the name cache.
    if (::stat(full.c_str(), &fileStat) == 0) {
        result.host = std::move(full);
        result.exists = true;
        result.fileStat = fileStat;
        return result;
    }
    // With no names the path is the base itself, so there is no parent to search and the drive's
    // folder is missing.
    if (names.empty()) {
        result.host = std::move(full);
        result.error = kErrorPathNotFound;
        return result;
    }

    // The deepest folder on the way that exists with the case given.
    std::size_t first = names.size() - 1;
    struct stat dirStat {};
    for (;;) {
        if (StatPrefix(full, ends[first], &dirStat) == 0) {
            break;
        }
        if (first == 0) {
            result.host = std::move(full);
            result.error = kErrorPathNotFound;
            return result;
        }
        --first;
    }
    // A file stands where a folder is needed, so the names below it cannot exist.
    if (!S_ISDIR(dirStat.st_mode)) {
        result.host = std::move(full);
        result.error = kErrorPathNotFound;
        return result;
    }

    // From there on, each name through the folder's name map.
    std::string& current = full;
    current.resize(ends[first]);
    // At the start of each pass `current` is an existing folder and dirStat its stat; the look-up
    // and the error answers below rely on the two belonging together.
    for (std::size_t i = first; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        std::string actual;
        if (!NameCache::Instance().Find(current, dirStat, names[i], &actual)) {
            appendFrom(current, i);
            result.host = std::move(current);
            // If only the last name is missing, its folder was found, which is no error and lets
            // the caller create it. A name missing earlier means that the folder path is broken.
            result.error = last ? kErrorSuccess : kErrorPathNotFound;
            result.hasFolderStat = last;
            result.folderStat = dirStat;
            return result;
        }
        Append(current, actual);
        if (last && !needStat) {
            break;
        }
        // The entry can fail to open up even though the map lists it, and a file in the middle of
        // the path cannot be entered. The matched name is already in `current`, so the rest is
        // added from the next one.
        if (::stat(current.c_str(), &fileStat) != 0 || (!last && !S_ISDIR(fileStat.st_mode))) {
            appendFrom(current, i + 1);
            result.host = std::move(current);
            result.error = last ? kErrorSuccess : kErrorPathNotFound;
            result.hasFolderStat = last;
            result.folderStat = dirStat;
            return result;
        }
        if (last) {
            result.exists = true;
            result.fileStat = fileStat;
        } else {
            dirStat = fileStat;
        }
    }
    result.host = std::move(current);
    return result;
}

// The result can be passed to Resolve again: a path in a drive folder gets its letter, one in a
// remote computer's image its share, and other host paths only have their slashes turned.
std::string PathResolver::ToWindows(std::string_view hostPath) {
    std::string path(hostPath);
    if (path.empty()) {
        return std::string();
    }
    if (path[0] != '/') {
        path = CurrentFolder() + "/" + path;
    }
    // "." and ".." are removed by text only, without following links. A trailing slash survives
    // this and is cut off below.
    path = std::filesystem::path(path).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }

    // "drive_x" or "drive_x/..." at the start of `inside`: the drive letter and the rest.
    const auto driveOf = [](std::string_view inside, char* letter, std::string_view* rest) {
        // The letter must end the folder's name: "drive_c" and "drive_c/x" are accepted,
        // "drive_cd" is not. The character at 7 is read only when there is one.
        if (inside.size() < 7 || !inside.starts_with("drive_") || !IsLetter(inside[6]) ||
            (inside.size() > 7 && inside[7] != '/')) {
            return false;
        }
        *letter = ToUpper(inside[6]);
        *rest = inside.substr(7);
        return true;
    };
    const auto backslashes = [](std::string_view text) {
        std::string out(text);
        for (char& ch : out) {
            if (ch == '/') {
                ch = '\\';
            }
        }
        return out;
    };

    const std::string root = Machine::Local().Root().string();
    const std::string_view view(path);
    // The slash after the root is required, or with a root of "/r" the path "/r2/drive_c" would be
    // taken as lying inside it.
    if (view.size() > root.size() + 1 && view.starts_with(root) && view[root.size()] == '/') {
        const std::string_view inside = view.substr(root.size() + 1);
        char letter = 0;
        std::string_view rest;
        if (driveOf(inside, &letter, &rest)) {
            // `rest` is empty or starts with a slash, so "drive_c" gives "C:\" and
            // "drive_c/Windows" gives "C:\Windows".
            return std::string(1, letter) + ":" + (rest.empty() ? "\\" : backslashes(rest));
        }
        if (inside.starts_with("network/")) {
            const std::string_view computer = inside.substr(8);
            const std::size_t slash = computer.find('/');
            // "network/PC1/drive_c/x" becomes \\PC1\C$\x. A folder there that is not a drive falls
            // through to the plain form below.
            if (slash != std::string_view::npos && slash > 0 &&
                driveOf(computer.substr(slash + 1), &letter, &rest)) {
                return "\\\\" + std::string(computer.substr(0, slash)) + "\\" + letter + "$" +
                       backslashes(rest);
            }
        }
    }
    return backslashes(path);
}

std::string_view PathResolver::NameOf(std::string_view hostPath) {
    // A path that ends in a slash has an empty last name.
    const std::size_t slash = hostPath.find_last_of('/');
    return slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1);
}

std::string_view PathResolver::ParentOf(std::string_view hostPath) {
    const std::size_t slash = hostPath.find_last_of('/');
    if (slash == std::string_view::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return hostPath.substr(0, slash);
}

std::string HostPath(std::string_view windowsPath) {
    ResolvedPath resolved = PathResolver::Resolve(windowsPath, false);
    // A missing path or a forbidden name still has a host path worth returning. Other errors, such
    // as an absent computer or denied access, have none and give an empty string.
    if (resolved.error != kErrorSuccess && resolved.error != kErrorPathNotFound &&
        resolved.error != kErrorInvalidName) {
        return std::string();
    }
    return std::move(resolved.host);
}

std::string WindowsPath(std::string_view hostPath) {
    return PathResolver::ToWindows(hostPath);
}

}  // namespace platform
