/*
 * Turns a registry tree into its key file and its access-list file and reads both back. Writing
 * goes through Walk, which hands keys to a visitor parent first, and the Append functions, which
 * add to one growing string. Reading takes lines from LineReader, gets past the header with
 * SkipHeader and resolves bracketed lines with KeyLinePath. ReadKeys changes the tree line by
 * line, so a failure leaves the earlier lines applied; ReadAccessLists parses the whole text
 * before it touches the tree. Parent first also matters for access lists: a key's inherited list
 * is derived from a parent that already has its final one.
 */
#include "platform/RegistryFile.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "platform/AsciiText.h"

namespace platform {

namespace {

constexpr std::string_view kKeyHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kAclHeader = "Vantrel Registry Access Lists 1.00";
constexpr std::string_view kEol = "\r\n";
// Tested after a comma is added and before the backslash, so a broken line holds at least 77
// characters plus the backslash. The two blanks of a continuation line count: 2 + 25 * 3 = 77, so
// such a line takes 25 bytes.
constexpr size_t kHexLineLimit = 77;

constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
}

// True only for data that reads back unchanged from quoted form. ReadData adds one NUL, so exactly
// one must end the data; empty data has none and goes out as hex.
bool IsPlainText(std::string_view data) {
    if (data.empty() || data.back() != '\0') {
        return false;
    }
    data.remove_suffix(1);
    // The explicit length 3 keeps the NUL in the search set; without it the literal would end at
    // its first character and the set would be empty.
    return data.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

// The data of a value after its "=": hex lines are continued after ",\" once the line that
// began at lineStart reaches kHexLineLimit characters, unless wrap is false.
void AppendData(std::string& out, const RegistryValueData& value, size_t lineStart, bool wrap) {
    if (value.type == kRegSz && IsPlainText(value.data)) {
        AppendQuoted(out, std::string_view(value.data).substr(0, value.data.size() - 1));
        return;
    }
    // A REG_DWORD of another size can't be expressed as eight digits without losing its length, so
    // it falls through to hex(4).
    if (value.type == kRegDword && value.data.size() == 4) {
        uint32_t number = 0;
        // The data is little-endian, so the loop starts at the highest byte: 0a 00 00 00 gives
        // 0x0000000a.
        for (int i = 3; i >= 0; --i) {
            number = (number << 8) | static_cast<unsigned char>(value.data[static_cast<size_t>(i)]);
        }
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", number);
        out += text;
        return;
    }
    if (value.type == kRegBinary) {
        out += "hex:";
    } else {
        char text[24];
        std::snprintf(text, sizeof text, "hex(%x):", value.type);
        out += text;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < value.data.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(value.data[i]);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xF];
        // No comma follows the last byte, and so no line break either; ReadHexBytes refuses a list
        // that ends in a comma.
        if (i + 1 < value.data.size()) {
            out += ',';
            if (wrap && out.size() - lineStart >= kHexLineLimit) {
                out += '\\';
                out += kEol;
                // Taken before the indent is added, so that the two blanks count towards the new
                // line's length.
                lineStart = out.size();
                out += "  ";
            }
        }
    }
}

void AppendValue(std::string& out, const RegistryValueData& value) {
    // Measured before the name, because the name and the "=" use up part of the first line: with
    // "Long"=hex: (11 characters) the break comes after 22 bytes, at 11 + 66 = 77.
    const size_t lineStart = out.size();
    if (value.name.empty()) {
        out += '@';
    } else {
        AppendQuoted(out, value.name);
    }
    out += '=';
    AppendData(out, value, lineStart, true);
    out += kEol;
}

void AppendKeyLine(std::string& out, std::string_view rootName, const std::string& path) {
    out += kEol;
    out += '[';
    out += rootName;
    if (!path.empty()) {
        out += '\\';
        out += path;
    }
    out += ']';
    out += kEol;
}

// Depth-first walk in enumeration order; visit(node, path) for every key, the root first.
template <class Node, class Visit>
void Walk(Node& node, std::string& path, Visit& visit) {
    // The node is visited before its sub-keys, so a visitor that sets a list here has done so
    // before the children derive theirs from it.
    visit(node, path);
    for (const auto& sub : node.SubKeys()) {
        // One path buffer serves the whole walk. The length is kept here and restored after the
        // recursion, so the next sibling starts from the parent's path again.
        size_t length = path.size();
        if (!path.empty()) {
            path += '\\';
        }
        path += sub->Name();
        // Naming Node explicitly keeps a const walk const; deduction would take the type from what
        // *sub yields.
        Walk<Node>(*sub, path, visit);
        path.resize(length);
    }
}

// The lines of a text in turn: CR LF or LF ends, a UTF-8 byte-order mark dropped.
class LineReader {
  public:
    explicit LineReader(std::string_view text) : rest_(text) {
        if (rest_.substr(0, 3) == "\xEF\xBB\xBF") {
            rest_.remove_prefix(3);
        }
    }

