// IniFile: the in-memory model of an INI-syntax file, and the syntax itself.
//
// Syntax, line by line, after white space at both ends is stripped:
// - an empty line, or one that begins with "#" or ";", is ignored (there are no end-of-line
//   comments: a ";" after a value belongs to the value);
// - "[name]" is a section header when its first "]" is its last character; the name is trimmed.
//   A header whose name matches an earlier section ignoring case continues that section. So a
//   value line such as "[XP]RegistryEntry,HKLM,Key,Name,[x]" stays a value line;
// - any other line is a value line of the current section, split at its first "=": the name is
//   right-trimmed, the value trimmed and stripped of one pair of enclosing double quotes. A line
//   without "=" is a name with an empty value; a line that begins with "=" is an error.
// A model in INF syntax (SetInfSyntax, which InfFile and every reader of driver and device INFs
// turn on) reads two more rules: a ";" outside double quotes starts a comment that runs to the end
// of the line, and a "\" ending a line (after its comment is cut) joins the next line to it, so
// "CopyFiles=@A.PPD   ; PPD file" gives "@A.PPD" and "Disk1=\"Setup ; Disk\"" keeps its ";".
// In a model with the value-only flag, a value line with an empty value is stored under a
// generated name "KEY#001", "KEY#002", ... (numbered per section header) with the line as its
// value, and every name containing "#" is written back as its value alone.
//
// The model keeps sections in file order and looks them up ignoring case; comments and empty
// lines are not kept. It reads and writes through TextFile and writes in the encoding it read.
// Subclasses change the section type the model creates by overriding GetOrCreateSection.
// A model is used by one thread at a time. Failures return false or null and write one debug-log
// line; nothing throws.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/CStdStr.h"
#include "core/IniSection.h"

class IniFile {
  public:
    // An empty model: no file name, ANSI encoding.
    explicit IniFile(bool valueOnly = false);
    // NOTE: without this a path given alone would convert to the value-only flag.
    explicit IniFile(const char* path) = delete;
    // An empty model named after path, which then reads the file; a file that cannot be read
    // leaves the model empty.
    // NOTE: the read runs inside this constructor, where a subclass's GetOrCreateSection is not
    // in effect yet: a subclass that creates its own section type constructs empty and calls Read.
    IniFile(const CStdStr& path, bool valueOnly);
    virtual ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // The section of that name (ignoring case), created with the plain section type and appended
    // when absent. The reader and SetValue create every section through this call.
    virtual IniSection* GetOrCreateSection(const CStdStr& name);

    // Selects the INF syntax for the next Read (true) or the INI syntax (false, the default).
    void SetInfSyntax(bool inf) { infSyntax_ = inf; }
    bool IsInfSyntax() const { return infSyntax_; }

    // Reads the file into the model, merging it with what the model holds (a section met again is
    // continued, a name met again takes the new value). Malformed lines are logged with their line
    // number and skipped. The model's encoding becomes the file's. False, with the model
    // unchanged, only when the file cannot be opened. The file name is not changed.
    bool Read(const CStdStr& path);
    // Read keeping only the sections whose names equal one of names as GetSection compares them:
    // the lines of every other section are checked (malformed ones logged as Read logs them) and
    // dropped. For a reader that needs a few sections of a large file.
    bool ReadSections(const CStdStr& path, const std::vector<CStdStr>& names);
    // Writes the whole model to path in the model's encoding: per section its header, one line per
    // name (its value as the section's GetValue gives it; a name that lookup does not find is
    // skipped) and an empty line. False (logged) for an empty path, a file that cannot be opened,
    // and a write or close that fails (after which the file may hold part of the model). The file
    // name is neither used nor changed.
    bool Write(const CStdStr& path) const;

