// Services of the engine that the install library provides: the working-directory setters that
// the Engine library exports unchanged, and the comparison of install-script versions.
#pragma once

#include <wchar.h>

#include "core/CStdStr.h"

extern "C" {

// Replace the process-wide working directory (SystemPath code 10) with the text, unchecked and
// not normalised. An empty or null text makes code 10 fall back to the program's own folder.
// The wide form converts the text to the ANSI code page first. Writes no log line.
__attribute__((visibility("default"))) void SetWorkingDirA(const char* path);
__attribute__((visibility("default"))) void SetWorkingDirW(const wchar_t* path);

}  // extern "C"

// -1, 0 or 1: both texts are split at "." and compared field by field as integers (atoi); the
// first field that differs decides. When the version runs out of fields first it is older (-1)
// if the reference still has fields, else equal (0); when the reference runs out first the
// version is newer (1). So "10.6" is older than "10.6.0", "10.6.0.1" newer, "" older than any
// non-empty reference.
int CompareScriptVersion(const CStdStr& version, const CStdStr& reference);
