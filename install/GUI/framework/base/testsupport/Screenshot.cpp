/*
 * Judges a window's picture against a PNG reference, or writes the reference anew when the
 * environment asks for it. MatchesScreen first grabs again and again until a grab matches or its
 * short wait ends, then takes one more grab and leaves the verdict to MatchesReference. Both use
 * the same pixel count and the same limit, and a picture that fails the comparison is saved for
 * inspection.
 */
#include "framework/base/testsupport/Screenshot.h"

#include "framework/base/ScreenGrab.h"
#include "framework/base/testsupport/GuiTest.h"

#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace guitest {

namespace {

// An unset variable reads the same as an empty one.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool Save(const wxImage& image, const std::filesystem::path& path) {
    std::error_code error;
    // The error is not looked at here: when the folder cannot be made, SaveFile fails and its
    // result tells the caller.
    std::filesystem::create_directories(path.parent_path(), error);
    return image.SaveFile(wxString::FromUTF8(path.string()), wxBITMAP_TYPE_PNG);
}

// Whether two images of the same size match (see the header).
bool Alike(const wxImage& expected, const wxImage& actual, wxImage* diff, int* differing) {
    // The sizes come first because the count reads both images at the same coordinates. When they
    // differ, neither diff nor differing is written.
    if (expected.GetSize() != actual.GetSize()) {
        return false;
    }
    *differing = CountDifferingPixels(expected, actual, diff);
    // Both sides are the percentage multiplied by the pixel count, which avoids a division. With
    // 50 differing pixels in an image of 200x100, 5000 is compared with 20000 times the limit, so
    // the images match from a limit of 0.25 percent up.
    return *differing * 100.0 <= actual.GetWidth() * actual.GetHeight() * kDifferingPercent;
}

// The reference image of the name, when there is one.
bool LoadReference(const std::string& name, wxImage* image) {
    const std::filesystem::path reference =
        std::filesystem::path(Environment("VANTREL_SCREENS")) / (name + ".png");
    // A reference that exists but cannot be loaded as PNG counts as none.
    return std::filesystem::exists(reference) &&
           image->LoadFile(wxString::FromUTF8(reference.string()), wxBITMAP_TYPE_PNG);
}

}  // namespace

wxImage GrabWindow(wxWindow& window) {
    return GrabWindowImage(window);
}

// Walks the expected image's width and height, so actual must be at least as large; Alike ensures
// equal sizes before it calls this.
int CountDifferingPixels(const wxImage& expected, const wxImage& actual, wxImage* diff) {
    const int width = expected.GetWidth();
    const int height = expected.GetHeight();
    // The diff starts as a grey copy of the expected image, so that the red pixels set below stand
    // out while the window stays recognisable.
    if (diff != nullptr) {
        *diff = expected.ConvertToGreyscale();
    }
    int differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int channels[3][2] = {{expected.GetRed(x, y), actual.GetRed(x, y)},
                                        {expected.GetGreen(x, y), actual.GetGreen(x, y)},
                                        {expected.GetBlue(x, y), actual.GetBlue(x, y)}};
            bool differs = false;
            for (const auto& channel : channels) {
                // One channel beyond the tolerance is enough, and a difference equal to the
                // tolerance still passes. A pixel that is off in all three channels counts once.
                differs = differs || std::abs(channel[0] - channel[1]) > kChannelTolerance;
            }
            if (differs) {
                ++differing;
                if (diff != nullptr) {
                    diff->SetRGB(x, y, 255, 0, 0);
                }
            }
        }
    }
    return differing;
}

::testing::AssertionResult MatchesReference(const wxImage& image, const std::string& name) {
    const std::string references = Environment("VANTREL_SCREENS");
    if (references.empty()) {
        return ::testing::AssertionFailure()
               << "VANTREL_SCREENS is not set: run the test program through ctest";
    }
    const std::filesystem::path reference = std::filesystem::path(references) / (name + ".png");
    // Only the exact value "1" turns on writing. The image is then not compared with the old
    // reference, which is overwritten.
    if (Environment("VANTREL_SCREENS_UPDATE") == "1") {
        if (!Save(image, reference)) {
            return ::testing::AssertionFailure() << "cannot write " << reference;
        }
        return ::testing::AssertionSuccess() << "wrote " << reference;
    }

    // With the variable unset the path is empty, and the pictures go to the working directory.
    const std::filesystem::path out = Environment("VANTREL_SCREENS_OUT");
    const std::filesystem::path actualPath = out / (name + ".actual.png");
    wxImage expected;
    if (!LoadReference(name, &expected)) {
        Save(image, actualPath);
        return ::testing::AssertionFailure()
               << "no reference " << reference << "; the screen is in " << actualPath
               << " (make screens writes the references)";
    }
    // Alike would also refuse unequal sizes, but without a count or a diff image to report; here
    // the message can name both sizes.
    if (expected.GetSize() != image.GetSize()) {
        Save(image, actualPath);
        return ::testing::AssertionFailure()
               << name << ": the screen is " << image.GetWidth() << "x" << image.GetHeight()
               << ", the reference " << expected.GetWidth() << "x" << expected.GetHeight()
               << "; see " << actualPath;
    }
    wxImage diff;
    int differing = 0;
    if (Alike(expected, image, &diff, &differing)) {
        return ::testing::AssertionSuccess();
    }
    const int total = image.GetWidth() * image.GetHeight();
    const std::filesystem::path diffPath = out / (name + ".diff.png");
    Save(image, actualPath);
    Save(diff, diffPath);
    return ::testing::AssertionFailure()
           << name << ": " << differing << " of " << total << " pixels differ; see " << actualPath
           << " and " << diffPath;
}

::testing::AssertionResult MatchesScreen(wxWindow& window, const std::string& name) {
    // The toolkit places and paints some changes (a moved child, a new caption) at its next
    // layout, after the window's own paint: a grab that does not match yet is taken again while
    // the toolkit runs, for a short while, before it counts.
    wxImage expected;
    // Without a reference there is nothing to wait for, and MatchesReference reports the lack at
    // once. When references are being written, the first grab is the one that is saved.
    if (Environment("VANTREL_SCREENS_UPDATE") != "1" && LoadReference(name, &expected)) {
        // The result of the wait is dropped, since a timeout is no failure by itself: the last
        // grab decides.
        RunFor(
            [&] {
                int differing = 0;
                // These tries need only a yes or no, so no diff image is made for them.
                return Alike(expected, GrabWindow(window), nullptr, &differing);
            },
            kSettlePatience);
    }
    return MatchesReference(GrabWindow(window), name);
}

}  // namespace guitest