    // The first section whose name equals name ignoring case, or null. FindSection is the same.
    IniSection* GetSection(const CStdStr& name) const;
    IniSection* FindSection(const CStdStr& name) const { return GetSection(name); }
    // Appends a section; the model owns it from now on. A second section of an existing name may
    // be added; lookups find the first. A null section is logged and ignored.
    void AddSection(std::unique_ptr<IniSection> section);
    // Takes the first section of that name out of the list, keeping the others' order. With
    // detach the caller gets it; otherwise it is deleted and null is returned. Null when absent.
    std::unique_ptr<IniSection> RemoveSection(const CStdStr& name, bool detach = false);
    // Gives the section oldName the name newName. False when a section newName exists (ignoring
    // case, so a change of case alone is refused) or no section oldName exists.
    bool RenameSection(const CStdStr& oldName, const CStdStr& newName);

    // The value through the section's GetValue; empty when the section or the name is absent.
    CStdStr GetValue(const CStdStr& section, const CStdStr& name) const;
    // Every value the name was given in the section, in line order (IniSection::GetAllValues);
    // empty when the section or the name is absent.
    std::vector<CStdStr> GetAllValues(const CStdStr& section, const CStdStr& name) const;
    // Sets the value, creating the section through GetOrCreateSection when absent. An empty
    // section or value name is logged and nothing is set.
    void SetValue(const CStdStr& section, const CStdStr& name, const CStdStr& value);
    // For every section in order and every pair of the map in its order, IniSection::ReplaceAll
    // of the pair's key by its value.
    void ReplaceAll(const NameValueMap& replacements, bool rename);
    // Deletes every section; the file name, the encoding and the value-only flag stay.
    void Clear();

    // The file name: the path given at construction or set by the owner; empty when none.
    CStdStr GetFileName() const { return fileName_; }
    void SetFileName(const CStdStr& fileName) { fileName_ = fileName; }

    // The sections in list order.
    const std::vector<std::unique_ptr<IniSection>>& GetSections() const { return sections_; }
    // A stamp that changes whenever a section is added, removed or renamed or the model is
    // cleared: a section pointer, and what GetSection answered, stay valid as long as the stamp
    // is the same.
    uint64_t GetLayoutVersion() const { return layout_; }

    // Splits a line (already stripped at both ends) at its first "=": the name right-trimmed, the
    // value through TrimValue. No "=": the line is the name, the value empty, true. "=" first:
    // both empty, false.
    static bool parseNameValue(const CStdStr& line, CStdStr& name, CStdStr& value);
    // True when a line (already stripped at both ends) is a section header: it begins with "["
    // and its first "]" is its last character.
    static bool IsSectionHeader(std::string_view line);
    // Strips white space at both ends, then one pair of enclosing double quotes when the text has
    // at least two characters and begins and ends with one.
    static void TrimValue(CStdStr& text);
    // "KEY#" followed by the counter with at least three digits.
    static CStdStr makeKeyName(int counter);

  private:
    // Case-insensitive (ASCII, as CompareIgnoreCase) hashing and equality of section names.
    struct NameHash {
        size_t operator()(std::string_view name) const;
    };
    struct NameEqual {
        bool operator()(std::string_view a, std::string_view b) const;
    };

    // Read; with only, the sections of other names are dropped (ReadSections).
    bool read(const CStdStr& path, const std::vector<CStdStr>* only);
    // Indexes section under its name unless an earlier section of that name is indexed.
    void indexSection(IniSection* section);
    // Removes the index entry of name and indexes the next section of that name, if any, other
    // than `leaving`.
    void unindexName(std::string_view name, const IniSection* leaving);

    CStdStr fileName_;
    std::vector<std::unique_ptr<IniSection>> sections_;
    int32_t encoding_;
    bool valueOnly_;
    bool infSyntax_ = false;
    int32_t valueOnlyCounter_ = 0;
    uint64_t layout_ = 0;
    // The first section of each name; keys view the sections' own names.
    std::unordered_map<std::string_view, IniSection*, NameHash, NameEqual> index_;
};
