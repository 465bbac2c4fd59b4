#include "platform/StandInPrograms.h"

#include <mspack.h>

#include <fstream>
#include <string_view>
#include <vector>

#include "platform/AsciiText.h"
#include "platform/CommandInterpreter.h"
#include "platform/FileIo.h"
#include "platform/Machine.h"
#include "platform/Process.h"
#include "platform/SystemFolders.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// Written by WriteStandIn and compared by IsStandInFile. After a change, markers already in an
// image are no longer recognised, and WriteStandIn does not replace them.
constexpr std::string_view kMagic = "VANTREL-STANDIN ";

// The stand-ins of the system folder, and the one of the Windows folder.
constexpr std::string_view kSystemStandIns[] = {"msiexec.exe", "cmd.exe", "expand.exe",
                                                "rundll32.exe"};
constexpr std::string_view kWindowsStandIn = "command.com";
// Stand-ins started by stand-ins deeper than this end at once with 1.
constexpr int kMaxNesting = 8;

// The host folder of a Windows folder of the image ("C:\WINDOWS\system32" -> root/drive_c/...).
fs::path ImageFolder(const fs::path& root, const std::string& windowsFolder) {
    fs::path folder = root / "drive_c";
    // Drops the drive and its backslash, so any drive letter leads to drive_c:
    // "C:\WINDOWS\system32" leaves "WINDOWS\system32", walked as two names. "C:\" leaves nothing
    // and gives drive_c itself.
    std::string rest = windowsFolder.size() > 3 ? windowsFolder.substr(3) : std::string();
    size_t at = 0;
    while (at <= rest.size() && !rest.empty()) {
        const size_t slash = rest.find('\\', at);
        const std::string name = rest.substr(at, slash == std::string::npos ? slash : slash - at);
        // The image's folders are named as the default image writes them; match ignoring case.
        fs::path next = folder / name;
        // A folder that does not exist yet only sets the error and skips the search; the name then
        // stays as spelled, and WriteStandIn creates the folder.
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            if (EqualIgnoringCase(it->path().filename().string(), name)) {
                next = it->path();
                break;
            }
        }
        folder = next;
        if (slash == std::string::npos) {
            break;
        }
        at = slash + 1;
    }
    return folder;
}

bool WriteStandIn(const fs::path& folder, std::string_view name) {
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path file = folder / std::string(name);
    // Any existing file counts as success, whatever it holds, so installing again changes nothing.
    if (fs::exists(file, error)) {
        return true;
    }
    std::ofstream out(file, std::ios::binary);
    out << kMagic << name << "\r\n";
    // Flushed before the stream is tested, because a full disk may show only when the buffer is
    // written out. A folder that could not be created shows here too, as a failed open.
    out.flush();
    return static_cast<bool>(out);
}

std::string Leaf(std::string_view path) {
    const size_t slash = path.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A file name taken from a cabinet that stays inside the destination folder.
bool SafeName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(":\\/") == std::string::npos;
}

// expand "<cabinet>" -F:<name> "<folder>", or expand "<cabinet>" "<folder>" for every file.
uint32_t RunExpand(const StandInCall& call) {
    const std::vector<std::string> args = CommandLineToArgv(call.commandLine);
    std::vector<std::string> paths;
    std::string pattern = "*";
    // Starts at 1 to pass over the program name. Other switches are ignored, and without a pattern
    // "*" stays in force.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i].size() > 3 && args[i][0] == '-' && (args[i][1] == 'F' || args[i][1] == 'f') &&
            args[i][2] == ':') {
            pattern = args[i].substr(3);
        } else if (!args[i].empty() && args[i][0] != '-') {
            paths.push_back(args[i]);
        }
    }
    if (paths.size() != 2) {
        return 1;
    }
    // Relative paths are resolved against the folder given in the call: "a.cab" with "C:\SETUP"
    // becomes "C:\SETUP\a.cab".
    const auto full = [&](const std::string& path) {
        return (path.size() >= 2 && (path[1] == ':' || path[0] == '\\'))
                   ? GetFullPathName(path)
                   : GetFullPathName(call.currentDirectory + "\\" + path);
    };
    const std::string cabinet = HostPath(full(paths[0]));
    const std::string folder = full(paths[1]);
    mscab_decompressor* cab = mspack_create_cab_decompressor(nullptr);
    if (cab == nullptr) {
        return 1;
    }
    uint32_t written = 0;
    bool failed = false;
    if (mscabd_cabinet* opened = cab->open(cab, cabinet.c_str()); opened != nullptr) {
        const bool all = pattern == "*" || pattern == "*.*";
        for (mscabd_file* file = opened->files; file != nullptr; file = file->next) {
            // Folders stored in the cabinet are dropped: "sub\a.txt" lands as "a.txt" directly in
            // the destination.
            const std::string name = Leaf(file->filename);
            if (!all && !EqualIgnoringCase(name, Leaf(pattern))) {
                continue;
            }
            if (!SafeName(name)) {
                failed = true;
                continue;
            }
            const std::string target = HostPath(folder + "\\" + name);
            if (target.empty() || cab->extract(cab, file, target.c_str()) != MSPACK_ERR_OK) {
                failed = true;
                continue;
            }
            ++written;
        }
        // The file list belongs to the opened cabinet, so it is closed only after the loop, and
        // before the decompressor that opened it is destroyed.
        cab->close(cab, opened);
    }
    mspack_destroy_cab_decompressor(cab);
    // One refused or failed entry turns the result into 1, though files already extracted stay. A
    // cabinet that does not open, or has no match, also gives 1.
    return written > 0 && !failed ? 0 : 1;
}

}  // namespace

bool InstallStandInPrograms(const fs::path& root, const MachineProfile& profile) {
    bool written = true;
    const fs::path system = ImageFolder(root, SystemDirectoryOf(profile));
    for (std::string_view name : kSystemStandIns) {
        // The call stands left of && so that one failure does not keep the remaining files from
        // being written.
        written = WriteStandIn(system, name) && written;
    }
    return WriteStandIn(ImageFolder(root, WindowsDirectoryOf(profile)), kWindowsStandIn) && written;
}

bool IsStandInFile(const std::string& hostPath, std::string* name) {
    std::ifstream in(hostPath, std::ios::binary);
    std::string line;
    // An empty or unreadable file fails in getline, and a line shorter than the marker compares
    // unequal; *name is then left untouched.
    if (!std::getline(in, line) || line.compare(0, kMagic.size(), kMagic) != 0) {
        return false;
    }
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
        line.pop_back();
    }
    *name = line.substr(kMagic.size());
    return true;
}

uint32_t RunStandIn(const StandInCall& call) {
    // Stand-ins run on the caller's thread; one that starts itself again (a batch file that runs
    // "cmd /C" on itself) would never end.
    thread_local int depth = 0;
    // Depths 0 to 7 run, so eight can be nested and the ninth gets 1.
    if (depth >= kMaxNesting) {
        return 1;
    }
    // The destructor lowers the depth on every way out, exceptions included. It is created after
    // the check, so a refused start does not count.
    struct Nesting {
        Nesting() { ++depth; }
        ~Nesting() { --depth; }
    } nesting;
    if (EqualIgnoringCase(call.name, "expand.exe")) {
        return RunExpand(call);
    }
    if (EqualIgnoringCase(call.name, "cmd.exe") || EqualIgnoringCase(call.name, "command.com")) {
        return RunCommandInterpreter(call);
    }
    // msiexec.exe, rundll32.exe: the start is recorded; the answer is the configured one.
    return 0;
}

}  // namespace platform
