// Screenshots of shown windows, compared with the reference images of the library under test.
//
// The references are testdata/screens/<name>.png of the library's folder, which ctest names in
// the environment variable VANTREL_SCREENS. Two images match when they have the same size and at
// most 1% of their pixels differ by more than 48 in a colour channel: small differences of
// antialiasing pass, a moved or missing control does not. On a mismatch (or a missing reference)
// the grab and a difference image (the differing pixels red over the reference in grey) are
// written as <name>.actual.png and <name>.diff.png to VANTREL_SCREENS_OUT, in the build folder.
// With VANTREL_SCREENS_UPDATE=1 (`make screens`) the grab is written as the new reference and
// matches.
#pragma once

#include <gtest/gtest.h>
#include <wx/image.h>

#include <string>

class wxWindow;

namespace guitest {

// Pixels that differ by more than this in a channel count as different.
inline constexpr int kChannelTolerance = 48;
// Images match when at most this share of their pixels differ (percent).
inline constexpr double kDifferingPercent = 1.0;

// What the window shows: the client area of a top-level window, all of any other, after its
// pending paints. Take it once the window is ready (WaitUntilReady, WhenReady).
wxImage GrabWindow(wxWindow& window);

// How many pixels of two images of the same size differ by more than kChannelTolerance; the
// image gets the differing pixels red over a grey copy of the expected one when diff is given.
int CountDifferingPixels(const wxImage& expected, const wxImage& actual, wxImage* diff);

// How long MatchesScreen lets the toolkit finish a window's drawing before a grab that differs
// from the reference counts (milliseconds).
inline constexpr int kSettlePatience = 2000;

// Whether the image matches the reference of the name (see above).
::testing::AssertionResult MatchesReference(const wxImage& image, const std::string& name);
// MatchesReference of GrabWindow, once the grab matches or kSettlePatience has passed.
::testing::AssertionResult MatchesScreen(wxWindow& window, const std::string& name);

}  // namespace guitest
