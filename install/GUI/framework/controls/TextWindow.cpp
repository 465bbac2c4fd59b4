/*
 * Turns a text into an HTML page, paints it with the additions, and decides what a clicked link
 * may open. SetText stores the page and the source of its text; the toolkit lays the page out into
 * cells, which Draw paints. Draw and onMouse share the text position: one shifts the page by it,
 * the other shifts mouse positions back. A click on a link ends in OnLinkClicked, which judges the
 * target by the stored source, while files that the page needs pass through OnOpeningURL.
 */
#include "framework/controls/TextWindow.h"

#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/html/htmlcell.h>

#include <cstdio>

#include "core/DebugLog.h"
#include "core/NlsFile.h"
#include "framework/base/CustomEvents.h"
#include "framework/base/LanguageFont.h"
#include "framework/base/SystemColour.h"
#include "framework/base/WxBridge.h"
#include "framework/controls/FocusHandler.h"
#include "platform/AsciiText.h"
#include "platform/Process.h"
#include "platform/Shell.h"

namespace {

// The transparent colour of a background image.
const wxColour kTransparent(0, 255, 0);

// The colour as the page writes it: "#" and six lower-case hexadecimal digits, in quotes.
CStdStr HtmlColour(const wxColour& colour) {
    // Ten bytes are used: two quotes, the #, six digits and the final zero. (212, 208, 200) gives
    // "#d4d0c8".
    char text[16];
    std::snprintf(text, sizeof text, "\"#%02x%02x%02x\"", colour.Red(), colour.Green(),
                  colour.Blue());
    return text;
}

// The scheme of a URL ("http" of "http://h/"); empty for none. One letter before the colon is a
// drive ("C:\x"), not a scheme.
std::string_view SchemeOf(std::string_view url) {
    const size_t colon = url.find(':');
    // Also turns away a colon at index 0, which has no scheme before it.
    if (colon == std::string_view::npos || colon < 2) {
        return {};
    }
    for (size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        // A scheme starts with a letter; digits, +, - and . count only from the second character
        // on. "dir/x:y" has none because of the slash.
        if (!letter && !(i > 0 && other)) {
            return {};
        }
    }
    return url.substr(0, colon);
}

// Whether any page may open the target: a web or mail address.
bool IsWebOrMail(std::string_view target) {
    const std::string_view scheme = SchemeOf(target);
    return platform::EqualIgnoringCase(scheme, "http") ||
           platform::EqualIgnoringCase(scheme, "https") ||
           platform::EqualIgnoringCase(scheme, "mailto");
}

}  // namespace

TextWindow::TextWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                       long style)
    : wxHtmlWindow(parent, id, position, size, style, "htmlWindow") {
    SetBorders(0);
    // Handlers bound here run before those in the base class's event table. onPaint does not skip
    // its event, so the base class's paint handler does not run; onMouse skips, so the base class
    // still handles the mouse, with the position corrected.
    Bind(wxEVT_PAINT, &TextWindow::onPaint, this);
    Bind(wxEVT_LEFT_DOWN, &TextWindow::onMouse, this);
    Bind(wxEVT_LEFT_UP, &TextWindow::onMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &TextWindow::onMouse, this);
    Bind(wxEVT_MOTION, &TextWindow::onMouse, this);
}

TextWindow::~TextWindow() {
    RemoveFocusHandlers(*this);
}

void TextWindow::SetText(const CStdStr& text, const CStdStr& imageFile, TextSource source) {
    // An invalid colour means not chosen yet: the parent's colours come first, grey then replaces
    // the text colour while disabled, and the system colours fill what is still open.
    wxColour foreground;
    wxColour background;
    if (const wxWindow* parent = GetParent()) {
        if (parent->UseForegroundColour()) {
            foreground = parent->GetForegroundColour();
        }
        if (parent->UseBackgroundColour()) {
            background = parent->GetBackgroundColour();
        }
    }
    if (!IsEnabled()) {
        foreground = SystemColour(platform::kColorGrayText);
    }
    if (!foreground.IsOk()) {
        foreground = SystemColour(platform::kColorBtnText);
    }
    if (!background.IsOk()) {
        background = SystemColour(platform::kColorBtnFace);
    }
    CStdStr image;
    if (!imageFile.empty()) {
        image = "<img src=\"" + imageFile + "\">";
    }
    const CStdStr page =
        "<html><meta http-equiv=\"Content-Type\" content=\"text/html; charset=" +
        LanguageToCharset(NlsFile::GetLanguage()) + "\"><body text=" + HtmlColour(foreground) +
        " bgcolor=" + HtmlColour(background) + ">" + image + text + "</body></html>";
    // Stored before the early return below, so that the same page set again from another source
    // still changes which links may open.
    source_ = source;
    // NOTE: the owner-drawn controls set their caption each time they paint; the same page again
    // would lay it out and paint it anew for nothing, and repaint its parent without end.
    const wxString shown = ToWxString(page);
    if (shown == page_) {
        return;
    }
    page_ = shown;
    SetPage(page_);
}

