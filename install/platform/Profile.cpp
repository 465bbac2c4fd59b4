/*
 * Each call decides where a setting is kept, then reads or writes it there; nothing is cached
 * between calls. IsMapped sends section "windows" of an NT system to a registry key, and
 * everything else goes to WIN.INI. For the file, ReadLines loads the whole text as lines, Locate
 * finds the key or the place for a new one, and a write changes that list and puts the whole file
 * back. SectionOf and KeyOf read single lines for Locate, so reading and writing agree on what
 * counts as a match.
 */
#include "platform/Profile.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/AsciiText.h"
#include "platform/ConfigKey.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/SystemFolders.h"

namespace platform {

namespace {

constexpr char kMappedSection[] = "windows";
constexpr char kMappedKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";

// Section "windows" of an NT system lives in the registry.
bool IsMapped(std::string_view section) {
    return Machine::Local().Profile().platformId != kPlatformWin32Windows &&
           EqualIgnoringCase(TrimBlanks(section), kMappedSection);
}

std::string WinIniPath() {
    return GetWindowsDirectory() + "\\WIN.INI";
}

std::vector<std::string> ReadLines() {
    std::vector<std::string> lines;
    // A file that cannot be opened gives no lines, so it is treated like an empty one. Binary mode
    // keeps the "\r" visible on every host.
    std::ifstream in(HostPath(WinIniPath()), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // WriteProfileString ends each line with "\r\n" itself; a "\r" kept here would be doubled
        // by each rewrite.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// The section named by a "[name]" line; false for any other line.
bool SectionOf(const std::string& line, std::string* name) {
    const std::string trimmed = TrimBlanks(line);
    if (trimmed.size() < 2 || trimmed.front() != '[') {
        return false;
    }
    // Text after the "]" is ignored, and a missing "]" is accepted: "[Ports]" has it at index 6
    // and takes 5 characters, while "[Ports" takes all that follows the "[".
    const size_t close = trimmed.find(']');
    *name = TrimBlanks(trimmed.substr(1, close == std::string::npos ? close : close - 1));
    return true;
}

// The key of a "key=value" line; false for comments and lines without "=".
bool KeyOf(const std::string& line, std::string* key, std::string* value) {
    const std::string trimmed = TrimBlanks(line);
    // The first "=" splits the line, so "a=b=c" is key "a" with value "b=c".
    const size_t equals = trimmed.find('=');
    if (trimmed.empty() || trimmed.front() == ';' || equals == std::string::npos) {
        return false;
    }
    *key = TrimBlanks(trimmed.substr(0, equals));
    *value = TrimBlanks(trimmed.substr(equals + 1));
    return true;
}

// Where the key is in the lines: *keyLine its line (npos when missing), *sectionEnd the line
// after the section's last key (npos when the section is missing).
void Locate(const std::vector<std::string>& lines, std::string_view section, std::string_view key,
            size_t* keyLine, size_t* sectionEnd, std::string* value) {
    *keyLine = std::string::npos;
    *sectionEnd = std::string::npos;
    bool inSection = false;
    // The scan goes on after the key is found, because a later key of the section still moves
    // *sectionEnd. In the lines "[Fonts]", "Sans=x", "", "[Ports]", section "Fonts" ends at index
    // 2, so a new key goes before the blank line.
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string name;
        std::string found;
        if (SectionOf(lines[i], &name)) {
            inSection = EqualIgnoringCase(name, TrimBlanks(section));
            // A section without keys ends right after its header. A second header of the same name
            // does not reset the end.
            if (inSection && *sectionEnd == std::string::npos) {
                *sectionEnd = i + 1;
            }
        } else if (inSection && KeyOf(lines[i], &name, &found)) {
            *sectionEnd = i + 1;
            // The first of several equal keys wins.
            if (*keyLine == std::string::npos && EqualIgnoringCase(name, TrimBlanks(key))) {
                *keyLine = i;
                *value = found;
            }
        }
    }
}

}  // namespace

uint32_t GetProfileString(std::string_view section, std::string_view key,
                          std::string_view defaultText, char* buffer, uint32_t size) {
    // Also keeps size - 1 below from wrapping around at 0.
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    std::string value(defaultText);
    if (IsMapped(section)) {
        ConfigKey mapped;
        if (mapped.OpenPath(kHKeyCurrentUser, kMappedKey, kKeyRead) == kErrorSuccess) {
            // A value is read only when its name is in the list, so a missing one leaves the
            // default in place. The read uses the name as the registry spells it.
            for (const std::string& name : mapped.ValueNames()) {
                if (EqualIgnoringCase(name, TrimBlanks(key))) {
                    value = mapped.ReadText(name);
                }
            }
        }
    } else {
        size_t keyLine = 0;
        size_t sectionEnd = 0;
        std::string found;
        Locate(ReadLines(), section, key, &keyLine, &sectionEnd, &found);
        if (keyLine != std::string::npos) {
            value = found;
        }
    }
    // With size 6, "Laser,LASERDRV,LPT1:" gives 5 characters, "Laser", and the NUL goes to index
    // 5; copy() itself writes no NUL.
    const size_t copied = std::min<size_t>(value.size(), size - 1);
    value.copy(buffer, copied);
    buffer[copied] = '\0';
    return static_cast<uint32_t>(copied);
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view text) {
    if (IsMapped(section)) {
        ConfigKey mapped;
        uint32_t error = mapped.CreatePath(kHKeyCurrentUser, kMappedKey, kKeyAllAccess);
        if (error == kErrorSuccess) {
            error = mapped.WriteText(TrimBlanks(key), std::string(text));
        }
        if (error != kErrorSuccess) {
            SetLastError(error);
        }
        return error == kErrorSuccess;
    }
    std::vector<std::string> lines = ReadLines();
    size_t keyLine = 0;
    size_t sectionEnd = 0;
    std::string found;
    Locate(lines, section, key, &keyLine, &sectionEnd, &found);
    // The text is stored as given, but blanks around it are lost when KeyOf reads it back.
    const std::string entry = TrimBlanks(key) + "=" + std::string(text);
    if (keyLine != std::string::npos) {
        // The whole line is replaced, so the key takes the caller's spelling and old indentation
        // goes: "  DEVICE = x" becomes "device=y".
        lines[keyLine] = entry;
    } else if (sectionEnd != std::string::npos) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), entry);
    } else {
        lines.push_back("[" + TrimBlanks(section) + "]");
        lines.push_back(entry);
    }
    std::ostringstream out;
    for (const std::string& line : lines) {
        out << line << "\r\n";
    }
    // Opening empties the file, so the full text has to be in memory by now.
    std::ofstream file(HostPath(WinIniPath()), std::ios::binary | std::ios::trunc);
    file << out.str();
    // Closing flushes the buffered text; only after it does the stream's state show whether the
    // write succeeded.
    file.close();
    if (!file) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    return true;
}

}  // namespace platform
