/*
 * Starts a page with the system's colours, which the setters can replace.
 */
#include "framework/WindowData.h"

#include "framework/SystemColour.h"

WindowData::WindowData()
    : backgroundColour_(SystemColour(platform::kColorWindow)),
      textColour_(SystemColour(platform::kColorWindowText)) {}