void TextWindow::SetBackgroundBitmap(const wxBitmap& bitmap) {
    backgroundBitmap_ = bitmap;
    // Cleared first, so that an invalid bitmap also removes the picture drawn until now.
    maskedBitmap_ = wxBitmap();
    if (bitmap.IsOk()) {
        // Copies of a wxBitmap share their data, so a sub-bitmap of the full size gives the mask a
        // picture of its own. SetMask takes ownership of the mask.
        maskedBitmap_ = bitmap.GetSubBitmap(wxRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()));
        maskedBitmap_.SetMask(new wxMask(maskedBitmap_, kTransparent));
    }
}

void TextWindow::onPaint(wxPaintEvent& /*event*/) {
    wxPaintDC dc(this);
    // Shifts the DC by the scroll position, because Draw works in page coordinates.
    PrepareDC(dc);
    Draw(dc);
}

void TextWindow::Draw(wxDC& dc) {
    // Page coordinates of the window's top-left corner and of its last row.
    const wxPoint corner = CalcUnscrolledPosition(wxPoint(0, 0));
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (maskedBitmap_.IsOk()) {
        dc.DrawBitmap(maskedBitmap_, corner.x, corner.y, true);
    }
    if (m_Cell != nullptr) {
        dc.SetMapMode(wxMM_TEXT);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetLayoutDirection(GetLayoutDirection());
        wxHtmlRenderingInfo info;
        wxDefaultHtmlRenderingStyle style;
        info.SetSelection(m_selection);
        // Only a pointer is handed over, so the style must live until the cells are drawn.
        info.SetStyle(&style);
        m_Cell->Draw(dc, textPosition_.x, textPosition_.y, corner.y, corner.y + size.y, info);
    }
    const wxWindow* parent = GetParent();
    if (backgroundBitmap_.IsOk() && parent != nullptr && parent->HasFocus() &&
        !focusRect_.IsEmpty()) {
        dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
        // DrawRectangle also fills the inside with the brush; a transparent one keeps the page
        // visible.
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(focusRect_);
        dc.SetPen(wxNullPen);
        dc.SetBrush(wxNullBrush);
    }
}

void TextWindow::onMouse(wxMouseEvent& event) {
    // The toolkit finds the cell under the pointer in the page as laid out, unshifted.
    event.SetPosition(event.GetPosition() - textPosition_);
    event.Skip();
}

void TextWindow::OnCellMouseHover(wxHtmlCell* cell, wxCoord x, wxCoord y) {
    if (cell != nullptr && cell->GetLink(x, y) != nullptr) {
        SetCursor(wxCursor(wxCURSOR_HAND));
        // Remembered so that the default pointer is restored once, on leaving a link, and not at
        // each hover over plain text.
        handCursorShown_ = true;
    } else if (handCursorShown_) {
        SetCursor(wxNullCursor);
        handCursorShown_ = false;
    }
}

void TextWindow::OnLinkClicked(const wxHtmlLinkInfo& link) {
    const CStdStr target = FromWxString(link.GetHref());
    // An empty target is neither opened nor logged, but the parent still hears of the click below.
    if (!target.empty()) {
        if (source_ == TextSource::kTemplate || IsWebOrMail(target)) {
            platform::ShellExecute(HandleOf(this), "open", target, "", "", platform::kSwShowNormal);
        } else {
            GetDebugLog() << "TextWindow::OnLinkClicked: link not opened: " << target << std::endl;
        }
    }
    PostToParent(*this, kEvtLinkClicked);
}

wxHtmlOpeningStatus TextWindow::OnOpeningURL(wxHtmlURLType /*type*/, const wxString& url,
                                             wxString* redirect) const {
    const CStdStr path = FromWxString(url);
    // The toolkit asks again with the redirected URL. Its "file" scheme ends the exchange here;
    // without this branch the redirects would go on without end.
    if (!SchemeOf(path).empty()) {
        return wxHTML_OPEN;
    }
    const wxString host = ToWxPath(path);
    if (host.empty()) {
        return wxHTML_BLOCK;
    }
    *redirect = wxFileSystem::FileNameToURL(wxFileName(host));
    return wxHTML_REDIRECT;
}
