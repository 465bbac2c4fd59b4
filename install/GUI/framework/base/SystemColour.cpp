/*
 * Reads a display element's colour and repacks its channels for the toolkit.
 */
#include "framework/base/SystemColour.h"

wxColour SystemColour(int element) {
    const platform::ColorRef color = platform::GetSysColor(element);
    return wxColour(platform::RedOf(color), platform::GreenOf(color), platform::BlueOf(color));
}