    // The next line; false after the last.
    bool Next(std::string_view* line) {
        // A text that ends in a line feed gives no extra empty line after it, since nothing is
        // left then.
        if (rest_.empty()) {
            return false;
        }
        // Without a further line feed end is npos, and substr then takes all that is left as the
        // last line.
        const size_t end = rest_.find('\n');
        *line = rest_.substr(0, end);
        if (!line->empty() && line->back() == '\r') {
            line->remove_suffix(1);
        }
        rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
        ++count_;
        return true;
    }
    // How many lines Next gave: the index of the next line.
    size_t Count() const { return count_; }

  private:
    std::string_view rest_;
    size_t count_ = 0;
};

std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// The path of a bracketed key line below the root; false when it names another root.
bool KeyLinePath(std::string_view name, std::string_view rootName, std::string_view* path) {
    // Key files write the root's name as it is given: the comparison ignoring case is seldom
    // needed.
    if (!name.starts_with(rootName) &&
        (name.size() < rootName.size() ||
         !EqualIgnoringCase(name.substr(0, rootName.size()), rootName))) {
        return false;
    }
    // The test above has shown that name is at least as long as rootName, which remove_prefix
    // requires.
    name.remove_prefix(rootName.size());
    if (name.empty()) {
        *path = name;
        return true;
    }
    // The root's name must end here: HKEY_LOCAL_MACHINEX begins with HKEY_LOCAL_MACHINE but is
    // refused, as X is no backslash.
    if (name.front() != '\\') {
        return false;
    }
    *path = name.substr(1);
    return true;
}

// Reads a quoted text at the front of s (escapes \\ and \"); s then starts after it.
bool ReadQuoted(std::string_view& s, std::string* text) {
    if (s.empty() || s.front() != '"') {
        return false;
    }
    // Callers reuse the string from line to line, so what the last call left has to go first.
    text->clear();
    for (size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        // A backslash before any other character stands for itself and is kept. The escaped pair
        // is consumed together, so in "a\\" the last quote still closes the text.
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
            *text += s[++i];
        } else if (c == '"') {
            s.remove_prefix(i + 1);
            return true;
        } else {
            *text += c;
        }
    }
    // There was no closing quote: s has not moved, but text holds what was read so far.
    return false;
}

// Reads hexadecimal digits with no prefix or sign; value is set only on success. Sixteen digits
// are the most that fit 64 bits, so the sum can't overflow before it is compared with limit.
bool ReadHexNumber(std::string_view s, uint64_t limit, uint64_t* value) {
    if (s.empty() || s.size() > 16) {
        return false;
    }
    uint64_t v = 0;
    for (char c : s) {
        int d = HexDigit(c);
        if (d < 0) {
            return false;
        }
        v = v * 16 + static_cast<uint64_t>(d);
    }
    if (v > limit) {
        return false;
    }
    *value = v;
    return true;
}

// Reads bytes separated by commas, with blanks allowed around them. An empty list is valid and
// gives empty data, which is how "hex:" reads back.
bool ReadHexBytes(std::string_view s, std::string* data) {
    data->clear();
    s = TrimSpaces(s);
    while (!s.empty()) {
        size_t comma = s.find(',');
        std::string_view item = TrimSpaces(s.substr(0, comma));
        uint64_t byte = 0;
        // One or two digits per byte: "a" is 0x0a, "123" is refused. An empty item, as in
        // "01,,02", fails inside ReadHexNumber.
        if (item.size() > 2 || !ReadHexNumber(item, 0xFF, &byte)) {
            return false;
        }
        *data += static_cast<char>(byte);
        if (comma == std::string_view::npos) {
            break;
        }
        s.remove_prefix(comma + 1);
        // After a comma another byte has to follow. Without this test the loop would simply end on
        // "01," and accept it.
        if (TrimSpaces(s).empty()) {
            return false;
        }
    }
    return true;
}

