// GrabWindowImage: what a shown window shows, read back from the X server.
//
// The client area of a top-level window, all of any other, after its pending paints, as the
// toolkit's connection to the server sees it after its own drawing. The GUI tests compare such
// grabs with their reference images; the program saves them when asked to record its windows.
// GUI thread only.
#pragma once

#include <wx/image.h>

class wxWindow;

wxImage GrabWindowImage(wxWindow& window);
