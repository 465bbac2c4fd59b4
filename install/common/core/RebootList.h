// What Windows 9x does at its next start, which it has no delayed move for: the [Rename] lines
// of WinInit.INI ("<destination>=<source>", "NUL=<file>" to delete a file), kept in a pending
// list until CommitWinInitFile writes them, and a batch file run once that removes folders.
// FileOp::replaceOnReboot fills them. Runs on the caller's thread.
#pragma once

#include <vector>

#include "core/CStdStr.h"

// Adds a line to the pending WinInit.INI [Rename] list, unless an equal line (ignoring case) is
// in it.
void addToWinInitList(const CStdStr& line);
// The pending WinInit.INI [Rename] lines in the order added.
const std::vector<CStdStr>& GetWinInitList();
// Writes the pending lines into WinInit.INI of the Windows folder: the file's other sections
// first, trimmed and without empty lines, then "[Rename]" with the pending lines followed by the
// file's earlier [Rename] lines. Empties the list; when the file cannot be written it is logged
// and the list kept. Nothing happens when no line is pending.
void CommitWinInitFile();
// Adds "rmdir" of the folder to unsttmp0.bat in the temporary folder, before its final "del" of
// itself, and registers the batch to run once at the next start (RunOnce "VntTmpDelBat").
void addToRebootBatFile(const CStdStr& folder);
// Empties the pending WinInit.INI list (also done by FileOp::ResetForTests).
void ResetRebootListForTests();
