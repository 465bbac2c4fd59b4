/*
 * Walks a zip archive's directory once, in archive order, and lists names, extracts files or does
 * both as the mode asks. ZipListContents runs the loop and the three short functions at the end
 * just choose its mode and arguments. For each entry it reads the name, tests it in two ways when
 * extracting, and hands it to zip_extract_file, which works on minizip's current entry, so the
 * walk must not move on before that returns. Paths stay in Windows form until HostPath converts
 * them for opening.
 */
#include "actions/ZipArchive.h"

#include <unzip.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <ostream>
#include <string>

#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "platform/FileIo.h"
#include "platform/KillSwitch.h"
#include "platform/LastError.h"
#include "platform/Machine.h"

namespace {

constexpr size_t kChunkSize = 16384;

// unique_ptr calls its deleter just for a non-null handle, so a failed open needs no special case.
struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};
using ZipHandle = std::unique_ptr<void, ZipCloser>;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The entry's stored date and time taken as the machine's local time, as a Windows file time;
// false when it names no real moment.
bool EntryFileTime(const unz_file_info64& info, uint64_t* fileTime) {
    std::tm local{};
    local.tm_sec = static_cast<int>(info.tmu_date.tm_sec);
    local.tm_min = static_cast<int>(info.tmu_date.tm_min);
    local.tm_hour = static_cast<int>(info.tmu_date.tm_hour);
    local.tm_mday = static_cast<int>(info.tmu_date.tm_mday);
    local.tm_mon = static_cast<int>(info.tmu_date.tm_mon);
    // The archive gives the full year while std::tm counts from 1900, so 2004 becomes 104. Months
    // count from 0 in both and need no shift.
    local.tm_year = static_cast<int>(info.tmu_date.tm_year) - 1900;
    // Lets mktime work out whether daylight saving applied on that date; a fixed 0 would shift
    // summer times by an hour.
    local.tm_isdst = -1;
    // Checked before mktime, which would not reject such fields but carry them over: month 12
    // would turn into January of the next year. Windows file times start in 1601, hence the lower
    // bound.
    if (local.tm_year < 1601 - 1900 || local.tm_mon > 11 || local.tm_mday < 1 ||
        local.tm_mday > 31 || local.tm_hour > 23 || local.tm_min > 59 || local.tm_sec > 61) {
        return false;
    }
    const std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1)) {
        return false;
    }
    *fileTime = platform::FileTimeFromUnix(seconds);
    return true;
}

// True when the full form of the target lies below the full form of the folder.
bool StaysBelow(const CStdStr& target, const CStdStr& folder) {
    // The base must end in a separator, or the prefix test would accept a sibling: "C:\Out" is a
    // prefix of "C:\Output\a", but "C:\Out\" is not.
    std::string base = platform::GetFullPathName(folder + "\\");
    if (base.empty() || base.back() != '\\') {
        base += '\\';
    }
    const std::string full = platform::GetFullPathName(target);
    // The strict size comparison leaves out the folder itself, and case is ignored as in Windows
    // paths.
    return full.size() > base.size() &&
           CompareIgnoreCase(full.substr(0, base.size()).c_str(), base.c_str()) == 0;
}

