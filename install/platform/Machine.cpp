/*
 * Keeps one process-wide local machine and a cache of the network computers reached through it,
 * both behind a single mutex. Local() opens the folder chosen from the environment on the first
 * call, creating the default image before the constructor loads the profile; Remote() tries the
 * cache and then the local machine's network folder. Each machine guards its profile with a second
 * mutex, and readers get copies. Replacing or dropping the machines, or changing a profile, ends
 * with TokenMayHaveChanged(), called after the locks are released.
 */
#include "platform/Machine.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/MachineImage.h"
#include "platform/Registry.h"
#include "platform/Security.h"
#include "platform/StandInPrograms.h"

namespace platform {

namespace {

constexpr char kProfileFile[] = "profile.ini";
constexpr char kNetworkFolder[] = "network";

struct MachineState {
    std::mutex mutex;
    std::unique_ptr<Machine> local;
    // By computer name in upper case.
    std::map<std::string, std::unique_ptr<Machine>> remotes;
};

MachineState& State() {
    static MachineState state;
    return state;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        if (ch >= 'a' && ch <= 'z') {
            ch = static_cast<char>(ch - 'a' + 'A');
        }
    }
    return out;
}

std::filesystem::path Normalized(const std::filesystem::path& root) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(root, error);
    if (error) {
        absolute = root;
    }
    absolute = absolute.lexically_normal();
    // A path with a trailing separator has no filename part: "/srv/m/" becomes "/srv/m" through
    // parent_path(). The root "/" has none either, but is returned as it is.
    if (absolute.has_filename() || absolute == absolute.root_path()) {
        return absolute;
    }
    return absolute.parent_path();
}

// A variable that is set but empty counts as unset, so the next choice is tried.
std::filesystem::path DefaultFolder() {
    if (const char* machine = std::getenv("VANTREL_MACHINE"); machine != nullptr && *machine) {
        return machine;
    }
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data) {
        return std::filesystem::path(data) / "vantrel" / "machine";
    }
    std::filesystem::path home;
    if (const char* env = std::getenv("HOME"); env != nullptr && *env) {
        home = env;
    } else if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr) {
        home = entry->pw_dir;
    } else {
        home = "/tmp";
    }
    return home / ".local" / "share" / "vantrel" / "machine";
}

}  // namespace

// rootText_ is built from root_, not from the moved-from parameter; this relies on root_ being
// declared first. A failed Load is ignored, which leaves the profile at its default values.
Machine::Machine(std::filesystem::path root) : root_(std::move(root)), rootText_(root_.string()) {
    profile_.Load(root_ / kProfileFile);
}

bool Machine::CreateImage(const std::filesystem::path& root, const MachineProfile& profile) {
    bool created = true;
    for (const std::string& folder : ImageFolders(profile)) {
        std::error_code error;
        std::filesystem::create_directories(root / folder, error);
        created = created && !error;
    }
    // The call stands left of && so that it runs even when a folder could not be made; one failure
    // does not stop the remaining steps.
    created = InstallStandInPrograms(root, profile) && created;
    std::error_code error;
    if (!std::filesystem::exists(root / kProfileFile, error)) {
        created = profile.Save(root / kProfileFile) && created;
    }
    return CreateRegistryImage(root, profile) == 0 && created;
}

Machine& Machine::Local() {
    MachineState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The lock is held while the image is created, so two first callers cannot both create it.
    // Code reached from OpenLocal must therefore not call Local(): the mutex is not recursive.
    if (!state.local) {
        state.local = OpenLocal(Normalized(DefaultFolder()));
    }
    return *state.local;
}

bool Machine::UseFolder(const std::filesystem::path& root) {
    ResetForTests();
    std::unique_ptr<Machine> machine = OpenLocal(Normalized(root));
    const bool complete = machine->imageComplete_;
    MachineState& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.local = std::move(machine);
    }
    TokenMayHaveChanged();
    return complete;
}

std::unique_ptr<Machine> Machine::OpenLocal(const std::filesystem::path& root) {
    std::error_code error;
    bool complete = true;
    if (!std::filesystem::exists(root / kProfileFile, error)) {
        complete = CreateImage(root, MachineProfile());
    }
    std::unique_ptr<Machine> machine(new Machine(root));
    machine->imageComplete_ = complete;
    return machine;
}

Machine* Machine::Remote(std::string_view computerName) {
    // The explicit length 3 makes the NUL character part of the refused set; without it the view
    // would end before the NUL.
    if (computerName.empty() || computerName == "." || computerName == ".." ||
        computerName.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
        return nullptr;
    }
    // Local() takes the state mutex itself, so it has to be called before the lock below.
    Machine& local = Local();
    const std::string wanted = Upper(computerName);
    if (wanted == Upper(local.Profile().computerName)) {
        return &local;
    }
    MachineState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (auto found = state.remotes.find(wanted); found != state.remotes.end()) {
        return found->second.get();
    }
    std::error_code error;
    // A missing network folder sets error and the search ends with nullptr. A miss is not cached,
    // so a computer folder added later is found by the next call.
    for (std::filesystem::directory_iterator it(local.Root() / kNetworkFolder, error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (Upper(name) != wanted || !it->is_directory(error)) {
            continue;
        }
        std::unique_ptr<Machine> remote(new Machine(it->path()));
        std::error_code noProfile;
        // Without a profile file the computer is named after its folder, in the case used on disk.
        // No profile lock is needed, as no other thread can see the object yet.
        if (!std::filesystem::exists(it->path() / kProfileFile, noProfile)) {
            remote->profile_.computerName = name;
        }
        Machine* result = remote.get();
        state.remotes.emplace(wanted, std::move(remote));
        return result;
    }
    return nullptr;
}

std::filesystem::path Machine::DriveFolder(char letter) const {
    return DriveFolderText(letter);
}

std::string Machine::DriveFolderText(char letter) const {
    std::string folder;
    // The 8 extra characters are "/drive_" (7) and the letter (1), so the text is built with one
    // allocation.
    folder.reserve(rootText_.size() + 8);
    AppendDriveFolder(folder, letter);
    return folder;
}

void Machine::AppendDriveFolder(std::string& text, char letter) const {
    if (letter >= 'A' && letter <= 'Z') {
        letter = static_cast<char>(letter - 'A' + 'a');
    }
    text.append(rootText_).append("/drive_").push_back(letter);
}

const MachineProfile Machine::Profile() const {
    std::lock_guard<std::mutex> lock(profileMutex_);
    return profile_;
}

void Machine::ChangeProfile(const std::function<void(MachineProfile&)>& change) {
    {
        // The inner block releases the lock before the notification, so code run from there can
        // read the profile again.
        std::lock_guard<std::mutex> lock(profileMutex_);
        change(profile_);
    }
    TokenMayHaveChanged();
}

bool Machine::SaveProfile() {
    // Profile() returns a copy, so the profile lock is not held during the file write.
    return Profile().Save(root_ / kProfileFile);
}

void Machine::ForgetAll() {
    MachineState& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.remotes.clear();
        state.local.reset();
    }
    TokenMayHaveChanged();
}

}  // namespace platform
