// SystemColours: the colours of the display elements of Windows' colour scheme, as the template
// properties take them.
//
// A button's colours that a template does not give are the system's (the face of buttons, their
// shadow, ...), by the element numbers of Windows (COLOR_BTNFACE 15, ...). They are those of the
// scheme "Windows Standard" of Windows 2000, never the desktop theme's, so what the program draws
// is the same on every desktop and in every test.
//
// Any thread.
#pragma once

#include <wx/colour.h>

class SystemColours {
  public:
    // Display elements (the Windows COLOR_ numbers).
    static constexpr int kHighlight = 13;
    static constexpr int kButtonFace = 15;
    static constexpr int kButtonShadow = 16;
    static constexpr int kButtonHighlight = 20;
    static constexpr int kDarkShadow3d = 21;

    SystemColours() = delete;

    // The colour of the element; black for a number that names none.
    static wxColour Get(int element);
};
