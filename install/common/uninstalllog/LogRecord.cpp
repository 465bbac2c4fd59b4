/*
 * Writes log entries as escaped, tab-separated lines into a memory-mapped file and reads them
 * back. Append builds a line, opens the file on first use, makes room when the line does not fit
 * and copies it in at end_; Sync flushes the mapping. MarkSaved, ReadUnsaved and Remove run Close
 * first, which cuts the file back to end_, so that the length they find is that of the lines
 * alone. saved_ outlives Close and tells ReadUnsaved where the lines begin that the log does not
 * hold yet.
 */
#include "uninstalllog/LogRecord.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "core/DebugLog.h"
#include "platform/AsciiText.h"
#include "platform/FileIo.h"
#include "platform/KillSwitch.h"
#include "platform/LastError.h"
#include "platform/Machine.h"

namespace {

constexpr char kFieldSeparator = '\t';
constexpr char kLineEnd = '\n';
constexpr char kEscape = '%';
constexpr char kHexDigits[] = "0123456789ABCDEF";
// The room set aside at a time for the lines to come.
constexpr size_t kRoom = 64 * 1024;

// Written raw, these four would break the reading: Parse splits at the tab and the LF, "%" starts
// an escape, and Unescape refuses a bare CR.
bool NeedsEscape(char c) {
    return c == kEscape || c == kFieldSeparator || c == kLineEnd || c == '\r';
}

void AppendEscaped(std::string& line, std::string_view text) {
    for (const char c : text) {
        if (NeedsEscape(c)) {
            const auto byte = static_cast<unsigned char>(c);
            line += kEscape;
            // The upper four bits give the first digit, the lower four the second: LF is 0x0A and
            // becomes "%0A".
            line += kHexDigits[byte >> 4];
            line += kHexDigits[byte & 0xF];
        } else {
            line += c;
        }
    }
}

// One field of a line without its escapes; false for a raw CR or NUL, an escape that is not one,
// and an escaped NUL (the format has no NUL: a writer could not write it back).
bool Unescape(std::string_view field, CStdStr& text) {
    text.clear();
    text.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\r' || c == '\0') {
            return false;
        }
        if (c != kEscape) {
            text += c;
            continue;
        }
        // Two characters must follow the sign: in "1%2" it stands at 1 of 3 characters, 1 + 2 < 3
        // fails, and the field is refused. Lower-case digits and escapes that AppendEscaped never
        // writes, such as "%3d" for "=", are read all the same.
        const int high = i + 2 < field.size() ? platform::HexDigit(field[i + 1]) : -1;
        const int low = i + 2 < field.size() ? platform::HexDigit(field[i + 2]) : -1;
        if (high < 0 || low < 0 || high * 16 + low == 0) {
            return false;
        }
        text += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// One line without its LF as an entry; false when it is not one.
bool ParseLine(std::string_view line, LogRecord::Entry& entry) {
    // The line is split before anything is unescaped, so that an escaped tab inside a text does
    // not count as a separator; exactly two raw tabs are required.
    const size_t first = line.find(kFieldSeparator);
    if (first == std::string_view::npos) {
        return false;
    }
    const size_t second = line.find(kFieldSeparator, first + 1);
    if (second == std::string_view::npos ||
        line.find(kFieldSeparator, second + 1) != std::string_view::npos) {
        return false;
    }
    // Emptiness is judged on the unescaped texts, and an empty value is allowed. When this is
    // false the entry may be partly filled, so the caller must drop it.
    return Unescape(line.substr(0, first), entry.section) &&
           Unescape(line.substr(first + 1, second - first - 1), entry.name) &&
           Unescape(line.substr(second + 1), entry.value) && !entry.section.empty() &&
           !entry.name.empty();
}

}  // namespace

std::string LogRecord::Line(std::string_view section, std::string_view name,
                            std::string_view value) {
    std::string line;
    // The 3 stands for two separators and the LF; an escape takes three bytes for one, and the
    // string then grows by itself.
    line.reserve(section.size() + name.size() + value.size() + 3);
    AppendEscaped(line, section);
    line += kFieldSeparator;
    AppendEscaped(line, name);
    line += kFieldSeparator;
    AppendEscaped(line, value);
    line += kLineEnd;
    return line;
}

