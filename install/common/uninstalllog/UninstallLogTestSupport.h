// Helpers of the uninstall-log tests: a test machine with its debug log, the log files' paths,
// and model dumps.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/IniFile.h"
#include "core/IniSection.h"
#include "core/SystemPath.h"
#include "platform/testsupport/MachineTest.h"
#include "uninstalllog/UninstallLog.h"

namespace ulogtest {

constexpr char kDebugLog[] = "C:\\Temp\\debug.log";

class UninstallLogTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(MakeDirs("C:\\Temp"));
        DebugLog::ResetForTests();
        GetDebugLog().SetFileName(kDebugLog);
        FileOp::ResetForTests();
        UninstallLog::ResetForTests();
    }
    void TearDown() override {
        UninstallLog::ResetForTests();
        FileOp::ResetForTests();
        DebugLog::ResetForTests();
        MachineTest::TearDown();
    }

    // The Windows path of a file in the system folder.
    static std::string SystemFile(std::string_view name) {
        return SystemPath(19).GetDir() + "\\" + std::string(name);
    }
    static std::string UlfPath() { return UninstallLog::GetLogPath().GetFullPath(); }
    static std::string UsrPath() { return SystemFile("VntFiles.usr"); }
    static std::string OldLogPath() { return SystemFile("Vntfiles.log"); }

    static bool Exists(std::string_view windowsPath) {
        return std::filesystem::exists(HostPath(windowsPath));
    }

    // The names of the system folder's files, sorted.
    static std::vector<std::string> SystemFolderFiles() {
        std::vector<std::string> names;
        for (const auto& entry :
             std::filesystem::directory_iterator(HostPath(SystemPath(19).GetDir()))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The debug-log lines written so far, without their line ends.
    static std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        const std::string text = ReadFile(kDebugLog);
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
    static bool Logged(std::string_view line) {
        const std::vector<std::string> lines = LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// The text with every line feed turned into CR LF, as the log file holds it.
inline std::string Crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

// The model as INI text with line feeds: every section in order, its entries in order.
inline std::string Dump(const IniFile& file) {
    std::string dump;
    CStdStr name;
    CStdStr value;
    for (const auto& section : file.GetSections()) {
        dump += "[" + section->GetName() + "]\n";
        for (bool more = section->First(); more && section->GetCurrentValue(name, value);
             section->Next()) {
            dump += name + "=" + value + "\n";
        }
        dump += "\n";
    }
    return dump;
}

}  // namespace ulogtest
