/*
 * Loads a list's pictures and paints each as a one-colour glyph on a coloured row. Names and
 * pictures share their index, but after a failed load there are fewer names than pictures; lookups
 * therefore go by the names, while drawing also tests the picture itself. Colours and language are
 * read at each draw, so a change shows at the next paint without loading again.
 */
#include "framework/controldata/LangBitmapList.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/log.h>

#include <algorithm>

#include "core/DebugLog.h"
#include "core/LanguageTable.h"
#include "core/NlsFile.h"
#include "framework/base/SystemColour.h"
#include "framework/base/WxBridge.h"
#include "platform/AsciiText.h"

namespace {

// A narrower picture in a right-to-left language moves left by this much more, when it would
// otherwise stand at least this far from the left edge.
constexpr int kRtlInset = 20;

// The glyph of the picture in the colour: its pixels whose green is 0, all others transparent.
wxBitmap GlyphOf(const wxImage& picture, const wxColour& colour) {
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    wxImage glyph(width, height);
    // The whole image gets the text colour; the alpha values set below alone decide which pixels
    // show. Magenta (255, 0, 255) has green 0 and turns opaque, while (0, 1, 0) turns transparent.
    glyph.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    glyph.InitAlpha();
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            glyph.SetAlpha(column, row,
                           picture.GetGreen(column, row) == 0 ? wxIMAGE_ALPHA_OPAQUE
                                                              : wxIMAGE_ALPHA_TRANSPARENT);
        }
    }
    return wxBitmap(glyph);
}

}  // namespace

bool LangBitmapList::LoadBitmaps(const CStdStr& folder, const std::vector<CStdStr>& names) {
    count_ = static_cast<int>(names.size());
    // Each name gets an empty picture at once, so an index after a failed one still exists and is
    // caught by IsOk when drawn.
    pictures_.assign(names.size(), wxImage());
    names_.clear();
    maxWidth_ = -1;
    maxHeight_ = -1;
    for (size_t i = 0; i < names.size(); ++i) {
        const CStdStr path = folder + "/" + names[i] + ".bmp";
        // The toolkit would report a file it cannot read in a box of its own.
        wxLogNull quiet;
        if (!pictures_[i].LoadFile(ToWxPath(path), wxBITMAP_TYPE_BMP)) {
            GetDebugLog() << "LangBitmapList::LoadBitmaps: cannot load the picture " << path
                          << std::endl;
            return false;
        }
        maxWidth_ = std::max(maxWidth_, pictures_[i].GetWidth());
        maxHeight_ = std::max(maxHeight_, pictures_[i].GetHeight());
        // Added only after its picture has loaded; as the first failure ends the loop, names_[i]
        // and pictures_[i] belong together.
        names_.push_back(names[i]);
    }
    return true;
}

bool LangBitmapList::DrawItem(int index, wxDC& dc, int x, int y, bool selected,
                              bool focused) const {
    if (index < 0 || index >= static_cast<int>(pictures_.size()) || !pictures_[index].IsOk()) {
        return true;
    }
    const wxImage& picture = pictures_[index];
    wxColour text = SystemColour(platform::kColorWindowText);
    wxColour background = SystemColour(platform::kColorWindow);
    // Focus counts only together with the selection; an unselected row keeps the window colours
    // either way.
    if (selected && focused) {
        text = SystemColour(platform::kColorHighlightText);
        background = SystemColour(platform::kColorHighlight);
    } else if (selected) {
        background = SystemColour(platform::kColor3dLight);
    }
    if (IsRtlLanguage(NlsFile::GetLanguage())) {
        // The caller's x is dropped here. In a list 100 wide, a picture of width 60 gives 40 and
        // moves to 20; one of width 81 gives 19 and stays there.
        x = maxWidth_ - picture.GetWidth();
        if (x > kRtlInset - 1) {
            x -= kRtlInset;
        }
    }
    dc.SetBrush(wxBrush(background, wxBRUSHSTYLE_SOLID));
    // The pen has the background's colour, so the rectangle shows no outline.
    dc.SetPen(wxPen(background, 1, wxPENSTYLE_SOLID));
    // The fill starts at 0 rather than x and spans the widest picture, so it covers what a wider
    // or differently placed drawing left in the row.
    dc.DrawRectangle(0, y, maxWidth_, picture.GetHeight());
    dc.DrawBitmap(GlyphOf(picture, text), x, y, true);
    // Takes the local brush and pen out of the caller's device context again.
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
    return true;
}

int LangBitmapList::FindName(const CStdStr& name) const {
    for (size_t i = 0; i < names_.size(); ++i) {
        if (platform::EqualIgnoringCase(names_[i], name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

CStdStr LangBitmapList::GetName(int index) const {
    if (index < 0 || index >= static_cast<int>(names_.size())) {
        return CStdStr();
    }
    return names_[index];
}
