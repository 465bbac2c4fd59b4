// The two file helpers of the window layer: reading a whole text file into one text, and finding
// a file in a list of folders. The template reader (TEXTFILE) and the script functions use them.
//
// Neither writes the debug log: a missing file is the caller's to report. Any thread.
#pragma once

#include <vector>

#include "core/CStdStr.h"
#include "core/PathObject.h"

// Appends every line of the text file at the path (UTF-16LE after its byte-order mark, else
// 8-bit text) to the text, each followed by a line feed; what the text held stays in front.
// False, with the text untouched, when no file of that path exists (a folder is none) or it cannot
// be opened.
bool LoadTextFile(const CStdStr& path, CStdStr& text);

// Sets the path's folder to each folder of the list in turn and stops at the first that holds the
// file (FileOp::FileExists): true, the path keeping that folder. False when none holds it; the
// path then keeps the last folder tried (its own with an empty list).
bool LocateFileInDirs(PathObject& path, const std::vector<CStdStr>& folders);
