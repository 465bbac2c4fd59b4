/*
 * Holds an INI file in memory as an ordered list of sections, which it reads, edits and writes
 * back. The list owns the sections and fixes the order of output, while an index by name, ignoring
 * case, points into it for fast lookup. Methods that add, remove or rename a section must keep the
 * two in step and raise layout_. When several sections share a name, the index holds one of them
 * and lookups see only that one.
 */
#include "core/IniFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <locale>
#include <ostream>

#include "core/DebugLog.h"
#include "core/IniSyntax.h"
#include "core/TextFile.h"
#include "platform/AsciiText.h"

namespace {

// Lines are written in chunks of about this size rather than one call per line.
constexpr size_t kWriteChunk = 64 * 1024;

using inisyntax::CType;
using inisyntax::SplitNameValue;
using inisyntax::StripInfComment;
using inisyntax::Trim;
using inisyntax::TrimRight;

// The text up to its first NUL, as C-string comparisons see it.
std::string_view UpToNul(std::string_view text) {
    // Without a NUL, find gives npos, and the minimum turns that into the full length.
    return text.substr(0, std::min(text.find('\0'), text.size()));
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// Names that NameEqual calls equal must hash alike, or the index would miss them. Both therefore
// stop at the first NUL and ignore case, and a change to one needs the same change in the other.
size_t IniFile::NameHash::operator()(std::string_view name) const {
    uint64_t hash = 14695981039346656037ull;
    for (char c : UpToNul(name)) {
        hash = (hash ^ static_cast<unsigned char>(AsciiLower(c))) * 1099511628211ull;
    }
    return static_cast<size_t>(hash);
}

bool IniFile::NameEqual::operator()(std::string_view a, std::string_view b) const {
    return platform::EqualIgnoringCase(UpToNul(a), UpToNul(b));
}

IniFile::IniFile(bool valueOnly) : encoding_(TextFile::kEncodingAnsi), valueOnly_(valueOnly) {}

// The result of Read is dropped, so an unreadable file leaves an object without sections. INF
// syntax set after this constructor comes too late for its read; such files need the other
// constructor and a separate Read.
IniFile::IniFile(const CStdStr& path, bool valueOnly) : IniFile(valueOnly) {
    fileName_ = path;
    Read(path);
}

IniFile::~IniFile() = default;

IniSection* IniFile::GetOrCreateSection(const CStdStr& name) {
    if (IniSection* section = GetSection(name)) {
        return section;
    }
    auto section = std::make_unique<IniSection>(name);
    IniSection* created = section.get();
    AddSection(std::move(section));
    return created;
}

bool IniFile::Read(const CStdStr& path) {
    return read(path, nullptr);
}

bool IniFile::ReadSections(const CStdStr& path, const std::vector<CStdStr>& names) {
    return read(path, &names);
}

// Returns false only when the file cannot be opened; a line that cannot be used is logged and
// skipped. Nothing is cleared first, so the lines are added to sections that already exist. A null
// list of names keeps every section.
bool IniFile::read(const CStdStr& path, const std::vector<CStdStr>* only) {
    TextFile file;
    if (!file.Open(path, TextFile::kModeRead, TextFile::kEncodingDetect)) {
        return false;
    }
    // The facet is fetched once for the whole file, and the locale object stays in scope to keep
    // the reference valid.
    const std::locale locale;
    const CType& ct = std::use_facet<CType>(locale);

    IniSection* current = nullptr;
    bool dropping = false;  // in a section that ReadSections leaves out
    CStdStr line;
    CStdStr joined;
    int lineNumber = 0;
    while (file.ReadString(line)) {
        ++lineNumber;
        std::string_view text = Trim(line, ct);
        if (infSyntax_) {
            // NOTE: the comment is cut from each physical line before its "\" is looked at, so a
            // "\" inside a comment continues nothing.
            joined.assign(TrimRight(StripInfComment(line), ct));
            // A line "A=x \" followed by "y" becomes "A=x y". Only the right end of each piece is
            // trimmed, so blanks before the "\" or at the start of the next line stay. Messages
            // for a joined line give the number of its last physical line.
            while (!joined.empty() && joined.back() == '\\' && file.ReadString(line)) {
                ++lineNumber;
                joined.pop_back();
                joined.append(TrimRight(StripInfComment(line), ct));
            }
            if (!joined.empty() && joined.back() == '\\') {
                joined.pop_back();  // a "\" on the last line joins nothing
            }
            text = Trim(joined, ct);
        }
        if (text.empty() || text.front() == '#' || text.front() == ';') {
            continue;
        }
        if (IsSectionHeader(text)) {
            const std::string_view name = Trim(text.substr(1, text.size() - 2), ct);
            if (name.empty()) {
                GetDebugLog() << "IniFile::Read " << path << " [line " << lineNumber
                              << "]: Empty section" << std::endl;
                continue;
            }
            dropping = only != nullptr &&
                       std::none_of(only->begin(), only->end(), [name](const CStdStr& kept) {
                           return NameEqual()(name, kept);
                       });
            // A header whose name was seen before continues the earlier section instead of
            // starting a second one.
            current = dropping ? nullptr : GetOrCreateSection(CStdStr(name));
            // Generated names start again at KEY#001 after each header.
            valueOnlyCounter_ = 0;
            continue;
        }
        // A dropped section also has no current section, so the flag is what tells its lines from
        // data before the first header.
        if (current == nullptr && !dropping) {
            GetDebugLog() << "IniFile::Read " << path << " [line " << lineNumber
                          << "]: Data found that does not belong to any section" << std::endl;
            continue;
        }
        std::string_view name;
        std::string_view value;
        if (!SplitNameValue(text, ct, name, value)) {
            GetDebugLog() << "IniFile::Read " << path << " [line " << lineNumber
                          << "]: Could not parse name=value line" << std::endl;
            continue;
        }
        // This comes after the split, so a malformed line is logged even in a section that is left
        // out.
        if (dropping) {
            continue;
        }
        if (value.empty() && valueOnly_) {
            // In value-only mode a bare line has no name of its own: its text becomes the value,
            // stored under a generated name such as KEY#001.
            current->setValue(makeKeyName(++valueOnlyCounter_), CStdStr(name));
        } else {
            current->setValue(CStdStr(name), CStdStr(value));
        }
    }
    const int32_t encoding = file.GetEncoding();
    // Write opens its file with this encoding, so a definite one is stored even when the reader
    // reports none.
    encoding_ = encoding == TextFile::kEncodingDetect ? TextFile::kEncodingAnsi : encoding;
    file.Close();
    return true;
}

bool IniFile::Write(const CStdStr& path) const {
    if (path.empty()) {
        GetDebugLog() << "IniFile::Write: empty file name!" << std::endl;
        return false;
    }
    TextFile file;
    if (!file.Open(path, TextFile::kModeWrite, encoding_)) {
        GetDebugLog() << "IniFile::Write: Failed to open " << path << " for writing." << std::endl;
        return false;
    }
    // Lines are joined into chunks; TextFile turns every line feed into CR LF either way. After a
    // failed write nothing more is written.
    CStdStr chunk;
    CStdStr value;
    bool written = true;
    for (const auto& section : sections_) {
        chunk.append("[").append(section->name_).append("]\n");
        for (const CStdStr& name : section->names_) {
            if (!section->GetValue(name, value)) {
                continue;
            }
            // Generated names contain "#" and are left out in value-only mode, so a bare line is
            // written as it was read.
            if (!valueOnly_ || name.find('#') == CStdStr::npos) {
                chunk.append(name).append("=");
            }
            chunk.append(value).append("\n");
            if (chunk.size() >= kWriteChunk) {
                written = written && file.WriteString(chunk);
                chunk.clear();
            }
        }
        chunk.append("\n");
    }
    if (!chunk.empty()) {
        written = written && file.WriteString(chunk);
    }
    // Close stands first so that it runs even after a failed write, and its own failure counts
    // too.
    written = file.Close() && written;
    if (!written) {
        GetDebugLog() << "IniFile::Write: Failed to write " << path << "." << std::endl;
        return false;
    }
    return true;
}

IniSection* IniFile::GetSection(const CStdStr& name) const {
    const auto it = index_.find(name);
    return it == index_.end() ? nullptr : it->second;
}

void IniFile::AddSection(std::unique_ptr<IniSection> section) {
    if (!section) {
        GetDebugLog() << "IniFile::AddSection: attempted to add a NULL section!" << std::endl;
        return;
    }
    ++layout_;
    sections_.push_back(std::move(section));
    indexSection(sections_.back().get());
}

// With detach the caller takes over the section; without it the section is destroyed and the
// result is null, the same as for a name that was not found.
std::unique_ptr<IniSection> IniFile::RemoveSection(const CStdStr& name, bool detach) {
    IniSection* found = GetSection(name);
    if (found == nullptr) {
        return nullptr;
    }
    const auto it = std::find_if(sections_.begin(), sections_.end(),
                                 [found](const auto& section) { return section.get() == found; });
    ++layout_;
    // The section is moved out before its slot is erased, and it must outlive unindexName, which
    // reads its name.
    std::unique_ptr<IniSection> removed = std::move(*it);
    sections_.erase(it);
    unindexName(removed->name_, removed.get());
    if (!detach) {
        removed.reset();
    }
    return removed;
}

// Fails when the new name is taken. The lookup ignores case, so a change from "abc" to "ABC" is
// refused as well.
bool IniFile::RenameSection(const CStdStr& oldName, const CStdStr& newName) {
    if (GetSection(newName) != nullptr) {
        return false;
    }
    IniSection* section = GetSection(oldName);
    if (section == nullptr) {
        return false;
    }
    ++layout_;
    // The old entry is erased by the old name, so this must happen before name_ changes.
    unindexName(section->name_, section);
    section->name_ = newName;
    section->touch();
    indexSection(section);
    return true;
}

// A missing section, a missing value and an empty value all give empty text.
CStdStr IniFile::GetValue(const CStdStr& section, const CStdStr& name) const {
    CStdStr value;
    if (const IniSection* found = GetSection(section)) {
        found->GetValue(name, value);
    }
    return value;
}

std::vector<CStdStr> IniFile::GetAllValues(const CStdStr& section, const CStdStr& name) const {
    std::vector<CStdStr> values;
    if (const IniSection* found = GetSection(section)) {
        found->GetAllValues(name, values);
    }
    return values;
}

void IniFile::SetValue(const CStdStr& section, const CStdStr& name, const CStdStr& value) {
    if (section.empty()) {
        GetDebugLog() << "IniFile::SetValue: section name cannot be empty" << std::endl;
        return;
    }
    if (name.empty()) {
        GetDebugLog() << "IniFile::SetValue: value name cannot be empty" << std::endl;
        return;
    }
    if (IniSection* found = GetOrCreateSection(section)) {
        found->SetValue(name, value);
    }
}

// The pairs are applied one after another, so a later pair works on what the earlier ones left.
void IniFile::ReplaceAll(const NameValueMap& replacements, bool rename) {
    for (const auto& section : sections_) {
        for (const auto& [search, replacement] : replacements) {
            section->ReplaceAll(search, replacement, rename);
        }
    }
}

void IniFile::Clear() {
    ++layout_;
    // The index points to the sections, so it is emptied before they are destroyed.
    index_.clear();
    sections_.clear();
}

bool IniFile::parseNameValue(const CStdStr& line, CStdStr& name, CStdStr& value) {
    return SplitNameValue(line, name, value);
}

bool IniFile::IsSectionHeader(std::string_view line) {
    return inisyntax::IsSectionHeader(line);
}

void IniFile::TrimValue(CStdStr& text) {
    const std::locale locale;
    const std::string_view trimmed = inisyntax::TrimValue(text, std::use_facet<CType>(locale));
    // The offset is taken before the text changes, and the tail is cut before the head so that it
    // stays valid. For a kept part of 3 characters at offset 2, the text is cut at 5 and then
    // loses its first 2.
    const size_t begin = static_cast<size_t>(trimmed.data() - text.data());
    text.erase(begin + trimmed.size());
    text.erase(0, begin);
}

// At least three digits are written: 7 gives "KEY#007" and 1234 gives "KEY#1234". The positive
// case builds its text without a closing NUL, so the length is passed on explicitly.
CStdStr IniFile::makeKeyName(int counter) {
    char name[32];
    if (counter < 0) {
        std::snprintf(name, sizeof name, "KEY#%03d", counter);
        return CStdStr(name);
    }
    // The digits from the end of the buffer backwards, at least three of them.
    char* const end = name + sizeof name;
    char* digits = end;
    unsigned int rest = static_cast<unsigned int>(counter);
    do {
        *--digits = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0 || end - digits < 3);
    digits -= 4;
    std::memcpy(digits, "KEY#", 4);
    return CStdStr(std::string_view(digits, static_cast<size_t>(end - digits)));
}

// An entry that already exists is kept, so a section added later under the same name does not hide
// the earlier one.
void IniFile::indexSection(IniSection* section) {
    index_.try_emplace(section->name_, section);
}

// The next section in list order with the same name, if there is one, takes over the entry. The
// leaving section is excluded because during a rename it is still in the list under its old name.
void IniFile::unindexName(std::string_view name, const IniSection* leaving) {
    index_.erase(name);
    for (const auto& section : sections_) {
        if (section.get() != leaving && NameEqual()(section->name_, name)) {
            indexSection(section.get());
            return;
        }
    }
}
