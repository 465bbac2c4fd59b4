// Fuzz target of the PE version-resource reader: any bytes as a Windows program or library of a
// package, its version block read and queried as the version functions are: the fixed record,
// the translations, and each translation's string table entries.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzMachine.h"
#include "platform/PeVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Texts are given in the machine's code page: the target's own machine, not the user's.
    if (!fuzz::FuzzMachine::BeginInput()) {
        return 0;
    }
    platform::PeVersion version;
    if (!version.LoadImage(std::vector<uint8_t>(data, data + size))) {
        return 0;
    }
    std::vector<uint8_t> value;
    std::string text;
    version.Query("\\", &value);
    version.QueryText("\\", &text);
    std::vector<std::string> tables = {"040904b0", "040904E4"};
    if (version.Query("\\VarFileInfo\\Translation", &value)) {
        for (size_t at = 0; at + 4 <= value.size() && tables.size() < 8; at += 4) {
            char table[9];
            std::snprintf(table, sizeof table, "%02x%02x%02x%02x", value[at + 1], value[at],
                          value[at + 3], value[at + 2]);
            tables.push_back(table);
        }
    }
    for (const std::string& table : tables) {
        for (const char* name : {"FileVersion", "ProductVersion", "CompanyName", "ProductName",
                                 "FileDescription", "OriginalFilename"}) {
            version.QueryText("\\StringFileInfo\\" + table + "\\" + name, &text);
        }
        version.Query("\\StringFileInfo\\" + table, &value);
    }
    version.Query("\\StringFileInfo\\\\", &value);
    version.Query("", &value);
    return 0;
}
