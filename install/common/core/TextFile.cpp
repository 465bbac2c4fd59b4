/*
 * Reads and writes text line by line over a C stdio stream, as 8-bit or UTF-16LE text. Open
 * settles the encoding, checks the file's attributes, opens the stream and passes over or writes
 * the byte-order mark, so later calls start at the text itself. ReadString and WriteString then
 * branch on the encoding that Open stored. QuickReadIniString runs such a reader over an INI file
 * and stops at the first match.
 */
#include "core/TextFile.h"

#include <cstring>
#include <string>

#include "core/DebugLog.h"
#include "core/IniSyntax.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/KillSwitch.h"
#include "platform/LastError.h"
#include "platform/Machine.h"

bool TextFile::Close() {
    // Ownership is given up before the close, so the object counts as closed whatever fclose
    // returns and the deleter cannot close the stream twice.
    std::FILE* file = file_.release();
    if (file == nullptr) {
        return true;
    }
    // The error flag must be read first, as the stream is gone after fclose; fclose alone can
    // succeed although an earlier write failed.
    const bool failedBefore = std::ferror(file) != 0;
    return std::fclose(file) == 0 && !failedBefore;
}

int32_t TextFile::DetectEncoding(const CStdStr& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(platform::HostPath(path).c_str(), "rb"));
    if (!file) {
        return kEncodingDetect;
    }
    unsigned char mark[2];
    if (std::fread(mark, 1, 2, file.get()) == 2 && mark[0] == 0xFF && mark[1] == 0xFE) {
        return kEncodingUtf16Le;
    }
    return kEncodingAnsi;
}

bool TextFile::Open(const CStdStr& path, int mode, int32_t encoding) {
    if (path.empty()) {
        return false;
    }
    // Closing comes before detection, so buffered text of this same file is on disk when its first
    // bytes are read. The result is dropped: a caller who must know that earlier writes arrived
    // calls Close first.
    Close();

    // Detection has to precede the fopen below, because "wb" empties the file and its mark would
    // be lost.
    encoding_ = encoding == kEncodingDetect ? DetectEncoding(path) : encoding;
    // A missing file is switched to write mode so that a new UTF-16LE file gets its mark, which
    // append mode leaves out.
    if (mode == kModeAppend &&
        platform::GetFileAttributes(path) == platform::kInvalidFileAttributes) {
        mode = kModeWrite;
    }
    if (encoding_ == kEncodingDetect) {
        return false;
    }
    // As on Windows, a read-only file is not opened for writing.
    if (mode != kModeRead) {
        // A missing file has no attributes and passes; a directory is left for fopen to judge.
        const uint32_t attributes = platform::GetFileAttributes(path);
        if (attributes != platform::kInvalidFileAttributes &&
            (attributes & platform::kFileAttributeReadOnly) != 0 &&
            (attributes & platform::kFileAttributeDirectory) == 0) {
            platform::SetLastError(platform::kErrorAccessDenied);
            GetDebugLog() << "TextFile::Open: open of " << path << " failed: read-only."
                          << std::endl;
            return false;
        }
    }

    const char* openMode = nullptr;
    switch (mode) {
        case kModeRead:
            openMode = "rb";
            break;
        case kModeWrite:
            openMode = "wb";
            break;
        case kModeAppend:
            openMode = "ab";
            break;
        default:
            GetDebugLog() << "TextFile::Open: file " << path
                          << ": attempted to open with an unknown mode: " << mode << std::endl;
            return false;
    }

    file_.reset(std::fopen(platform::HostPath(path).c_str(), openMode));
    if (!file_) {
        GetDebugLog() << "TextFile::Open: open of " << path << " failed." << std::endl;
        return false;
    }
    if (mode != kModeRead) {
        platform::CountMachineChange();
    }

    if (encoding_ == kEncodingUtf16Le) {
        if (mode == kModeRead) {
            // The two bytes are dropped unseen, so with an explicit UTF-16LE request a file
            // without a mark loses its first character.
            std::fgetc(file_.get());
            std::fgetc(file_.get());
        } else if (mode == kModeWrite) {
            static const unsigned char kMark[2] = {0xFF, 0xFE};
            std::fwrite(kMark, 1, sizeof(kMark), file_.get());
        }
    }
    return true;
}