size_t LogRecord::Parse(std::string_view text, std::vector<Entry>* entries) {
    const size_t kept = entries->size();
    while (!text.empty() && text.back() == '\0') {
        text.remove_suffix(1);
    }
    size_t number = 0;
    // Only text that ends in an LF is taken, so a cut tail leaves the loop unread: "A", tab, "c"
    // after the last LF adds no entry and is no error.
    for (size_t end = text.find(kLineEnd); end != std::string_view::npos;
         end = text.find(kLineEnd)) {
        ++number;
        Entry entry;
        if (!ParseLine(text.substr(0, end), entry)) {
            entries->resize(kept);
            return number;
        }
        entries->push_back(std::move(entry));
        text.remove_prefix(end + 1);
    }
    return 0;
}

LogRecord::~LogRecord() {
    Close();
}

bool LogRecord::open(const CStdStr& path) {
    const std::string host = platform::HostPath(path);
    fd_ = ::open(host.c_str(), O_RDWR | O_CLOEXEC);
    // Creation is a second, exclusive open, so that a machine change is counted only for a file
    // that this call really made.
    if (fd_ < 0 && errno == ENOENT) {
        fd_ = ::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd_ >= 0) {
            platform::CountMachineChange();
        }
    }
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
        Close();
        return false;
    }
    capacity_ = static_cast<size_t>(info.st_size);
    // mmap refuses a length of 0, so an empty file stays unmapped until reserve gives it room.
    if (capacity_ > 0) {
        void* map = ::mmap(nullptr, capacity_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (map == MAP_FAILED) {
            Close();
            return false;
        }
        map_ = static_cast<char*>(map);
        // Six bytes of a full line followed by three of a cut one give end_ = 6, and bytes 6 to 8
        // are cleared; without any LF the whole file is.
        const void* last = ::memrchr(map_, kLineEnd, capacity_);
        end_ = last == nullptr ? 0 : static_cast<const char*>(last) - map_ + 1;
        // A line cut short and the room that a killed writer set aside are written over.
        std::memset(map_ + end_, 0, capacity_ - end_);
    }
    return true;
}

bool LogRecord::reserve(size_t more) {
    if (end_ + more <= capacity_) {
        return true;
    }
    // Rounds up to whole steps of kRoom (65536): with 65530 bytes written, 20 more need 65550, and
    // the file grows to 131072.
    const size_t capacity = (end_ + more + kRoom - 1) / kRoom * kRoom;
    // The file grows before the mapping does, because touching mapped pages beyond the file's end
    // raises SIGBUS.
    if (::ftruncate(fd_, static_cast<off_t>(capacity)) != 0) {
        return false;
    }
    void* map = map_ == nullptr
                    ? ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0)
                    : ::mremap(map_, capacity_, capacity, MREMAP_MAYMOVE);
    if (map == MAP_FAILED) {
        return false;
    }
    // mremap may have moved the mapping, so positions are kept as offsets from map_, never as
    // pointers. A failed mremap leaves the old mapping in place, and map_ and capacity_ still
    // describe it.
    map_ = static_cast<char*>(map);
    capacity_ = capacity;
    return true;
}

bool LogRecord::Append(const CStdStr& path, std::string_view section, std::string_view name,
                       std::string_view value) {
    const std::string line = Line(section, name, value);
    // The path matters only while no file is open; after that, lines go to the open file until
    // Close.
    if ((fd_ >= 0 || open(path)) && reserve(line.size())) {
        std::memcpy(map_ + end_, line.data(), line.size());
        end_ += line.size();
        unsynced_ = true;
        return true;
    }
    if (!failureLogged_) {
        failureLogged_ = true;
        GetDebugLog() << "LogRecord::Append: could not write " << path
                      << " (error code: " << platform::ErrorFromErrno(errno) << ")" << std::endl;
    }
    return false;
}

