// Helpers of the INI model tests: a test machine with its debug log, and model dumps.
#pragma once

#include <filesystem>
#include <string>

#include "core/IniFile.h"
#include "core/IniSection.h"
#include "core/testsupport/LogTestSupport.h"

namespace initest {

using logtest::kLogPath;

// A machine folder of its own, with a folder C:\Temp that holds the debug log.
class IniTest : public logtest::LogTest {
  protected:
    static bool Exists(const std::string& windowsPath) {
        return std::filesystem::exists(HostPath(windowsPath));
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
