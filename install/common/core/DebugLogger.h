// DebugLogger: the uninstaller's script log, written into the debug log (GetDebugLog) by
// category.
//
// The switches are bits of the DWORD value "Log" under HKLM\Software\Quill: bits 0, 1, 2 and 7
// switch the message categories 1, 2, 4 and 128. The value is read once, when the process-wide
// object is first used (the script logger's start); a change of the registry value takes effect at
// the next start. A missing value, or one that is not a DWORD, leaves every category off; a value
// with bit 31 set (a negative number) switches all logging off, whatever its other bits. The
// install library reads nothing of it.
//
// Line formats, each ended by a line end (time: the layer's clock, strftime "%x %X"):
//   category 1, and every category other than 1, 2, 4 and 128 (category 0 carries errors):
//       time ": " file ":" function "(" line "): " message
//   category 2:            "<cgf>" time ": " message
//   categories 4 and 128:  message
// Categories 1, 2, 4 and 128 are written only when their bit is on; the others whenever logging is
// on at all (the value is not negative and at least one of the four bits is set).
//
// Used by one thread at a time: SetSource and the LogMessage that follows it are a pair that must
// not be interleaved with another thread's pair.
#pragma once

#include <cstdint>

#include "core/CStdStr.h"

class DebugLogger {
  public:
    // Reads the "Log" value.
    DebugLogger();
    virtual ~DebugLogger() = default;
    DebugLogger(const DebugLogger&) = delete;
    DebugLogger& operator=(const DebugLogger&) = delete;

    // The raw value of "Log"; 0 when it could not be read.
    uint32_t GetValue() const { return value_; }
    // Whether the category (1, 2, 4 or 128) is switched on; false for any other number. The
    // switch alone: a negative value still reports its bits here, but LogMessage writes nothing.
    bool IsCategoryOn(uint32_t category) const;
    // Whether LogMessage writes anything at all: the value is not negative and at least one of
    // the four category bits is set.
    bool IsLoggingOn() const;

    // The source position printed by the next message of category 1 (or 0); the file may be a
    // path, of which only the last component is printed. Kept until the next SetSource.
    int GetLine() const { return line_; }
    const CStdStr& GetFile() const { return file_; }
    const CStdStr& GetFunction() const { return function_; }
    void SetSource(int line, const CStdStr& file, const CStdStr& function);

    // Formats the message by the printf rules (no length limit) and writes it as one line of the
    // category's format when the category is on (see the top of this file). Never fails to its
    // caller. Text from a script is passed as an argument of "%s", never as the format.
    void LogMessage(int category, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Drops the process-wide object; the next GetDebugLogger() reads the value again (tests).
    static void ResetForTests();

  private:
    uint32_t value_ = 0;
    bool category1_ = false;
    bool category2_ = false;
    bool category4_ = false;
    bool category128_ = false;
    int line_ = 0;
    CStdStr file_;
    CStdStr function_;
};

// The process-wide DebugLogger, made on first use. The reference stays valid until
// DebugLogger::ResetForTests.
DebugLogger& GetDebugLogger();
