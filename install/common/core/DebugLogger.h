// DebugLogger: the switches of the uninstaller's script log and the source position of the
// script-log message being written.
//
// The switches are bits of the DWORD value "Log" under HKLM\Software\Quill: bits 0, 1, 2 and 7
// switch the message categories 1, 2, 4 and 128. The value is read once, when the process-wide
// object is first used (the script logger's start); a change of the registry value takes effect at
// the next start. A missing value, or one that is not a DWORD, leaves every category off. The
// install library reads nothing of it; the uninstaller's script logger takes its settings here.
// Used by one thread at a time.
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
    // Whether the category (1, 2, 4 or 128) is switched on; false for any other number.
    bool IsCategoryOn(uint32_t category) const;

    // The source position of the next script-log message, kept for the script logger.
    int GetLine() const { return line_; }
    const CStdStr& GetFile() const { return file_; }
    const CStdStr& GetFunction() const { return function_; }
    void SetSourcePosition(int line, const CStdStr& file, const CStdStr& function);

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
