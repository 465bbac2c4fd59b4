// LogRecord: the record of a run's changes of the uninstall log, a file beside the log
// (VntFiles.ulr) that keeps what the run put on the machine while the log itself is saved only at
// a few points of the run (UninstallLog.h).
//
// While a run keeps its record, each entry that it sets in the log is appended to the file as
// well, and each item before it is made (UninstallLog::RecordItem), so that a run killed at any
// moment leaves every item it made, or began to make, on record. The next load of the log folds
// the lines in; the run that ends with its log saved removes the file.
//
// The file: text in the log's code page, one line per entry, in the order written:
//
//   <section> TAB <name> TAB <value> LF
//
// meaning "name = value in the log's section of that name", as IniSection::SetValue sets it (a
// section the log lacks is made at its end). Section and name are not empty. In the three texts,
// "%" and the control characters TAB, LF and CR are written as "%" and two upper-case
// hexadecimal digits ("%25", "%09", "%0A", "%0D"); there is no other escape, and no NUL. The file
// may end in NUL bytes, room that a writer set aside and did not fill: they are not part of it.
//
// Reading forgives a kill: the NUL bytes at the end go, then a last line without its LF (a line
// cut short) is left out alone. Any other line that is not an entry makes the whole record
// unreadable, so that a damaged file never adds part of its entries.
//
// Writing: the file is mapped into memory and each line copied into the mapping, in room set
// aside ahead, so that a line costs no system call: the lines are in the file at once (a killed
// process keeps every line it wrote), and reach the disk, surviving a power loss, when the owner
// syncs them (at the end of each component and of the run). Closing gives the room back. The
// file stays open and mapped from the first Append to Close, Remove or MarkSaved: between, no
// other process may shorten it (the log is used by one process at a time, and a run saves the log
// before it starts a program that may use it).
//
// The object remembers how much of the file the log file on disk holds (MarkSaved), so that a
// load in the middle of a run (after a program that the run waited for) folds in only what
// another process added since. One thread at a time, with its log.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/CStdStr.h"

class LogRecord {
  public:
    struct Entry {
        CStdStr section;
        CStdStr name;
        CStdStr value;
        bool operator==(const Entry&) const = default;
    };

    // The line of one entry, with its LF.
    static std::string Line(std::string_view section, std::string_view name,
                            std::string_view value);
    // Appends the entries of the text (NUL bytes at its end dropped) to *entries, leaving out a
    // last line without its LF. 0 when every other line is an entry; otherwise the number (from
    // 1) of the first that is not, with *entries as it was.
    static size_t Parse(std::string_view text, std::vector<Entry>* entries);

    enum class ReadResult {
        kNothing,     // no file, or nothing that the log file does not hold
        kRead,        // entries read
        kUnreadable,  // logged; nothing read
    };

    LogRecord() = default;
    ~LogRecord();
    LogRecord(const LogRecord&) = delete;
    LogRecord& operator=(const LogRecord&) = delete;

    // Appends the entry's line to the file at the Windows path: the first line opens the file
    // (creating it), after its last complete line. False, logged once until Close, when it cannot
    // be written.
    bool Append(const CStdStr& path, std::string_view section, std::string_view name,
                std::string_view value);
    // Writes the lines appended since the last sync to the disk.
    void Sync();
    // Closes the file and records that the log file on disk now holds every line of the file at
    // the path.
    void MarkSaved(const CStdStr& path);
    // The entries of the file at the path that the log file does not hold: all of them, unless
    // this object saw the same file saved (MarkSaved), then those appended since.
    ReadResult ReadUnsaved(const CStdStr& path, std::vector<Entry>* entries);
    // Closes the file and deletes it (its entries are in the log file).
    void Remove(const CStdStr& path);
    // Gives the room set aside back and closes the file; the next Append opens it again.
    void Close();

  private:
    // The file of the last MarkSaved and its length then; no file when device and inode are 0.
    struct Saved {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
    };

    // Opens and maps the file after its last complete line; false (errno set) when it cannot.
    bool open(const CStdStr& path);
    // Makes room for `more` bytes after the lines; false (errno set) when it cannot.
    bool reserve(size_t more);

    int fd_ = -1;
    char* map_ = nullptr;
    // The mapping's length, the file's length while it is open.
    size_t capacity_ = 0;
    // The end of the lines written.
    size_t end_ = 0;
    // Lines appended and not yet synced.
    bool unsynced_ = false;
    // A failed write was logged since the file was last closed.
    bool failureLogged_ = false;
    Saved saved_;
};
