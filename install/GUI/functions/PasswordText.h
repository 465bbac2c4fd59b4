// Whether a text is that of a password box: the script functions' log lines and the call trace
// of the CGF interpreter write "****" in its place.
//
// GUI thread only.
#pragma once

#include "core/CStdStr.h"

// True when the text is not empty and equals the current text of a text control with the
// password style (wxTE_PASSWORD) in any window of the program. An empty text is never a
// secret: it would hide every empty argument while a password box is empty.
bool IsPasswordBoxText(const CStdStr& text);