// The current entry's name, taken whole, with "/" made "\"; its information in `info`.
bool CurrentEntry(unzFile zip, unz_file_info64* info, CStdStr* name) {
    // The first call fetches just the sizes, so that the buffer for the second can fit a name of
    // any length.
    if (unzGetCurrentFileInfo64(zip, info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return false;
    }
    // One byte more for the terminator minizip writes; the resize below takes it off again.
    std::string buffer(info->size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(zip, info, buffer.data(), static_cast<uLong>(buffer.size()),
                                nullptr, 0, nullptr, 0) != UNZ_OK) {
        return false;
    }
    buffer.resize(info->size_filename);
    *name = buffer;
    name->Replace("/", "\\");
    return true;
}

// Extracts the current entry to the target path; true when it was written whole with a matching
// CRC, or is a folder entry (whose folder is made). A file that was begun and not finished is
// deleted again.
bool zip_extract_file(unzFile zip, const unz_file_info64& info, const CStdStr& target,
                      std::vector<char>& buffer, bool* wroteFile) {
    *wroteFile = false;
    uint64_t fileTime = 0;
    const bool haveTime = EntryFileTime(info, &fileTime);
    // A bad date does not stop the extraction; the file simply keeps the time of its writing.
    if (!haveTime) {
        GetDebugLog() << "zip_extract_file: unable to call SystemTimeToFileTime for " << target
                      << "(Error: " << 87 << ")" << std::endl;
    }
    const PathObject folder = PathObject::FolderOf(target);
    // CurrentEntry has already turned a trailing "/" into "\", so this one test finds folder
    // entries. wroteFile stays false, which keeps folders out of the caller's list of written
    // files.
    if (!target.empty() && target.back() == '\\') {
        // A folder entry: the folder is made, no file is written.
        return FileOp::DirExists(PathObject(target), true);
    }
    // An archive need not hold an entry for each folder, so the parent is made here as well.
    if (folder.HasDir() && !FileOp::DirExists(folder, true)) {
        GetDebugLog() << "zip_extract_file: could not create the folder of " << target << std::endl;
        return false;
    }
    // The entry is opened before the target because "wb" empties an existing file; an entry that
    // cannot be opened leaves that file untouched.
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        GetDebugLog() << "zip_extract_file: could not open the entry for " << target << std::endl;
        return false;
    }
    std::unique_ptr<std::FILE, FileCloser> file(
        std::fopen(platform::HostPath(target).c_str(), "wb"));
    if (!file) {
        GetDebugLog() << "zip_extract_file: could not create " << target << std::endl;
        unzCloseCurrentFile(zip);
        return false;
    }
    platform::CountMachineChange();
    bool ok = true;
    uint64_t total = 0;
    for (;;) {
        const int read =
            unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        // A negative count is an error code, 0 is the end of the entry, and anything else is the
        // number of bytes in the buffer.
        if (read < 0) {
            GetDebugLog() << "zip_extract_file: damaged data (code " << read << ") in " << target
                          << std::endl;
            ok = false;
            break;
        }
        if (read == 0) {
            break;
        }
        if (std::fwrite(buffer.data(), 1, static_cast<size_t>(read), file.get()) !=
            static_cast<size_t>(read)) {
            GetDebugLog() << "zip_extract_file: could not write " << target << std::endl;
            ok = false;
            break;
        }
        total += static_cast<uint64_t>(read);
    }
    // minizip reports a CRC mismatch when the entry is closed after being read to its end, so this
    // result is part of the check. The size comparison catches data that ends early. After an
    // earlier error the entry is still closed, but not logged twice.
    const int closed = unzCloseCurrentFile(zip);
    if (ok && (closed != UNZ_OK || total != info.uncompressed_size)) {
        GetDebugLog() << "zip_extract_file: the entry for " << target << " is damaged or incomplete"
                      << std::endl;
        ok = false;
    }
    // Closed by hand because the deleter would drop the result, and buffered bytes may fail to be
    // written at this point. It also has to come before the deletion and the setting of times
    // below, which need the file finished.
    if (std::fclose(file.release()) != 0) {
        ok = false;
    }
    if (!ok) {
        platform::DeleteFile(target);
        return false;
    }
    *wroteFile = true;
    // The file is already complete here, so a failure to set its times is logged and the entry
    // still counts as extracted.
    if (haveTime && !platform::SetFileTimes(target, &fileTime, &fileTime, &fileTime)) {
        GetDebugLog() << "zip_extract_file: unable to call SetFileTime for " << target
                      << " (Error: " << platform::GetLastError() << ")" << std::endl;
    }
    return true;
}

// True for an archive without entries: only the end-of-directory record (with its comment),
// which minizip does not open.
bool IsEmptyArchive(const CStdStr& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(platform::HostPath(path).c_str(), "rb"));
    if (!file) {
        return false;
    }
    // 22 bytes is the fixed part of the end-of-directory record; a shorter file cannot be an
    // archive.
    unsigned char record[22];
    if (std::fread(record, 1, sizeof record, file.get()) != sizeof record) {
        return false;
    }
    // The comment's length is stored low byte first: bytes 5 and 0 give 5, so the whole file must
    // then be 27 bytes long. The exact match below rules out other data around the record.
    const unsigned comment = record[20] | (record[21] << 8);
    return record[0] == 'P' && record[1] == 'K' && record[2] == 5 && record[3] == 6 &&
           record[10] == 0 && record[11] == 0 && std::fseek(file.get(), 0, SEEK_END) == 0 &&
           std::ftell(file.get()) == static_cast<long>(sizeof record + comment);
}

}  // namespace

