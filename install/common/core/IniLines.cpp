/*
 * Keeps an INI file as a plain list of text lines and classifies them afresh on each query, so
 * there is no index that an insertion could leave stale. Reading and editing a value both go
 * through one walk that yields the name's line and the section's insertion point; an edit then
 * rewrites that line or inserts after that point. Merging replays another object's lines through
 * the same two edits. The encoding found on loading is kept beside the lines and used again on
 * saving.
 */
#include "core/IniLines.h"

#include <ostream>

#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/IniFile.h"
#include "core/PathObject.h"
#include "core/TextFile.h"
#include "platform/AsciiText.h"
#include "platform/FileIo.h"

namespace {

enum class LineKind { kComment, kHeader, kValue };

// What the line is; for a header its section name, for a value line its name.
LineKind Classify(const CStdStr& line, CStdStr& name) {
    // Works on a trimmed copy, so an indented line is recognised while the stored line keeps its
    // blanks.
    CStdStr trimmed = line;
    trimmed.TrimLeft();
    trimmed.TrimRight();
    name.clear();
    if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';') {
        return LineKind::kComment;
    }
    if (IniFile::IsSectionHeader(trimmed)) {
        // "[ Main ]" has length 8, so Mid(1, 6) gives " Main " and the trims leave "Main".
        name = trimmed.Mid(1, trimmed.GetLength() - 2);
        name.TrimLeft();
        name.TrimRight();
        return LineKind::kHeader;
    }
    const int equals = trimmed.Find('=');
    name = equals < 0 ? trimmed : trimmed.Left(equals);
    name.TrimRight();
    return LineKind::kValue;
}

}  // namespace

IniLines::LoadResult IniLines::Load(const CStdStr& path) {
    lines_.clear();
    // Reset before the file is looked at, so a missing or unreadable file does not inherit the
    // encoding of an earlier load.
    encoding_ = TextFile::kEncodingAnsi;
    const PathObject file(path);
    if (!FileOp::FileExists(file)) {
        return LoadResult::kMissing;
    }
    TextFile text;
    // A folder passes the existence check above, so it is ruled out here before the open.
    if (FileOp::DirExists(PathObject(path + "\\"), false) ||
        !text.Open(path, TextFile::kModeRead, TextFile::kEncodingDetect)) {
        GetDebugLog() << "IniLines::Load: could not read " << path << std::endl;
        return LoadResult::kUnreadable;
    }
    encoding_ = text.GetEncoding();
    CStdStr line;
    while (text.ReadString(line)) {
        lines_.push_back(line);
    }
    return LoadResult::kLoaded;
}

bool IniLines::Save(const CStdStr& path) const {
    const PathObject target(path);
    std::string temp;
    // The temporary file lies in the target's own folder, so the final move is a rename within one
    // folder.
    if (platform::GetTempFileName(target.GetDir(), "ini", 0, &temp) == 0) {
        GetDebugLog() << "IniLines::Save: could not make a temporary file for " << path
                      << std::endl;
        return false;
    }
    TextFile text;
    bool written = text.Open(temp, TextFile::kModeWrite, encoding_);
    for (const CStdStr& line : lines_) {
        // After one failed write the && skips the remaining lines.
        written = written && text.WriteString(line + "\n");
    }
    // Close stands first so that it runs even after a failed write; the file has to be closed
    // before it is moved or deleted.
    written = text.Close() && written;
    if (!written || !platform::MoveFileEx(temp, path, platform::kMoveFileReplaceExisting)) {
        platform::DeleteFile(temp);
        GetDebugLog() << "IniLines::Save: could not write " << path << std::endl;
        return false;
    }
    return true;
}

int IniLines::lastHeader(const CStdStr& section) const {
    CStdStr name;
    for (int i = static_cast<int>(lines_.size()) - 1; i >= 0; --i) {
        if (Classify(lines_[i], name) == LineKind::kHeader &&
            platform::EqualIgnoringCase(name, section)) {
            return i;
        }
    }
    return -1;
}

bool IniLines::HasSection(const CStdStr& section) const {
    return lastHeader(section) >= 0;
}

