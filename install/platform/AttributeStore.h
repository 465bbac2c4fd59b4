// Where the layer keeps the Windows attributes and access lists of files (internal to the layer).
//
// Windows files carry attribute bits (read-only, hidden, system, archive, ...) that a Linux file
// lacks, and as root the permission bits could not stand for read-only anyway. The bits are kept
// in the extended attribute "user.vantrel.attributes" of the file, which follows the file through
// renames and goes with it when it is deleted. On a file system without user extended attributes
// they are kept in the store file "attributes.txt" of the local machine folder instead, keyed by
// the file's path and checked against its device and inode, so that a file deleted and created
// again under the same name does not inherit them.
//
// Access lists are kept the same way, as SDDL text in "user.vantrel.acl" or the store file
// "acls.txt".
//
// Thread-safe; the store file is locked against other processes.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class AttributeStore {
  public:
    // The stored attribute bits of the file; false when none are stored. `fd`, when not -1, is
    // an open descriptor of the file, read instead of the path.
    static bool Read(const std::string& hostPath, const struct stat& fileStat, uint32_t* attributes,
                     int fd = -1);
    // Stores the attribute bits; false with errno set when they cannot be stored.
    static bool Write(const std::string& hostPath, const struct stat& fileStat,
                      uint32_t attributes);
    // The access list of the file as SDDL text (Security.h); false when none is stored.
    static bool ReadAccessList(const std::string& hostPath, const struct stat& fileStat,
                               std::string* sddl);
    // Stores the access list; an empty text drops it. False with errno set when it cannot be
    // stored.
    static bool WriteAccessList(const std::string& hostPath, const struct stat& fileStat,
                                const std::string& sddl);
    // After the layer deleted the file or folder: drops what the store file holds for it (and,
    // for a folder, for everything under it).
    static void Forget(const std::string& hostPath);
    // Forget for a file that the layer deleted from `folder` on `device`. The store files hold
    // records only of files on a file system that refuses extended attributes (and of a process
    // that keeps every attribute there for tests), so for a device whose file system keeps them
    // (asked once per device of the process, through the folder) they are not looked at.
    static void ForgetFile(const std::string& hostPath, dev_t device, std::string_view folder);
    // After the layer renamed a file or folder: moves what the store file holds for it.
    static void Moved(const std::string& from, const std::string& to);

    // Tests: keep every attribute in the store file, as on a file system without extended
    // attributes. Reset by the layer's reset.
    static void UseStoreFileForTests(bool useStoreFile);

    // For a call that reads several values of one file in a row (its access list, then its
    // attribute bits): while one lives on a thread, the thread's first read of a file lists the
    // names of the file's extended attributes, and its later reads of the same file skip the
    // values the file lacks without asking the host again. A write or removal through the store
    // ends what was listed. Scopes may nest.
    class ListOnce {
      public:
        ListOnce();
        ~ListOnce();
        ListOnce(const ListOnce&) = delete;
        ListOnce& operator=(const ListOnce&) = delete;
    };
};

}  // namespace platform