bool IsSafeZipEntryName(const CStdStr& name) {
    if (name.empty() || name[0] == '\\' || name[0] == '/' || name.Find(':') >= 0) {
        return false;
    }
    size_t start = 0;
    // Compares whole elements, so "a\..\b" is refused while "a..b" passes. With "<=" a name ending
    // in a separator gets one last empty element, and start then moves past the end and stops the
    // loop.
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) {
            end = name.size();
        }
        if (name.compare(start, end - start, "..") == 0) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool ZipListContents(const CStdStr& path, int mode, const CStdStr& destination,
                     std::vector<CStdStr>* list, std::vector<CStdStr>* written) {
    if (path.empty()) {
        return false;
    }
    // Without a list, kZipList still walks the directory, so the result tells whether it could be
    // read.
    const bool listing = list != nullptr && (mode == kZipList || mode == kZipExtractAndList);
    const bool extracting = mode == kZipExtract || mode == kZipExtractAndList;
    std::vector<char> buffer;
    if (extracting) {
        buffer.resize(kChunkSize);
    }
    ZipHandle zip(unzOpen64(platform::HostPath(path).c_str()));
    // Tried just after minizip has failed to open the file, so an archive without entries counts
    // as success with an empty list.
    if (!zip && IsEmptyArchive(path)) {
        if (listing) {
            list->clear();
        }
        return true;
    }
    if (!zip) {
        GetDebugLog() << "ZipListContents: could not open zip file " << path << std::endl;
        return false;
    }
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK) {
        GetDebugLog() << "ZipListContents: could not open zip file " << path << std::endl;
        return false;
    }
    if (listing) {
        // Sized from the count the archive states. The walk may find more entries than that, which
        // is why the index is checked before each store.
        list->assign(static_cast<size_t>(global.number_entry), CStdStr());
    }
    bool result = true;
    size_t index = 0;
    int step = unzGoToFirstFile(zip.get());
    while (step == UNZ_OK) {
        unz_file_info64 info{};
        CStdStr name;
        if (!CurrentEntry(zip.get(), &info, &name)) {
            result = false;
            // step is still UNZ_OK here, so the check after the loop does not log a damaged
            // directory for this case.
            break;
        }
        if (listing && index < list->size()) {
            (*list)[index] = name;
        }
        if (extracting) {
            const CStdStr target = destination.empty() ? name : destination + "\\" + name;
            bool wroteFile = false;
            // The name is tested first, then the resolved path. With an empty destination there is
            // no folder to compare with, so the name test stands alone. A refused or failed entry
            // clears the result but the walk goes on to the next one.
            if (!IsSafeZipEntryName(name) ||
                (!destination.empty() && !StaysBelow(target, destination))) {
                GetDebugLog() << "ZipListContents: refused the entry " << name << " of " << path
                              << ": it would leave the destination" << std::endl;
                result = false;
            } else if (!zip_extract_file(zip.get(), info, target, buffer, &wroteFile)) {
                result = false;
            } else if (wroteFile && written != nullptr) {
                written->push_back(target);
            }
        }
        ++index;
        step = unzGoToNextFile(zip.get());
    }
    // The end of the list is the normal way out; another code means the directory could not be
    // followed to its end, though files extracted so far remain.
    if (step != UNZ_OK && step != UNZ_END_OF_LIST_OF_FILE) {
        GetDebugLog() << "ZipListContents: damaged directory in " << path << std::endl;
        result = false;
    }
    return result;
}

bool ZipExtract(const PathObject& archive, const PathObject& destination,
                std::vector<CStdStr>* written) {
    return ZipListContents(archive.GetFullPath(), kZipExtract, destination.GetDir(), nullptr,
                           written);
}

bool ZipList(const PathObject& archive, std::vector<CStdStr>& list) {
    // The empty destination is not used, since this mode extracts nothing.
    return ZipListContents(archive.GetFullPath(), kZipList, CStdStr(), &list);
}

bool ZipExtractAndList(const PathObject& archive, const PathObject& destination,
                       std::vector<CStdStr>& list, std::vector<CStdStr>* written) {
    return ZipListContents(archive.GetFullPath(), kZipExtractAndList, destination.GetDir(), &list,
                           written);
}
