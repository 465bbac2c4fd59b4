// PathObject: a file-system path held as a directory part and a name part.
//
// The directory part is kept in one normal form by every setter that touches it: backslashes
// only, and one trailing backslash removed (so the root C:\ is held as C:; a text ending in two
// backslashes keeps one). The name part (a file name, a wildcard pattern, or empty for a path
// that names a folder) is stored exactly as given. The full path is formed on demand.
//
// A small value type: copied freely, kept in vectors and sorted lists, compared ignoring case as
// Windows paths are. Nothing here touches the file system or writes the debug log.
#pragma once

#include "core/CStdStr.h"

class PathObject {
  public:
    // Both parts empty.
    PathObject() = default;
    // Splits the full path with SetFullPath; when that fails (a text of white space only) both
    // parts stay empty.
    explicit PathObject(const CStdStr& fullPath);

    // The directory part becomes the text in normal form. Returns true.
    bool SetDir(const CStdStr& dir);
    // Appends a folder (or several, "a/b") to the directory part: slashes become backslashes, a
    // leading backslash is added when missing, and one trailing backslash is removed from the
    // result. An empty text changes nothing.
    void AppendDir(CStdStr dir);
    // The name part becomes the text, unchanged. Returns true.
    bool SetName(const CStdStr& name);
    // Splits a full path: white space at both ends is ignored; the directory part becomes the
    // drive and folders up to the last slash or backslash, in normal form; the name part becomes
    // the last component as it stood. A network path's \\server\share belongs to the directory.
    // False, with both parts unchanged, when nothing but white space is given.
    bool SetFullPath(const CStdStr& fullPath);

    CStdStr GetDir() const { return dir_; }
    CStdStr GetName() const { return name_; }
    // The directory part, a backslash and the name part; the directory part alone when the name
    // is empty. NOTE: a name without a directory gives "\" followed by the name.
    CStdStr GetFullPath() const;
    bool HasDir() const { return !dir_.empty(); }
    bool HasName() const { return !name_.empty(); }

    // Splits the full path into its root and the rest: the root is a drive with its colon ("C:")
    // or the server and share of a network path ("\\server\share"), the rest what follows it
    // ("\Program Files\x", empty for a root alone). False, with the root empty and the rest the
    // whole full path, for a path without a root (a relative path, "\x", a network path
    // without a share).
    bool SplitRoot(CStdStr& root, CStdStr& rest) const;

    // -1, 0 or 1: the directory parts decide, then the name parts; both compared ignoring case
    // (CompareIgnoreCase).
    int Compare(const PathObject& other) const;
    bool operator==(const PathObject& other) const { return Compare(other) == 0; }
    bool operator<(const PathObject& other) const { return Compare(other) < 0; }

    // The folder that holds what the path text names: a PathObject of the text's drive and
    // folders, with an empty name part. The directory C:\Setup\Install gives C:\Setup; C: stays
    // C:; a text with neither drive nor folder gives an empty PathObject.
    static PathObject FolderOf(const CStdStr& path);

  private:
    CStdStr dir_;
    CStdStr name_;
};
