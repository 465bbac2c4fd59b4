// IniLines: an INI-syntax file edited line by line, for files that belong to others.
//
// IniFile rebuilds a file from its model and so drops comments, blank lines, repeated names and
// the layout. IniLines keeps every line as it was read and changes only the lines it is asked to:
// a value is set by rewriting the text after the "=" of its line, a new name is inserted after the
// last name of its section, a new section is appended at the end. The file keeps its encoding
// (ANSI, or UTF-16LE with its byte-order mark; TextFile).
//
// Lines are read with IniFile's syntax: after trimming, an empty line or one beginning with "#" or
// ";" is a comment; "[name]" is a section header when its first "]" is its last character; any
// other line belongs to the current section, its name being the text before the first "=" (the
// whole line when it has none). Sections and names are found ignoring case. A section whose header
// occurs more than once is one section, as IniFile reads it; of a name that occurs more than once
// the last line counts, as IniFile reads it, and only that line is changed.
//
// Saving writes a temporary file in the file's folder and renames it over the file, so that the
// file is either the old or the new one. One thread at a time; failures return false and write
// one debug-log line.
#pragma once

#include <cstdint>
#include <vector>

#include "core/CStdStr.h"

class IniLines {
  public:
    enum class LoadResult { kLoaded, kMissing, kUnreadable };

    IniLines() = default;

    // Reads the file at the Windows path, replacing what the object held. A file that does not
    // exist gives an empty object (ANSI); one that exists but cannot be read (a folder, a file
    // that does not open) leaves the object empty and is logged.
    LoadResult Load(const CStdStr& path);
    // Writes every line, each ended by CR LF, in the encoding read; false (logged) when the file
    // cannot be written, the old file then being untouched.
    bool Save(const CStdStr& path) const;

    // True when a header of the section exists.
    bool HasSection(const CStdStr& section) const;
    // The value of the name's last line in the section, trimmed and stripped of one pair of
    // enclosing double quotes (as IniFile reads it); false when the section has no such line.
    bool GetValue(const CStdStr& section, const CStdStr& name, CStdStr& value) const;
    // Sets the value: the name's last line in the section keeps its text up to the "=" and the
    // blanks after it, and takes the value; a line without "=" gets "=" and the value. A name the
    // section lacks is inserted after the section's last name line (right after its last header
    // when it has none); a missing section is appended at the end, after a blank line when the
    // file does not end in one.
    void SetValue(const CStdStr& section, const CStdStr& name, const CStdStr& value);
    // Inserts a line into the section as SetValue inserts a new name (creating the section).
    void AddLine(const CStdStr& section, const CStdStr& line);

    // Merges another file into this one: each name=value line of the other sets that value here
    // (SetValue), each line without "=" is added to its section (AddLine) unless the section
    // already holds that line; comments and lines before the first header are passed over.
    void MergeFrom(const IniLines& other);

    const std::vector<CStdStr>& GetLines() const { return lines_; }
    int32_t GetEncoding() const { return encoding_; }

  private:
    // The index of the section's last header, or -1.
    int lastHeader(const CStdStr& section) const;
    // One walk over the lines: nameLine is the index of the name's last line in the section (-1
    // when absent), lastLine the index after which a new line of the section goes, its last name
    // line or else its last header (-1 when the section is missing).
    void scan(const CStdStr& section, const CStdStr& name, int& nameLine, int& lastLine) const;
    // Appends "[section]" at the end, after a blank line when the file does not end in one.
    void appendSection(const CStdStr& section);

    std::vector<CStdStr> lines_;
    int32_t encoding_ = 1;  // TextFile::kEncodingAnsi
};
