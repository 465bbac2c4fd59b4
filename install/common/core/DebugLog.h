// The debug log: one process-wide output stream whose finished lines are appended to a log file.
//
// Callers take the stream with GetDebugLog() and write lines of the form
// "Class::Method: text" ended by std::endl. Each finished line (one ending in a line feed) is
// appended to the log file at once: the file is opened, written and closed for every line, so it
// is complete up to the last finished line at every moment. Line feeds are stored as CR LF.
// Until a file path is set, finished lines are thrown away; text without a line feed stays
// pending and joins the first line finished after the path is set.
//
// Threads: any thread may write. Each thread collects its partly written line on its own; the
// finished line is appended under a lock, so lines of different threads never mix within a line.
// The log never reports its own failures and never throws: a file that cannot be opened loses
// the line, and the next line tries again.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>
#include <unordered_map>

#include "core/CStdStr.h"

// The stream buffer behind DebugLog. It has no put area, so every character reaches overflow()
// one at a time; a line feed finishes the writing thread's line and appends it to the file.
class DebugBufLog : public std::streambuf {
  public:
    DebugBufLog() = default;
    ~DebugBufLog() override = default;
    DebugBufLog(const DebugBufLog&) = delete;
    DebugBufLog& operator=(const DebugBufLog&) = delete;

    // The Windows path of the log file; empty means no file (lines are discarded).
    void SetFileName(const CStdStr& path);
    CStdStr GetFileName() const;

    // Appends every pending partly written line: other threads' texts first, each ended by a line
    // feed, then the calling thread's text as it stands.
    void FlushAll();

    // Drops the path and every pending line (tests).
    void Reset();

  protected:
    int_type overflow(int_type c) override;
    // Appends the calling thread's pending text, if any; always reports success.
    int sync() override;

  private:
    // Appends the calling thread's pending text to the file and forgets it. An empty line buffer
    // touches no file.
    void flushLine();
    // Appends text to the log file with every line feed stored as CR LF. Caller holds mutex_.
    void appendToFile(const std::string& text);

    mutable std::mutex mutex_;
    std::string path_;
    // Partly written lines by writing thread; an entry exists only while it holds text.
    std::unordered_map<std::thread::id, std::string> lines_;
};

class DebugLog : public std::ostream {
  public:
    // A log without a file path; lines are discarded until SetFileName.
    DebugLog();
    // Appends the pending text of every thread when a path is set (DebugBufLog::FlushAll), so a
    // last line without a line feed still reaches the file.
    ~DebugLog() override;
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    // Sets the file that lines finished from now on are appended to. Calling it again switches
    // the file; an empty path returns to discarding lines.
    void SetFileName(const CStdStr& path);
    // A copy of the path set last; empty when none.
    CStdStr GetFileName() const;

    // Writes the eight-line header box of a run: borders, the current time, name, version and
    // two description lines.
    void WriteHeader(const CStdStr& name, const CStdStr& version, const CStdStr& line3,
                     const CStdStr& line4);
    // Writes the closing line of a run: "* Finished <name> : <time>".
    void WriteFooter(const CStdStr& name);

    // The test-mode flag; recorded only, nothing in the library reads it.
    void SetTestMode(bool on) { testMode_ = on; }
    bool GetTestMode() const { return testMode_; }

    // Returns the global log to its state at load: no path, no pending text, test mode off.
    static void ResetForTests();

  private:
    DebugBufLog buf_;
    std::atomic<bool> testMode_{false};
};

// The process-wide debug log; the reference stays valid for the life of the process.
DebugLog& GetDebugLog();

// The system's message text for a Windows error code, with one trailing line feed removed;
// empty for a code without text.
CStdStr GetSystemErrorText(uint32_t code);

// The current local time of the layer's clock formatted by a strftime format. Empty when the
// formatted text does not fit in 255 characters.
CStdStr GetTimeString(const CStdStr& format);