bool TextFile::ReadString(CStdStr& out) {
    out.clear();
    if (!file_) {
        return false;
    }
    std::FILE* f = file_.get();
    bool lineFeed = false;

    if (encoding_ == kEncodingAnsi) {
        // The bytes up to and including the line feed, or up to the end of the file.
        char* buffer = lineBuffer_.release();
        // getdelim may move or enlarge the buffer, so the smart pointer lets go of it beforehand
        // and takes back whatever pointer results, also at the end of the file.
        const ssize_t count = getdelim(&buffer, &lineCapacity_, '\n', f);
        lineBuffer_.reset(buffer);
        if (count > 0) {
            size_t length = static_cast<size_t>(count);
            if (buffer[length - 1] == '\n') {
                lineFeed = true;
                --length;
            }
            // The text ends at its first NUL.
            out.assign(buffer, strnlen(buffer, length));
        }
    } else if (encoding_ == kEncodingUtf16Le) {
        std::string units;  // little-endian byte pairs
        // NOTE: the stream belongs to this object alone, so the unlocked reads are safe.
        for (;;) {
            const int lo = getc_unlocked(f);
            if (lo == EOF) {
                break;
            }
            const int hi = getc_unlocked(f);
            if (hi == EOF) {
                break;  // a trailing odd byte is ignored
            }
            // Both bytes are compared, so a unit stored as 0A 01 does not end the line.
            if (lo == 0x0A && hi == 0) {
                lineFeed = true;
                break;
            }
            units.push_back(static_cast<char>(lo));
            units.push_back(static_cast<char>(hi));
        }
        // The text ends at its first NUL unit.
        for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
            if (units[i] == 0 && units[i + 1] == 0) {
                units.resize(i);
                break;
            }
        }
        out = platform::Utf16LeToAnsi(units);
    } else {
        GetDebugLog() << "TextFile::ReadString: unsupported encoding type!" << std::endl;
        return false;
    }

    // One carriage return goes, with or without a line feed after it: "a\r\r\n" gives "a\r".
    if (!out.empty() && out.back() == '\r') {
        out.pop_back();
    }
    return !out.empty() || lineFeed;
}

bool TextFile::WriteString(const CStdStr& text) {
    if (!file_) {
        return false;
    }
    // Every line feed becomes CR LF, in one pass.
    std::string copy;
    copy.reserve(text.size() + text.size() / 16 + 2);
    size_t start = 0;
    // For "a\nb" the loop appends "a" and CR LF and moves start to 2; the append after it adds
    // "b". A carriage return already there is kept, so "\r\n" becomes "\r\r\n".
    for (size_t feed; (feed = text.find('\n', start)) != std::string::npos; start = feed + 1) {
        copy.append(text, start, feed - start).append("\r\n");
    }
    copy.append(text, start, std::string::npos);

    std::string bytes;
    if (encoding_ == kEncodingAnsi) {
        bytes = std::move(copy);
    } else if (encoding_ == kEncodingUtf16Le) {
        bytes = platform::AnsiToUtf16Le(copy);
    } else {
        GetDebugLog() << "TextFile::WriteString: unsupported encoding type!" << std::endl;
        return false;
    }
    if (bytes.empty()) {
        return false;
    }
    // A full count may only mean that the bytes reached the buffer. The ferror test keeps writes
    // failing once the stream has had an error.
    return std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) == bytes.size() &&
           std::ferror(file_.get()) == 0;
}

bool QuickReadIniString(const CStdStr& path, const CStdStr& section, const CStdStr& name,
                        CStdStr& value) {
    if (path.empty() || section.empty() || name.empty()) {
        return false;
    }
    value.clear();

    TextFile file;
    if (!file.Open(path, TextFile::kModeRead, TextFile::kEncodingDetect)) {
        GetDebugLog() << "QuickReadIniString: could not open file " << path << " for writing."
                      << std::endl;
        return false;
    }

    CStdStr current;  // no section before the first header
    CStdStr line;
    CStdStr lineName;
    CStdStr lineValue;
    while (file.ReadString(line)) {
        line.TrimLeft();
        line.TrimRight();
        if (line.empty() || line.front() == '#' || line.front() == ';') {
            continue;
        }
        if (inisyntax::IsSectionHeader(line)) {
            // Dropping the first and last character turns "[S]" into "S"; blanks inside the
            // brackets stay part of the name.
            current = line.Mid(1, line.GetLength() - 2);
            continue;
        }
        // The section asked for is not empty, so lines before the first header cannot match. The
        // loop goes on past other sections, which lets a repeated section be found again.
        if (CompareIgnoreCase(current.c_str(), section.c_str()) != 0) {
            continue;
        }
        if (inisyntax::SplitNameValue(line, lineName, lineValue) &&
            CompareIgnoreCase(lineName.c_str(), name.c_str()) == 0) {
            value = lineValue;
            return true;
        }
    }
    return false;
}
