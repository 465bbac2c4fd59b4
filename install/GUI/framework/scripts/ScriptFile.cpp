/*
 * Reads a text file into sections of lines and answers key lookups on them. Load's only parsing
 * state is the section opened last; the lookups scan in file order and split the lines into name
 * and value anew on each call, so nothing is cached.
 */
#include "framework/scripts/ScriptFile.h"

#include "core/IniFile.h"
#include "core/TextFile.h"
#include "platform/AsciiText.h"

bool ScriptFile::Load(const CStdStr& path) {
    TextFile file;
    if (!file.Open(path, TextFile::kModeRead, TextFile::kEncodingDetect)) {
        return false;
    }
    // Points to an object owned through sections_, so it stays valid when that vector grows. It
    // starts null on each Load, so headerless lines of a second file don't join the last section
    // of the first.
    ScriptSection* current = nullptr;
    CStdStr line;
    int number = 0;
    while (file.ReadString(line)) {
        // Counted before any line is skipped, so the numbers match the file.
        ++number;
        line.TrimLeft();
        line.TrimRight();
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            auto section = std::make_unique<ScriptSection>();
            section->name = line.substr(1, line.size() - 2);
            current = sections_.emplace_back(std::move(section)).get();
        } else if (current != nullptr) {
            // Both vectors grow together: index i of one belongs to index i of the other.
            current->lines.push_back(line);
            current->lineNumbers.push_back(number);
        }
    }
    file.Close();
    return true;
}

const ScriptSection* ScriptFile::FindSection(const CStdStr& name) const {
    for (const std::unique_ptr<ScriptSection>& section : sections_) {
        if (platform::EqualIgnoringCase(section->name, name)) {
            return section.get();
        }
    }
    return nullptr;
}

bool ScriptFile::GetSectionValue(const ScriptSection* section, const CStdStr& key, CStdStr& value) {
    value.clear();
    if (section == nullptr) {
        return false;
    }
    for (const CStdStr& line : section->lines) {
        CStdStr name;
        CStdStr lineValue;
        if (!IniFile::parseNameValue(line, name, lineValue)) {
            continue;
        }
        IniFile::TrimValue(name);
        IniFile::TrimValue(lineValue);
        if (platform::EqualIgnoringCase(name, key)) {
            value = lineValue;
            return true;
        }
    }
    return false;
}

bool ScriptFile::GetValue(const CStdStr& section, const CStdStr& key, CStdStr& value) const {
    return GetSectionValue(FindSection(section), key, value);
}
