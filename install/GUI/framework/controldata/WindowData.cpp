/*
 * Takes the system's colours once, at construction; the setters replace them.
 */
#include "framework/controldata/WindowData.h"

#include "framework/base/SystemColour.h"

WindowData::WindowData()
    : backgroundColour_(SystemColour(platform::kColorWindow)),
      textColour_(SystemColour(platform::kColorWindowText)) {}
