// The texts that were the value of a password box during the run: the script functions' log
// lines and the CGF interpreter's call trace and variables dump write "****" in their place, so
// that no log line shows a password, also once the box holds another text or none.
//
// A password box (an EditBox with the toolkit's password style) remembers each value it takes,
// typed or set by the program. The texts are kept in memory only, until the program ends, and
// never handed out: the one question asked of them is IsPasswordBoxText.
//
// GUI thread only.
#pragma once

#include "core/CStdStr.h"

// Remembers the text as a value of a password box; the empty text is not remembered.
void RememberPasswordBoxText(const CStdStr& text);

// True when the text is not empty and was the value of a password box at some time during the
// run. An empty text is never a secret: it would hide every empty argument.
bool IsPasswordBoxText(const CStdStr& text);

// Forgets every text (part of the library's reset for tests).
void ForgetPasswordBoxTexts();