// Parses the data after "=": sets type and data, or deleted for "-".
bool ReadData(std::string_view s, uint32_t* type, std::string* data, bool* deleted) {
    *deleted = false;
    s = TrimSpaces(s);
    // Only the bare "-" deletes; a quoted one is a text. Type and data are left as they were.
    if (s == "-") {
        *deleted = true;
        return true;
    }
    if (!s.empty() && s.front() == '"') {
        // Only blanks may follow the closing quote. The NUL added below restores the terminator
        // that AppendData left out.
        if (!ReadQuoted(s, data) || !TrimSpaces(s).empty()) {
            return false;
        }
        *data += '\0';
        *type = kRegSz;
        return true;
    }
    if (s.substr(0, 6) == "dword:") {
        uint64_t number = 0;
        if (!ReadHexNumber(s.substr(6), 0xFFFFFFFFu, &number)) {
            return false;
        }
        data->clear();
        // Lowest byte first, the reverse of AppendData: 1F becomes 1f 00 00 00.
        for (int i = 0; i < 4; ++i) {
            *data += static_cast<char>((number >> (8 * i)) & 0xFF);
        }
        *type = kRegDword;
        return true;
    }
    if (s.substr(0, 4) == "hex:") {
        *type = kRegBinary;
        return ReadHexBytes(s.substr(4), data);
    }
    if (s.substr(0, 4) == "hex(") {
        // The search can't match within "hex(" itself, so close is at least 4 and close - 4
        // doesn't wrap. "hex():" gives an empty number, which ReadHexNumber refuses.
        size_t close = s.find("):");
        uint64_t number = 0;
        if (close == std::string_view::npos ||
            !ReadHexNumber(s.substr(4, close - 4), 0xFFFFFFFFu, &number)) {
            return false;
        }
        *type = static_cast<uint32_t>(number);
        return ReadHexBytes(s.substr(close + 2), data);
    }
    return false;
}

// Takes a zero-based line index and reports it counted from one. It returns false in every case,
// so a caller can fail with a single return; error may be null.
bool Fail(std::string* error, size_t line, const char* what) {
    if (error != nullptr) {
        *error = "line " + std::to_string(line + 1) + ": " + what;
    }
    return false;
}

// The first line that is not empty must be the header; the lines then go on after it.
bool SkipHeader(LineReader& lines, std::string_view header, std::string* error) {
    std::string_view line;
    while (lines.Next(&line)) {
        line = TrimSpaces(line);
        if (!line.empty()) {
            return line == header || Fail(error, lines.Count() - 1, "missing header");
        }
    }
    return Fail(error, lines.Count(), "missing header");
}

}  // namespace

std::string RegistryFile::WriteKeys(const RegistryTree& tree, std::string_view rootName,
                                    bool sortValues) {
    std::string out;
    out += kKeyHeader;
    out += kEol;
    std::string path;
    // Shared by all keys to save allocations. It points into the current node's values, hence the
    // clear for each key.
    std::vector<const RegistryValueData*> sorted;
    auto visit = [&](const RegistryKeyNode& node, const std::string& keyPath) {
        AppendKeyLine(out, rootName, keyPath);
        if (!sortValues) {
            for (const RegistryValueData& value : node.Values()) {
                AppendValue(out, value);
            }
            return;
        }
        sorted.clear();
        for (const RegistryValueData& value : node.Values()) {
            sorted.push_back(&value);
        }
        // Names are compared in folded form, so case doesn't affect the order; the default value,
        // with its empty name, comes first.
        std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) {
            return FoldRegistryName(a->name) < FoldRegistryName(b->name);
        });
        for (const RegistryValueData* value : sorted) {
            AppendValue(out, *value);
        }
    };
    Walk(tree.Root(), path, visit);
    out += kEol;
    return out;
}

std::string RegistryFile::ValueName(std::string_view name) {
    if (name.empty()) {
        return "@";
    }
    std::string out;
    AppendQuoted(out, name);
    return out;
}

std::string RegistryFile::ValueData(const RegistryValueData& value) {
    std::string out;
    // Since wrap is false, the line start of 0 is never used.
    AppendData(out, value, 0, false);
    return out;
}

