// The debug log: one process-wide output stream whose finished lines are appended to a log file.
//
// Callers take the stream with GetDebugLog() and write lines of the form
// "Class::Method: text" ended by std::endl. Each finished line (one ending in a line feed) is
// appended to the log file at once: the file is opened, written and closed for every line, so it
// is complete up to the last finished line at every moment. Line feeds are stored as CR LF.
// Until a file path is set, finished lines are thrown away; text without a line feed stays
// pending and joins the first line finished after the path is set.
//
// Threads: any thread may write. Each thread writes through a stream of its own that the log
// keeps for it: the format (base, width, fill, precision, flags) and the partly written line
// belong to that thread, so a std::hex in one thread never changes another thread's numbers. A
// format lasts until the end of the line it is set in: every line starts in the default format
// (decimal, no width, fill blank). A finished line is handed whole to the log's writer, which
// appends it under a lock, so lines of different threads never mix within a line.
// NOTE: write through the DebugLog itself (GetDebugLog() << ...). A std::ostream& bound to it
// still writes whole lines per thread, but formats with the log object's own state, which every
// thread shares.
//
// The log never reports its own failures and never throws: a file that cannot be opened loses
// the line, and the next line tries again.
#pragma once

#include <atomic>
#include <cstdint>
#include <ios>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/CStdStr.h"

// The stream buffer behind DebugLog and the locked writer of the log file. It keeps one stream
// per writing thread (ThreadStream); the characters that reach the buffer itself (it has no put
// area, so they come one at a time) join the calling thread's line as well.
class DebugBufLog : public std::streambuf {
  public:
    DebugBufLog();
    ~DebugBufLog() override;
    DebugBufLog(const DebugBufLog&) = delete;
    DebugBufLog& operator=(const DebugBufLog&) = delete;

    // The Windows path of the log file; empty means no file (lines are discarded).
    void SetFileName(const CStdStr& path);
    CStdStr GetFileName() const;

    // The calling thread's stream onto this log: made on the thread's first write and kept, with
    // its format and partly written line, for the life of the buffer. Only the calling thread
    // may use it.
    std::ostream& ThreadStream();

    // Holds finished lines instead of writing them, until the next SetFileName, which appends
    // the held lines to its file ahead of anything written later. At most kHoldLimit lines are
    // held; later ones are dropped. Holding again keeps what is held.
    void StartHolding();
    bool IsHolding() const;
    static constexpr size_t kHoldLimit = 1000;

    // Appends every pending partly written line: other threads' texts first, each ended by a line
    // feed, then the calling thread's text as it stands. No other thread may be writing.
    void FlushAll();

    // Drops the path and every pending line, and returns every thread's stream to the default
    // format and a good state (tests). No other thread may be writing.
    void Reset();

  protected:
    int_type overflow(int_type c) override;
    // Appends the calling thread's pending text, if any; always reports success.
    int sync() override;

  private:
    class ThreadLine;

    ThreadLine& threadLine();
    // Appends a finished or flushed text of one thread under the lock.
    void writeLine(const std::string& text);
    // Appends text to the log file with every line feed stored as CR LF; empty text or no path
    // touches no file. Caller holds mutex_.
    void appendToFile(const std::string& text);

    mutable std::mutex mutex_;
    std::string path_;
    bool holding_ = false;
    std::vector<std::string> held_;
    // The writing threads' streams, each written by its own thread only.
    std::unordered_map<std::thread::id, std::unique_ptr<ThreadLine>> threads_;
};

class DebugLog : public std::ostream {
  public:
    // A log without a file path; lines are discarded until SetFileName.
    DebugLog();
    // Appends the pending text of every thread when a path is set (DebugBufLog::FlushAll), so a
    // last line without a line feed still reaches the file. No other thread may be writing.
    ~DebugLog() override;
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    // An insertion into the log goes to the calling thread's stream, which the rest of the
    // expression then writes to; these hide std::ostream's own inserters.
    template <typename T>
    std::ostream& operator<<(const T& value) {
        return buf_.ThreadStream() << value;
    }
    std::ostream& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
        return manipulator(buf_.ThreadStream());
    }
    std::ostream& operator<<(std::ios& (*manipulator)(std::ios&)) {
        std::ostream& stream = buf_.ThreadStream();
        manipulator(stream);
        return stream;
    }
    std::ostream& operator<<(std::ios_base& (*manipulator)(std::ios_base&)) {
        std::ostream& stream = buf_.ThreadStream();
        manipulator(stream);
        return stream;
    }

    // Sets the file that lines finished from now on are appended to. Calling it again switches
    // the file; an empty path returns to discarding lines.
    void SetFileName(const CStdStr& path);
    // A copy of the path set last; empty when none.
    CStdStr GetFileName() const;

    // Holds the lines finished from now on until the next SetFileName, which writes them to the
    // file it sets before any later line (at most DebugBufLog::kHoldLimit lines are kept). Used
    // while a run has not yet chosen its log file, so that the run's first lines reach it.
    void StartHolding() { buf_.StartHolding(); }
    bool IsHolding() const { return buf_.IsHolding(); }

    // Writes the eight-line header box of a run: borders, the current time, name, version and
    // two description lines.
    void WriteHeader(const CStdStr& name, const CStdStr& version, const CStdStr& line3,
                     const CStdStr& line4);
    // Writes the closing line of a run: "* Finished <name> : <time>".
    void WriteFooter(const CStdStr& name);

    // The test-mode flag; recorded only, nothing in the library reads it.
    void SetTestMode(bool on) { testMode_ = on; }
    bool GetTestMode() const { return testMode_; }

    // Returns the global log to its state at load: no path, no pending text, every thread's
    // format the default, test mode off.
    static void ResetForTests();

  private:
    DebugBufLog buf_;
    std::atomic<bool> testMode_{false};
};

// The process-wide debug log, one object for every thread; the reference stays valid for the life
// of the process.
DebugLog& GetDebugLog();

// The system's message text for a Windows error code, with one trailing line feed removed;
// empty for a code without text.
CStdStr GetSystemErrorText(uint32_t code);

// The current local time of the layer's clock formatted by a strftime format. Empty when the
// formatted text does not fit in 255 characters.
CStdStr GetTimeString(const CStdStr& format);
