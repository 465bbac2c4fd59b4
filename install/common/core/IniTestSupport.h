// Helpers of the INI model tests: a test machine with its debug log, and model dumps.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/DebugLog.h"
#include "core/IniFile.h"
#include "core/IniSection.h"
#include "platform/testsupport/MachineTest.h"

namespace initest {

constexpr char kLogPath[] = "C:\\Temp\\debug.log";

// A machine folder of its own, with a folder C:\Temp that holds the debug log.
class IniTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(MakeDirs("C:\\Temp"));
        DebugLog::ResetForTests();
        GetDebugLog().SetFileName(kLogPath);
    }
    void TearDown() override {
        DebugLog::ResetForTests();
        MachineTest::TearDown();
    }

    static bool Exists(const std::string& windowsPath) {
        return std::filesystem::exists(HostPath(windowsPath));
    }

    // The debug-log lines written so far, without their line ends.
    static std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        const std::string text = ReadFile(kLogPath);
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
};

// One section as the tests see it: its name order with the latest values, then its line index.
inline std::string DumpSection(IniSection& section) {
    std::string dump = "[" + section.GetName() + "]\n";
    CStdStr name;
    CStdStr value;
    for (bool more = section.First(); more && section.GetCurrentValue(name, value);
         section.Next()) {
        dump += name + "=" + value + "\n";
    }
    dump += "lines:";
    section.First();
    while (section.GetCurrentValueWithDups(name, value)) {
        dump += " " + name + "=" + value;
        section.Next();
    }
    return dump + "\n";
}

// Every section of the model in list order.
inline std::string Dump(const IniFile& file) {
    std::string dump;
    for (const auto& section : file.GetSections()) {
        dump += DumpSection(*section);
    }
    return dump;
}

}  // namespace initest
