// The screen's scale factor: how much larger than at the normal 96 dots per inch a template's
// pixels are drawn.
//
// Templates give positions, sizes, sashes and background pictures in the pixels of a screen at
// 96 dots per inch. On a screen set to another resolution (120 dots per inch at large fonts) they
// are multiplied by the factor. Positions and sizes always are; sashes and background pictures
// only outside the dead band around 1 (IsDpiScaled), so that a screen a little off 96 keeps the
// pictures' own pixels.
//
// Any thread.
#pragma once

// The screen's horizontal resolution (LOGPIXELSX of the desktop window's device context: the
// machine profile's dots per inch) divided by 96; 1 without a desktop, its context or a
// resolution.
float GetDpiScale();

// True when the factor is at most 0.95 or at least 1.05 (the dead band's float bounds): sashes
// and background pictures are scaled only then.
bool IsDpiScaled(float scale);

// The value times the factor, cut toward zero, held within the range of int.
int ScaleToDpi(int value, float scale);
