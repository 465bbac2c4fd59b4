// TextFile: a text file read or written line by line, in ANSI or UTF-16LE.
//
// A file is either 8-bit text in the process's ANSI code page or UTF-16 little-endian text that
// begins with the byte-order mark FF FE. Callers always see CStdStr lines in the ANSI code page;
// on disk lines end in CR LF, in memory a line carries no line end. Paths are Windows paths.
//
// Failures return false; the object stays usable and may be opened again. An object is used by
// one thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/CStdStr.h"

class TextFile {
  public:
    // Encodings. kEncodingDetect is only a request to Open: take it from the file.
    static constexpr int32_t kEncodingDetect = 0;
    static constexpr int32_t kEncodingAnsi = 1;
    static constexpr int32_t kEncodingUtf16Le = 2;

    // Open modes.
    static constexpr int kModeRead = 0;
    // Create, or truncate an existing file.
    static constexpr int kModeWrite = 1;
    // Write at the end; a file that does not exist yet is created as with kModeWrite.
    static constexpr int kModeAppend = 2;

    TextFile() = default;
    ~TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Closes the open file, if any; closing twice is harmless. False when the stream had a read
    // or write error, or flushing or closing it failed (so a write that TextFile::WriteString
    // accepted into the stream's buffer but the disk refused shows here); the file is closed
    // either way. Nothing is logged: the caller knows what it was writing.
    bool Close();

    // kEncodingUtf16Le when the file begins with the bytes FF FE; kEncodingAnsi when it has fewer
    // than two bytes or begins with anything else; kEncodingDetect (0) when it cannot be read.
    static int32_t DetectEncoding(const CStdStr& path);

    // Opens the file in a mode and an encoding (kEncodingDetect: the file's own), closing the
    // file that was open. Append checks the existence of the path itself (a relative path against
    // the current folder), so an existing file is never truncated. UTF-16LE: a read skips the first
    // two bytes (the mark), a write writes the mark, an append writes none. False for an empty
    // path, for detection on a file that cannot be read (so a missing file needs an explicit
    // encoding to be created), an unknown mode (logged) or a file that cannot be opened (logged),
    // a read-only file for writing or appending among them (last error 5).
    bool Open(const CStdStr& path, int mode, int32_t encoding);

    // The next line into out, without its line feed and without one carriage return before it;
    // the text ends at its first NUL. True when a line feed was read or the line is not empty,
    // so a last line without a line end is returned, and false at the end of the file.
    bool ReadString(CStdStr& out);

    // Writes the text with every line feed turned into CR LF, converted to the file's encoding.
    // True when the whole text went to the stream and the stream has no error; an empty text, a
    // short write or a stream in error gives false (not logged). The stream is buffered: a disk
    // that refuses the bytes may show only at Close.
    bool WriteString(const CStdStr& text);

    // The encoding requested or detected by the last Open; 0 before any.
    int32_t GetEncoding() const { return encoding_; }
    bool IsOpen() const { return file_ != nullptr; }

  private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    struct BufferFree {
        void operator()(char* buffer) const { std::free(buffer); }
    };

    int32_t encoding_ = kEncodingDetect;
    std::unique_ptr<std::FILE, FileCloser> file_;
    // The buffer that ANSI lines are read into, kept from line to line (getdelim's).
    std::unique_ptr<char, BufferFree> lineBuffer_;
    size_t lineCapacity_ = 0;
};

// Looks one value up in an INI-syntax file without building the file model: the value of the
// first line named `name` (ignoring case) in a section named `section` (ignoring case; headers
// are taken untrimmed; a section that occurs twice is searched in both places). Lines are
// trimmed; empty lines and lines beginning with "#" or ";" are skipped. False when one of the
// three texts is empty (value untouched), the file cannot be opened (logged) or the value is not
// found (value empty).
bool QuickReadIniString(const CStdStr& path, const CStdStr& section, const CStdStr& name,
                        CStdStr& value);
