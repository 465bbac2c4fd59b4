// The machine folder: the Windows computer that this layer emulates.
//
// A Windows computer has drives with a fixed set of system folders, a name, a user and a version
// (the profile, MachineProfile.h), and reaches other computers of the network by name. Here the
// whole computer is one host folder:
//
//   profile.ini             the profile
//   drive_c/...             drive C: (drive_d for D:, ...); the default image creates drive_c
//   network/<NAME>/         another computer of the network, a machine folder of its own
//
// The local machine folder is the environment variable VANTREL_MACHINE, else
// $XDG_DATA_HOME/vantrel/machine, else ~/.local/share/vantrel/machine. A missing machine folder
// (one without profile.ini) is created on first use with the default image (MachineImage.h):
// the folders of the profile's Windows (Windows, System32, Fonts, Inf, Temp, the spooler's
// driver folders, Program Files, the user's and all users' profile folders), the registry with
// the services, port monitors and print keys Windows starts with, and the profile file.
//
// Windows paths name files of the machine:
// - "C:\Windows\x.dll" (either separator) is <root>/drive_c/Windows/x.dll; "C:x" is "C:\x".
// - "\\NAME\C$\x" is drive C: of the computer NAME (network/NAME; the local computer's own name
//   is the local machine); "\\?\C:\x" and "\\.\C:\x" are "C:\x".
// - A path without a drive ("\tmp\pkg", the form a Linux path takes with backslashes) is the host
//   path /tmp/pkg; a relative path is taken from the process's current folder.
// - Names are found ignoring case, as Windows does: an exact match first, then an entry that
//   differs only in case; names that do not exist keep the case they were given, so a new file
//   is created with its name as written. "." and ".." are folded; ".." never climbs above the
//   drive's root (C:\..\x is C:\x) nor above the host's "/". In a drive path, trailing dots and
//   spaces of a name are dropped, as Windows drops them.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/MachineProfile.h"

namespace platform {

class Machine {
  public:
    // The local machine, opened (and created when missing) on first use. The reference stays
    // valid until UseFolder or ResetForTests. A machine whose image could not be created is used
    // as it is (see ImageComplete).
    static Machine& Local();
    // Makes the folder the local machine (tests, tools): resets the layer (ResetForTests), then
    // opens the folder, creating it with the default image when it has no profile.ini. False
    // when that image could not be created; the folder is the local machine all the same.
    static bool UseFolder(const std::filesystem::path& root);
    // The computer of that name: the machine folder network/<NAME> of the local machine, the
    // name matched ignoring case; the local machine for its own computer name; nullptr when
    // there is no such computer or the name is not a plain name. The pointer stays valid until
    // UseFolder or ResetForTests.
    static Machine* Remote(std::string_view computerName);
    // Creates the image of the profile's Windows under root (MachineImage.h): its folders, the
    // profile when the folder has none, and the registry when the folder has none. Existing
    // folders and files are kept. The machine tool's "create" and a first use make a folder
    // through this one function.
    static bool CreateImage(const std::filesystem::path& root, const MachineProfile& profile);

    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // False when the machine folder had no profile.ini and its default image could not be
    // created (a folder without write access, a full disk): the calls of this machine then fail
    // with the errors of the files and folders that are missing.
    bool ImageComplete() const { return imageComplete_; }

    // The machine folder: absolute, without a trailing separator.
    const std::filesystem::path& Root() const { return root_; }
    // The host folder of a drive: <root>/drive_<letter in lower case>.
    std::filesystem::path DriveFolder(char letter) const;
    // The same as text, made without a path object.
    std::string DriveFolderText(char letter) const;
    // Appends the text of DriveFolderText to `text` (every path resolution asks for it: so it
    // needs no string of its own).
    void AppendDriveFolder(std::string& text, char letter) const;

    // A copy of the profile as it is now. Any thread may call, also while another thread
    // changes the profile: the copy holds the whole change or none of it.
    // NOTE: the copy is const so that "Profile().userName = ..." does not compile; change the
    // profile with ChangeProfile.
    const MachineProfile Profile() const;
    // Changes the profile in memory (kept until SaveProfile): change is called with the profile
    // under the machine's profile lock, so it must not call back into this machine's profile.
    void ChangeProfile(const std::function<void(MachineProfile&)>& change);
    // Writes the profile to profile.ini; false when it cannot be written.
    bool SaveProfile();

  private:
    friend void ResetForTests();

    explicit Machine(std::filesystem::path root);

    // Drops the local and the remote machines.
    static void ForgetAll();
    // The machine of the folder, creating its default image when it has no profile.ini.
    static std::unique_ptr<Machine> OpenLocal(const std::filesystem::path& root);

    std::filesystem::path root_;
    std::string rootText_;
    bool imageComplete_ = true;
    mutable std::mutex profileMutex_;
    MachineProfile profile_;
};

// The host path of a Windows path (see above); empty when the path names nothing that can be
// reached (an empty path, an absent computer, a share other than a drive's admin share).
std::string HostPath(std::string_view windowsPath);

// The Windows path of a host path: a path inside a drive folder of the local machine becomes
// "C:\...", one inside a drive folder of a network computer "\\NAME\C$\...", any other the host
// path with backslashes ("\tmp\pkg"). A relative host path is taken from the current folder.
std::string WindowsPath(std::string_view hostPath);

// Drops every piece of process-wide state of the layer: the local and remote machines (the next
// Machine::Local() opens the folder from the environment again), the name cache, open searches,
// the attribute store's test mode, the process's environment changes, the clock's manual mode and
// the calling thread's last error. Injected file errors are kept (ResetAllForTests of
// TestReset.h drops them too). Defined in TestReset.cpp, with the reset of the whole library.
void ResetForTests();

}  // namespace platform
