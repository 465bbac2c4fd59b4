// ScriptFile: the GUI script file in sections of lines.
//
// A line made of a name between "[" and "]" (after trimming) opens a section; the lines after it
// belong to it, each trimmed at both ends. Empty lines and lines whose first character is ";" or
// "#" are dropped (a ";" or "#" later in a line is part of it), and so are lines before the first
// header. A header keeps the text between its brackets as the section's name, blanks included.
// The file knows nothing of the script language: the lines stay text. Sections are looked up
// ignoring case; of two sections of one name the first is found.
//
// GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "core/CStdStr.h"

struct ScriptSection {
    std::vector<CStdStr> lines;
    CStdStr name;
    // The line of the file, counted from 1, that each of the lines was read from.
    std::vector<int> lineNumbers;
};

class ScriptFile {
  public:
    ScriptFile() = default;
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;

    // Removes every section.
    void Clear() { sections_.clear(); }
    // Appends the sections of the file (a Windows path; 8-bit text, or UTF-16LE after the bytes
    // FF FE) to those already held. False only when the file cannot be opened (logged by
    // TextFile); an empty file gives no section and true.
    bool Load(const CStdStr& path);

    // The first section of the name, ignoring case; null when there is none. Valid until Clear.
    const ScriptSection* FindSection(const CStdStr& name) const;
    // The value of the first line of the section whose name (the part before its first "=")
    // equals the key ignoring case: name and value trimmed and each freed of one pair of
    // enclosing double quotes, after the value lost one such pair already (so a value loses up
    // to two nested pairs). A line without "=" is a name with an empty value; a line that starts
    // with "=" names nothing. False, with an empty value, for a null section or no such line.
    static bool GetSectionValue(const ScriptSection* section, const CStdStr& key, CStdStr& value);
    // GetSectionValue of FindSection.
    bool GetValue(const CStdStr& section, const CStdStr& key, CStdStr& value) const;

    const std::vector<std::unique_ptr<ScriptSection>>& GetSections() const { return sections_; }

  private:
    std::vector<std::unique_ptr<ScriptSection>> sections_;
};
