// Helpers of the uninstall-log tests: a test machine with its debug log, the log files' paths,
// and model dumps.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/FileOp.h"
#include "core/IniFile.h"
#include "core/IniSection.h"
#include "core/SystemPath.h"
#include "core/testsupport/LogTestSupport.h"
#include "uninstalllog/UninstallLog.h"

namespace ulogtest {

// A machine folder of its own with the debug log of logtest::LogTest; the file operations and
// the process-wide uninstall log are reset before and after each test with every other
// process-wide state (MachineTest).
class UninstallLogTest : public logtest::LogTest {
  protected:
    // The Windows path of a file in the system folder.
    static std::string SystemFile(std::string_view name) {
        return SystemPath(SystemPath::kSystemFolder).GetDir() + "\\" + std::string(name);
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
        for (const auto& entry : std::filesystem::directory_iterator(
                 HostPath(SystemPath(SystemPath::kSystemFolder).GetDir()))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // True when the debug log holds the line.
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
