// Zip archives for tests and benchmarks, written with minizip's zip interface at a host path.
#pragma once

#include <zip.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ziptest {

struct ZipEntry {
    std::string name;     // with "/" between folders; a trailing "/" makes a folder entry
    std::string content;  // stored as it is
    // Stored date and time: year, month 1-12, day, hour, minute, second.
    int year = 2004, month = 3, day = 7, hour = 14, minute = 30, second = 10;
};

// Writes the archive; `deflate` compresses the entries, else they are stored. True on success.
inline bool WriteZip(const std::string& hostPath, const std::vector<ZipEntry>& entries,
                     bool deflate = true) {
    zipFile zip = zipOpen64(hostPath.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        return false;
    }
    bool ok = true;
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info{};
        info.tmz_date.tm_year = static_cast<unsigned>(entry.year);
        info.tmz_date.tm_mon = static_cast<unsigned>(entry.month - 1);
        info.tmz_date.tm_mday = static_cast<unsigned>(entry.day);
        info.tmz_date.tm_hour = static_cast<unsigned>(entry.hour);
        info.tmz_date.tm_min = static_cast<unsigned>(entry.minute);
        info.tmz_date.tm_sec = static_cast<unsigned>(entry.second);
        const int method = deflate ? Z_DEFLATED : 0;
        ok = ok && zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                         nullptr, method, deflate ? 6 : 0,
                                         entry.content.size() > 0xffffffffu) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, entry.content.data(),
                                       static_cast<unsigned>(entry.content.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace ziptest