void LogRecord::Sync() {
    if (map_ == nullptr || !unsynced_) {
        return;
    }
    unsynced_ = false;
    // The whole mapping is passed, as msync wants an address on a page boundary and a new line may
    // begin inside a page.
    if (::msync(map_, capacity_, MS_SYNC) != 0) {
        GetDebugLog() << "LogRecord::Sync: could not write the record to the disk (error code: "
                      << platform::ErrorFromErrno(errno) << ")" << std::endl;
    }
}

void LogRecord::MarkSaved(const CStdStr& path) {
    // Closing comes before stat: otherwise the size would take in the room set aside, and lines
    // appended later within it would pass for saved.
    Close();
    struct stat info {};
    if (::stat(platform::HostPath(path).c_str(), &info) != 0) {
        // With nothing remembered, the next ReadUnsaved reads the file from its start.
        saved_ = Saved();
        return;
    }
    saved_ = Saved{info.st_dev, info.st_ino, info.st_size};
}

LogRecord::ReadResult LogRecord::ReadUnsaved(const CStdStr& path, std::vector<Entry>* entries) {
    Close();
    const int fd = ::open(platform::HostPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        return ReadResult::kNothing;
    }
    struct stat info {};
    std::string text;
    bool read = fd >= 0 && ::fstat(fd, &info) == 0;
    if (read) {
        // A replaced file has another inode, and a shortened one no longer holds the saved part;
        // both are read whole. With 6 bytes saved and 20 in the file, 14 are read from offset 6.
        const bool sameFile = info.st_dev == saved_.device && info.st_ino == saved_.inode &&
                              info.st_size >= saved_.size;
        const off_t start = sameFile ? saved_.size : 0;
        text.resize(static_cast<size_t>(info.st_size - start));
        for (size_t done = 0; read && done < text.size();) {
            const ssize_t n = ::pread(fd, text.data() + done, text.size() - done,
                                      start + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n == 0) {
                text.resize(done);  // the file got shorter meanwhile
                break;
            }
            read = n > 0;
            done += read ? static_cast<size_t>(n) : 0;
        }
    }
    // Kept now, because close may overwrite errno before the message is written.
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
    }
    if (!read) {
        GetDebugLog() << "LogRecord::ReadUnsaved: could not read " << path
                      << " (error code: " << platform::ErrorFromErrno(error) << ")" << std::endl;
        return ReadResult::kUnreadable;
    }
    const size_t before = entries->size();
    if (const size_t line = Parse(text, entries)) {
        GetDebugLog() << "LogRecord::ReadUnsaved: line " << line << " of " << path
                      << " is not an entry; the record is not used" << std::endl;
        return ReadResult::kUnreadable;
    }
    // Text of nothing but NUL bytes or a cut line parses well yet adds no entry, and counts as
    // nothing.
    return entries->size() > before ? ReadResult::kRead : ReadResult::kNothing;
}

void LogRecord::Remove(const CStdStr& path) {
    Close();
    // A file made later may get the same inode again, and its first lines must not be skipped as
    // saved.
    saved_ = Saved();
    if (!platform::DeleteFile(path) && platform::GetLastError() != platform::kErrorFileNotFound &&
        platform::GetLastError() != platform::kErrorPathNotFound) {
        GetDebugLog() << "LogRecord::Remove: could not delete " << path
                      << " (error code: " << platform::GetLastError() << ")" << std::endl;
    }
}

// Also runs when nothing is open, as for a record never written to; each step checks what it has
// to undo.
void LogRecord::Close() {
    if (map_ != nullptr) {
        ::munmap(map_, capacity_);
        map_ = nullptr;
    }
    if (fd_ >= 0) {
        if (capacity_ != end_ && ::ftruncate(fd_, static_cast<off_t>(end_)) != 0) {
            GetDebugLog() << "LogRecord::Close: could not give back the room set aside (error "
                             "code: "
                          << platform::ErrorFromErrno(errno) << ")" << std::endl;
        }
        ::close(fd_);
        fd_ = -1;
    }
    // saved_ is not reset here: MarkSaved and ReadUnsaved both begin with Close, and ReadUnsaved
    // needs the remembered length after it.
    capacity_ = 0;
    end_ = 0;
    unsynced_ = false;
    failureLogged_ = false;
}
