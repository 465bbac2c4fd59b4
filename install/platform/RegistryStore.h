// One registry root of one machine folder, kept in files and shared between processes.
//
// Windows keeps the registry in one place that every process of the computer sees: a value
// written by one process is there for the next call of any other. Here a root lives in the
// machine's registry folder as three files and a lock file:
//
//   <stem>.reg      the snapshot: the root's keys and values as a registry export (RegistryFile.h)
//   <stem>.acl      the snapshot's access lists (RegistryFile.h)
//   <stem>.journal  the changes since the snapshot: an 8-byte header, then one record per change
//                   (payload length and checksum, 4 bytes little-endian each, then the payload)
//   <stem>.lock     taken with flock: exclusively by a change, shared by a full read
//
// A change takes the lock, brings the tree up to date, applies itself to the tree and appends its
// records to the journal with one write before the lock is released. Every operation first
// brings the tree up to date: when the journal read before still has its name (a compaction
// renames a new one over it), only its new complete records are read; otherwise (the journal
// was replaced or removed, or there was none and one appeared or the snapshot changed)
// everything is read again. NOTE: a snapshot file edited by hand while the journal
// stays is therefore seen by processes that read it afresh, not by those already running. A record
// that is still being written (incomplete, or failing its checksum) ends the read until the next
// call; the next change cuts such a tail off.
//
// When the journal grows past the size of the snapshot (and at least the compaction threshold),
// the change that grew it writes a new snapshot: the access-list file, then the key file, then
// an empty journal, each as a temporary file renamed over the old one. A crash at any point
// leaves files whose reading gives the full state: records replayed over a snapshot that already
// holds them change nothing (RegistryTree.h).
//
// Not thread-safe: the registry layer serialises every call.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/RegistryTree.h"

namespace platform {

// The system's registry database could not be read or written.
inline constexpr uint32_t kErrorBadDb = 1009;
inline constexpr uint32_t kErrorRegistryIoFailed = 1016;

class RegistryStore {
  public:
    // directory: the machine's registry folder (created by the first change); stem: the file
    // name stem ("HKLM"); rootName: the full root name in the key file ("HKEY_LOCAL_MACHINE");
    // rootAcl: the root key's list while the files name none.
    RegistryStore(std::filesystem::path directory, std::string stem, std::string rootName,
                  Acl rootAcl);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // True when neither the key file nor the journal exists.
    bool IsBlank() const;

    // Brings the tree up to date with the files. 0, or 1009 when a file cannot be read or is not
    // a registry file (the tree then stays as it was).
    uint32_t Refresh();

    RegistryTree& Tree() { return tree_; }
    // Changes whenever keys of the tree may have been destroyed (a full read, a removed key), so
    // that key pointers kept from before are looked up again.
    uint64_t Generation() const { return generation_; }

    // Collects the records of one change: each is applied to the tree at once and written when
    // the change ends.
    class Writer {
      public:
        RegistryTree& Tree() { return store_.tree_; }
        void Record(RegistryRecord record);
        // Records the setting of a value of a key of the tree, as Record of a kSetValue record
        // for the key's path does, without looking the key up again. The name holds no line
        // break.
        void SetValue(RegistryKeyNode& node, std::string_view name, uint32_t type,
                      std::string_view data);

      private:
        friend class RegistryStore;
        explicit Writer(RegistryStore& store) : store_(store) {}
        RegistryStore& store_;
        std::string pending_;
    };

    // Runs one change under the lock: refreshes, calls change, writes what it recorded (even when
    // it returns an error after recording), compacts when due. Returns change's result, or
    // 1009/1016 when the files cannot be read or written (nothing is changed then).
    uint32_t Change(const std::function<uint32_t(Writer&)>& change);

    // Writes the snapshot and empties the journal now. 0 or 1016.
    uint32_t Compact();

    // Closes the files without touching them, so that the next call opens them anew (a child
    // process after fork must not share the parent's lock).
    void ForgetFiles();

    // The journal size below which no compaction happens (default 1 MiB).
    void SetCompactionThreshold(uint64_t bytes) { compactionThreshold_ = bytes; }

    const std::filesystem::path& KeyFile() const { return keyFile_; }
    const std::filesystem::path& AclFile() const { return aclFile_; }
    const std::filesystem::path& JournalFile() const { return journalFile_; }

  private:
    struct FileId {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        bool operator==(const FileId& other) const;
    };
    static FileId Identify(const std::filesystem::path& path);

    uint32_t RefreshLocked(bool exclusive);
    uint32_t FullRead(bool exclusive);
    // Applies the journal's complete records from offset_ up to size.
    void ReadTail(off_t size);
    bool OpenLock(bool create);
    bool Lock(int operation);
    void Unlock();
    // Under the exclusive lock: a journal to append to, without a partial tail.
    uint32_t PrepareJournal();
    uint32_t CreateJournal();
    uint32_t CompactLocked();
    void CloseJournal();

    std::filesystem::path directory_;
    std::string stem_;
    std::filesystem::path keyFile_;
    std::filesystem::path aclFile_;
    std::filesystem::path journalFile_;
    std::string rootName_;
    Acl rootAcl_;
    RegistryTree tree_;
    uint64_t generation_ = 0;
    uint64_t compactionThreshold_ = 1 << 20;

    bool loaded_ = false;
    FileId keyId_;
    FileId aclId_;
    int journalFd_ = -1;
    off_t offset_ = 0;  // end of the last complete record read
    int lockFd_ = -1;
};

}  // namespace platform