void IniLines::scan(const CStdStr& section, const CStdStr& name, int& nameLine,
                    int& lastLine) const {
    nameLine = -1;
    lastLine = -1;
    bool inSection = false;
    CStdStr lineName;
    for (size_t i = 0; i < lines_.size(); ++i) {
        switch (Classify(lines_[i], lineName)) {
            case LineKind::kHeader:
                // Every header decides anew, so a section that resumes further down is picked up
                // again.
                inSection = platform::EqualIgnoringCase(lineName, section);
                break;
            case LineKind::kValue:
                if (inSection && platform::EqualIgnoringCase(lineName, name)) {
                    // A later match overwrites an earlier one, which makes the last line of a
                    // repeated name count.
                    nameLine = static_cast<int>(i);
                }
                break;
            case LineKind::kComment:
                // Skips the lastLine update, so a new name goes above the comments and blank lines
                // that trail a section.
                continue;
        }
        if (inSection) {
            lastLine = static_cast<int>(i);
        }
    }
}

bool IniLines::GetValue(const CStdStr& section, const CStdStr& name, CStdStr& value) const {
    int index = -1;
    int last = -1;
    scan(section, name, index, last);
    if (index < 0) {
        return false;
    }
    const CStdStr& line = lines_[static_cast<size_t>(index)];
    // Searched in the stored line, not the trimmed copy, because the position is used to cut that
    // line.
    const int equals = line.Find('=');
    value = equals < 0 ? CStdStr() : line.Mid(equals + 1);
    IniFile::TrimValue(value);
    return true;
}

void IniLines::appendSection(const CStdStr& section) {
    if (!lines_.empty()) {
        CStdStr last = lines_.back();
        // A last line of blanks only trims to empty and so counts as the separating blank line.
        last.TrimLeft();
        if (!last.empty()) {
            lines_.emplace_back();
        }
    }
    lines_.push_back("[" + section + "]");
}

void IniLines::AddLine(const CStdStr& section, const CStdStr& line) {
    int index = -1;
    int point = -1;
    // Only the insertion point matters here; the name result is ignored.
    scan(section, line, index, point);
    if (point < 0) {
        appendSection(section);
        point = static_cast<int>(lines_.size()) - 1;
    }
    lines_.insert(lines_.begin() + point + 1, line);
}

void IniLines::SetValue(const CStdStr& section, const CStdStr& name, const CStdStr& value) {
    int index = -1;
    int last = -1;
    scan(section, name, index, last);
    if (index < 0) {
        AddLine(section, name + "=" + value);
        return;
    }
    CStdStr& line = lines_[static_cast<size_t>(index)];
    const int equals = line.Find('=');
    if (equals < 0) {
        line.TrimRight();
        line += "=" + value;
        return;
    }
    int start = equals + 1;
    // For "Name = second" the "=" is at 5 and start ends at 7, so "Name = " is kept and the new
    // value follows.
    while (start < line.GetLength() && (line[start] == ' ' || line[start] == '\t')) {
        ++start;
    }
    line = line.Left(start) + value;
}

void IniLines::MergeFrom(const IniLines& other) {
    CStdStr section;
    bool inSection = false;
    CStdStr name;
    for (const CStdStr& line : other.lines_) {
        switch (Classify(line, name)) {
            case LineKind::kComment:
                break;
            case LineKind::kHeader:
                section = name;
                inSection = true;
                break;
            case LineKind::kValue: {
                if (!inSection) {
                    break;
                }
                const int equals = line.Find('=');
                if (equals >= 0) {
                    // Quotes stay on, unlike in GetValue, so a quoted value arrives here still
                    // quoted.
                    CStdStr value = line.Mid(equals + 1);
                    value.TrimLeft();
                    value.TrimRight();
                    SetValue(section, name, value);
                    break;
                }
                int index = -1;
                int last = -1;
                scan(section, name, index, last);
                // The match is by name, so "flag=1" here already counts as holding a bare "flag".
                if (index < 0) {
                    AddLine(section, name);
                }
                break;
            }
        }
    }
}
