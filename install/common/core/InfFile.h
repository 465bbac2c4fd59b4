// InfFile: a Windows driver INF file, read through the INI model.
//
// The file is read once, in the constructor, in INF syntax (end-of-line ";" comments outside
// double quotes, "\" continuing a line; see IniFile) into the model without the value-only flag,
// so a line without "=" (file lists, ids) is kept as a name with an empty value. Its string table
// is gathered once: the values of [Strings], then of [Strings.<low byte of the language id>], then
// of [Strings.<language id>] (four hex digits each; the id is the number at the start of the
// current language's message "IS_LANG"), so that a language-specific section overrides the
// general one key by key. Keys are kept in lower case and looked up ignoring case.
//
// A path that begins with ".." is taken relative to the working directory (SystemPath code 10),
// each leading "..\" one folder further up; so is any other relative path that holds "..". Other
// paths are used unchanged: an absolute path with a ".." inside is folded by the file system.
//
// The install section of a model on the running platform follows the decoration rules of INF
// files (GetDecoratedSection). A file that cannot be read gives an empty model whose queries give
// empty results; nothing is reported beyond the INI reader's own log lines. Used read-only by one
// thread at a time after construction.
#pragma once

#include <vector>

#include "core/CStdStr.h"
#include "core/IniFile.h"
#include "core/IniSection.h"

class InfFile : public IniFile {
  public:
    // Resolves the path, reads the file (its name becomes the resolved path) and builds the
    // string table.
    explicit InfFile(CStdStr path);
    ~InfFile() override;

    // The value "Class" of section "Version" as written (no %key% resolution); empty when
    // missing.
    CStdStr GetClass() const;

    // The text with its %key% references replaced from the string table (keys ignoring case,
    // replacements resolved again, unknown keys left as written), then its $system variables$.
    CStdStr GetResolvedString(CStdStr text) const;

    // The name of the install section for the model on the running platform, or an empty text
    // when the file does not install the model:
    // 1. The decoration list for the platform ("amd64", "IA64" or "x86" from the processor
    //    architecture) and the OS version: NT<arch>.<major>.<minor>, NT<arch>.<major>,
    //    NT<arch>, NT.<major>.<minor>, NT.<major>, NT.
    // 2. For each [Manufacturer] value in order, split at "," (quoted fields kept whole): the
    //    first field names the models section; from Windows XP on, the first entry of the list
    //    that one of the other fields names (ignoring case) decorates it ("Mfg.NTamd64").
    // 3. In that models section, every line in file order (repeated names too): its first field
    //    is the install section, the others hardware ids. An id matches when its part behind the
    //    last "\" (upper case) equals the upper-cased model or occurs in it. An empty id, or one
    //    that ends in "\", matches nothing.
    // 4. At the first match: the install section decorated ".NT<arch>" when the file has it, else
    //    ".NT" when it has that, else the install section itself.
    CStdStr GetDecoratedSection(CStdStr model) const;

    // The path as read: unchanged, or relative to the working directory (see above).
    static CStdStr ResolvePath(const CStdStr& path);

    // The platform word of INF decorations for the processor architecture: "IA64", "amd64" or
    // "x86".
    static CStdStr GetArchitectureWord();
    // The decoration list of the running platform (step 1 of GetDecoratedSection), empty before
    // Windows XP, where models sections are not decorated.
    static std::vector<CStdStr> GetDecorations();
    // The same list on any NT-family version, also before Windows XP (for readers that match
    // decorations rather than choose a section by them).
    static std::vector<CStdStr> GetNtDecorations();
    // The fields of a line of a [Manufacturer] or models section: split at ",", quoted fields kept
    // whole and unquoted, leading blanks skipped, fields right-trimmed.
    static std::vector<CStdStr> SplitFields(const CStdStr& value);
    // The models section that the fields of a [Manufacturer] line name: the first field, decorated
    // with the first entry of decorations that one of the other fields names (ignoring case).
    // Empty for no fields.
    static CStdStr ModelsSectionOf(const std::vector<CStdStr>& fields,
                                   const std::vector<CStdStr>& decorations);

  private:
    // Fills the string table from the [Strings] sections for the current language.
    void BuildStrings();
    // Puts every value of the section, if the file has it, into the table under its lower-cased
    // name; a name already there takes the new value.
    void AddStrings(const CStdStr& sectionName);
    // The install section of the first matching line of any manufacturer's models section.
    CStdStr SearchManufacturers(const CStdStr& upperModel, const CStdStr& arch) const;
    // The install section of the first line of the models section that matches the model.
    CStdStr SearchModels(const CStdStr& sectionName, const CStdStr& upperModel,
                         const CStdStr& arch) const;

    NameValueMap strings_;
};
