// TextWindow: a short rich text (language texts with HTML markup, a picture, links) shown as a
// generated HTML page. It is the static text of the templates and the caption of the owner-drawn
// buttons and check boxes.
//
// SetText builds the page from the text, which keeps its markup, and an optional picture shown
// before it: the charset of the current language (LanguageToCharset), the parent's text and
// background colours (the system's button text and face while the parent has none; grey text
// while the window is disabled):
//
//   <html><meta http-equiv="Content-Type" content="text/html; charset=Windows-1252">
//   <body text="#1234ab" bgcolor="#d4d0c8"><img src="a.bmp">Hi</body></html>   (one line)
//
// A picture or another file of the page is a Windows path (relative ones from the current
// folder), resolved through the machine folder when the page loads it.
//
// A click on a link queues kEvtLinkClicked with the window's id to the parent (the control's
// "LinkClicked" section) and opens the link's target through the Windows shell ("open") when the
// target is a web or mail address (http, https, mailto) or the page's text came from a template
// or a language file (TextSource::kTemplate). A page whose text came from anywhere else (a
// control's value, which scripts, users and outside files fill) opens no other target: its click
// is logged as "TextWindow::OnLinkClicked: link not opened: <target>". The window never loads a
// link's target itself. The pointer is the hand over a link.
//
// Three additions that the owner-drawn controls set, drawn each time the window paints: a
// background image drawn first at the window's top-left corner, pure green (0, 255, 0) being
// transparent; a text position by which the whole page is shifted; a focus rectangle drawn last,
// one pixel, dotted and black, in page coordinates, while the parent window has the keyboard
// focus and a background image is set. All are zero or empty at first.
//
// The window has no border and never takes the keyboard focus. GUI thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/html/htmlwin.h>

#include "core/CStdStr.h"

// Where the text of a page came from.
enum class TextSource {
    // A control's value: anything a script, the user or an outside file may have put there.
    kValue,
    // A template or a language file: the package's own text.
    kTemplate,
};

class TextWindow : public wxHtmlWindow {
  public:
    // The factory's style: no scroll bars.
    static constexpr long kDefaultStyle = wxHW_SCROLLBAR_NEVER;

    TextWindow(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = kDefaultStyle);
    ~TextWindow() override;

    // Builds the page (see above) and shows it; image file empty for none.
    void SetText(const CStdStr& text, const CStdStr& imageFile,
                 TextSource source = TextSource::kValue);
    // The page last shown by SetText.
    const wxString& GetPage() const { return page_; }

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // The additions (see above); each takes effect at the next paint.
    void SetBackgroundBitmap(const wxBitmap& bitmap);
    const wxBitmap& GetBackgroundBitmap() const { return backgroundBitmap_; }
    void SetFocusRect(const wxRect& rect) { focusRect_ = rect; }
    const wxRect& GetFocusRect() const { return focusRect_; }
    void SetTextPosition(const wxPoint& position) { textPosition_ = position; }
    const wxPoint& GetTextPosition() const { return textPosition_; }

    // Draws the window's content on the DC: background, background image, page, focus rectangle.
    // The paint handler draws on the window; tests draw on a memory DC.
    void Draw(wxDC& dc);

    bool IsHandCursorShown() const { return handCursorShown_; }

    // The toolkit's hooks: a link clicked, the pointer over a cell, a file of the page opened.
    void OnLinkClicked(const wxHtmlLinkInfo& link) override;
    void OnCellMouseHover(wxHtmlCell* cell, wxCoord x, wxCoord y) override;
    wxHtmlOpeningStatus OnOpeningURL(wxHtmlURLType type, const wxString& url,
                                     wxString* redirect) const override;

  private:
    void onPaint(wxPaintEvent& event);
    void onMouse(wxMouseEvent& event);

    bool handCursorShown_ = false;
    TextSource source_ = TextSource::kValue;
    wxString page_;
    // As set, and a copy whose green is transparent, which is drawn.
    wxBitmap backgroundBitmap_;
    wxBitmap maskedBitmap_;
    wxRect focusRect_{0, 0, 0, 0};
    wxPoint textPosition_{0, 0};
};
