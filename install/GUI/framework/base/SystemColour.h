// SystemColour: the one place where the window layer takes the system's colours.
//
// Every control that draws itself, and every control whose colours the system chooses, asks here
// for the colour of a display element (platform::kColorBtnFace, kColorGrayText, ...). The colours
// are the machine's (platform/SystemColors.h), never the desktop theme's, so what the program
// draws is the same on every desktop, and tests fix the colours they check with
// platform::SetSysColors.
//
// Any thread.
#pragma once

#include <wx/colour.h>

#include "platform/SystemColors.h"

// The colour of the display element; black for an index that names none.
wxColour SystemColour(int element);