bool RegistryFile::ReadKeys(std::string_view text, std::string_view rootName, RegistryTree* tree,
                            std::string* error) {
    LineReader lines(text);
    if (!SkipHeader(lines, kKeyHeader, error)) {
        return false;
    }
    // Null means that no value line may come now: before the first key line, and again after a key
    // was deleted.
    RegistryKeyNode* key = nullptr;
    // A key file lists each key after its parent and its elder siblings.
    RegistryKeyFinder finder(*tree);
    std::string joined;
    std::string name;
    std::string data;
    std::string_view line;
    while (lines.Next(&line)) {
        // Kept before continuation lines are read, so that an error in a value names the line
        // where the value began.
        const size_t first = lines.Count() - 1;
        line = TrimSpaces(line);
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']') {
                return Fail(error, first, "unterminated key name");
            }
            // The line begins with "[" and ends with "]", so it has at least two characters and
            // the subtraction can't wrap.
            std::string_view inner = line.substr(1, line.size() - 2);
            bool remove = !inner.empty() && inner.front() == '-';
            std::string_view path;
            if (!KeyLinePath(remove ? inner.substr(1) : inner, rootName, &path)) {
                return Fail(error, first, "key outside the root");
            }
            if (remove) {
                RegistryRecord record;
                record.op = RegistryRecord::kDeleteKey;
                record.path = std::string(path);
                tree->Apply(record, finder);
                // The deleted key may be the current one or lie above it, so the pointer must not
                // be used again; a value line that follows directly is refused.
                key = nullptr;
                continue;
            }
            key = finder.Make(path);
            // Make yields null for a path with an empty name inside it, such as A\\B with two
            // backslashes.
            if (key == nullptr) {
                return Fail(error, first, "empty key name");
            }
            continue;
        }
        // A value line, with its continuation lines.
        joined.assign(line);
        std::string_view next;
        while (!joined.empty() && joined.back() == '\\' && lines.Next(&next)) {
            joined.pop_back();
            joined += TrimSpaces(next);
        }
        if (key == nullptr) {
            return Fail(error, first, "value outside a key");
        }
        std::string_view rest = joined;
        // A lone backslash followed by an empty line joins to nothing, hence the test for empty.
        // The default value is stored under the empty name.
        if (!rest.empty() && rest.front() == '@') {
            name.clear();
            rest.remove_prefix(1);
        } else if (!ReadQuoted(rest, &name)) {
            return Fail(error, first, "bad value name");
        }
        // Blanks are allowed on both sides of the "="; ReadData trims those after it.
        rest = TrimSpaces(rest);
        if (rest.empty() || rest.front() != '=') {
            return Fail(error, first, "missing '='");
        }
        uint32_t type = 0;
        bool deleted = false;
        if (!ReadData(rest.substr(1), &type, &data, &deleted)) {
            return Fail(error, first, "bad value data");
        }
        if (deleted) {
            key->RemoveValue(name);
        } else {
            key->SetValue(name, type, data);
        }
    }
    return true;
}

std::string RegistryFile::WriteAccessLists(const RegistryTree& tree, std::string_view rootName) {
    std::string out;
    out += kAclHeader;
    out += kEol;
    std::string path;
    auto visit = [&](const RegistryKeyNode& node, const std::string& keyPath) {
        // Leaves out this key only; Walk still goes on to its sub-keys, which may have lists of
        // their own.
        if (node.HasInheritedAcl()) {
            return;
        }
        AppendKeyLine(out, rootName, keyPath);
        out += AclToSddl(node.GetAcl());
        out += kEol;
    };
    Walk(tree.Root(), path, visit);
    out += kEol;
    return out;
}

bool RegistryFile::ReadAccessLists(std::string_view text, std::string_view rootName,
                                   RegistryTree* tree, std::string* error) {
    LineReader lines(text);
    if (!SkipHeader(lines, kAclHeader, error)) {
        return false;
    }
    // Keyed by folded path, so an entry finds its key whatever the case of either. If a key is
    // listed twice, the later list replaces the earlier one.
    std::unordered_map<std::string, Acl> lists;
    std::string current;
    // True between a key line and its list. A list needs a key line before it, and a second list
    // for the same key line is refused. A key line with no list leaves no entry, so that key
    // inherits.
    bool inKey = false;
    std::string_view line;
    while (lines.Next(&line)) {
        const size_t i = lines.Count() - 1;
        line = TrimSpaces(line);
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            std::string_view path;
            if (line.back() != ']' ||
                !KeyLinePath(line.substr(1, line.size() - 2), rootName, &path)) {
                return Fail(error, i, "bad key name");
            }
            current = FoldRegistryName(path);
            inKey = true;
            continue;
        }
        Acl acl;
        if (!inKey || !SddlToAcl(line, &acl)) {
            return Fail(error, i, "bad access list");
        }
        lists[current] = std::move(acl);
        inKey = false;
    }
    std::string path;
    // Once every list of the file is placed, the remaining keys need no lookup.
    size_t unplaced = lists.size();
    auto visit = [&](RegistryKeyNode& node, const std::string& keyPath) {
        // Entries for keys that aren't in the tree are never placed, so with such an entry the
        // lookups go on to the end of the walk.
        auto it = unplaced != 0 ? lists.find(FoldRegistryName(keyPath)) : lists.end();
        if (it != lists.end()) {
            node.SetAcl(it->second);
            --unplaced;
        } else if (node.Parent() != nullptr) {
            // The parent was visited earlier, so ChildAcl works from the list the file gave it,
            // not from the one it had before.
            node.SetAcl(node.Parent()->ChildAcl());
        }
    };
    Walk(tree->Root(), path, visit);
    return true;
}

// The root's list is left alone and passed down level by level; any list a lower key had of its
// own is replaced.
void RegistryFile::InheritAccessLists(RegistryTree* tree) {
    std::string path;
    auto visit = [](RegistryKeyNode& node, const std::string&) {
        if (node.Parent() != nullptr) {
            node.SetAcl(node.Parent()->ChildAcl());
        }
    };
    Walk(tree->Root(), path, visit);
}

}  // namespace platform
