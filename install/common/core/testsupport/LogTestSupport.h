// The debug log of the core tests: a test machine whose debug log goes to a file, read back line
// by line.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/DebugLog.h"
#include "platform/testsupport/MachineTest.h"

namespace logtest {

constexpr char kLogPath[] = "C:\\Temp\\debug.log";

// The lines of a log text without their line ends ("\r\n"); a last line without one counts too.
inline std::vector<std::string> SplitLogLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// A machine folder of its own with a folder C:\Temp, the debug log written to kLogPath; the debug
// log, like every process-wide state, is reset before and after each test (MachineTest).
class LogTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(MakeDirs("C:\\Temp"));
        GetDebugLog().SetFileName(kLogPath);
    }

    // The debug-log lines written so far.
    static std::vector<std::string> LogLines() { return SplitLogLines(ReadFile(kLogPath)); }

    // The debug-log lines written so far; the log file is removed, so later lines start anew.
    static std::vector<std::string> TakeLog() {
        std::vector<std::string> lines = LogLines();
        std::error_code error;
        std::filesystem::remove(HostPath(kLogPath), error);
        return lines;
    }

    // Starts the debug log afresh.
    static void ClearLog() {
        DebugLog::ResetForTests();
        std::error_code error;
        std::filesystem::remove(HostPath(kLogPath), error);
        GetDebugLog().SetFileName(kLogPath);
    }
};

}  // namespace logtest
