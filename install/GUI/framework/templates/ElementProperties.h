// ElementProperties: the property values of one control element of a GUI template.
//
// A control element carries its settings as property elements: the element's name is the
// property, its text the value (POSITION "10, 20", STYLE "TE_MULTILINE|TE_READONLY", CAPTION
// "%Welcome%"). The template parser hands each one to the parser of that property here, which reads
// the value, falls back where the value is malformed, and writes one debug-log line beginning
// "Parsing GUI elements: " for what the user must fix. The parser then takes the values out into
// the control's template and data.
//
// One record serves all sibling controls of a window in turn: Reset before each element clears
// every value but the kept ones (FILENAME, FUNCTION, FUNCTIONPARMS, WILDCARD, IMAGEDIR,
// IMAGEEXCEPTION, LISTSIZE, CAPTIONDISABLED), so a template may give IMAGEDIR or LISTSIZE once
// for several lists.
//
// Values:
// - Numbers: a value is split at commas into fields (leading blanks skipped, each field but the
//   last trimmed at its end); a field is read as a decimal integer with an optional sign from its
//   leading characters, 0 when it does not start with one, held within the range of int. Fields
//   beyond those used are ignored.
// - Colours: three fields red, green, blue, each its number's low 8 bits (256 is 0, -1 is 255).
//   Fewer fields give the colour's fallback: black, white, or the system colour of the button
//   element (SystemColour.h).
// - Styles: words joined by "|", looked up in upper case in the StyleNameTable and ORed; a word
//   the table does not hold adds nothing. The numbers are the templates' own (StyleNameTable.h):
//   the maker of the window translates them into the toolkit's bits, since that depends on the
//   kind of window.
// - Pictures: a name (which may hold sub-folders) in the image folder, Config\Image next to the
//   program's folder. Its extension (the part after the last "."; "BMP" without one) must be a
//   name of the StyleNameTable ("BMP", "JPG"). A name is never a pattern: "lo*o" finds nothing.
// - Texts come resolved through the language files and are resolved once more here, so a
//   reference that the first resolution produced is resolved too.
//
// GUI thread (the template parser's, at start-up).
#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <utility>

#include "core/CStdStr.h"

class StyleNameTable;

class ElementProperties {
  public:
    // The colours, by their numbers for SetColour.
    enum Colour {
        kBackgroundColour = 0,
        kTextColour = 1,
        kButtonFaceColour = 2,
        kButtonFocusColour = 3,
        kButtonShadowColour = 4,
        kButtonOutlineColour = 5,
        kColourCount
    };
    // The texts, by their numbers for SetText.
    enum Text {
        kTitle = 0,
        kCaption = 1,
        kCaptionSelected = 2,
        kCaptionClicked = 3,
        kCaptionSelectedClicked = 4,
        kCaptionDisabled = 5,
        kTextCount
    };
    // The button pictures, by their numbers for SetButtonImage.
    enum ButtonImage {
        kUpImage = 0,
        kDownImage = 1,
        kDisabledImage = 2,
        kFocusImage = 3,
        kButtonImageCount
    };

    // The style that leaves the control's kind its default.
    static constexpr uint32_t kDefaultStyle = 0xFFFFFFFF;
    // The main window's style after Reset: the default frame style of the templates' numbers
    // (system menu, resize border, minimize and maximize boxes, caption, clip children).
    static constexpr uint32_t kDefaultFrameStyle = 0x20400E40;
    // The list size of a record into which no LISTSIZE was parsed yet: the image list's own.
    static constexpr int kDefaultListSize = 10;
    // The beginning of every debug-log line about a template's values.
    static constexpr const char* kLogPrefix = "Parsing GUI elements: ";

    // Every text empty, every colour unset, positions and sizes 0. Fills the StyleNameTable that
    // all records share when it is still empty.
    ElementProperties();

    // Gives every field but the kept ones its value before an element: no pictures or texts, the
    // button text position and focus rectangle 0, background black, text white, the toolkit's
    // default position and size (-1, -1), style kDefaultStyle (kDefaultFrameStyle for the main
    // window), extended style 0, sash 0, mode -1, max size 0, flags off, no mask, and the button
    // colours of the system: face COLOR_BTNFACE, focus COLOR_3DDKSHADOW, shadow COLOR_BTNSHADOW,
    // outline COLOR_BTNHIGHLIGHT.
    void Reset(bool mainWindow);

    // POSITION: x and y from two fields; with fewer, logs "Position property is not defined
    // correctly.", keeps the position and returns false.
    bool SetPosition(CStdStr text);
    // SIZE: width and height from two fields; with fewer, the toolkit's default size (-1, -1).
    void SetSize(CStdStr text);
    // BGCOLOR, FGCOLOR, BUTTONCOLOR...: the colour of that number (see above); fallbacks with
    // fewer than three fields: black, white, COLOR_BTNFACE, COLOR_HIGHLIGHT, COLOR_BTNSHADOW,
    // COLOR_BTNHIGHLIGHT. Another number changes nothing.
    void SetColour(int colour, CStdStr text);
    // STYLE: the text resolved through the language files, then its words ORed (see above); no
    // word known gives 0, not the kind's default.
    void SetStyle(CStdStr text);
    // EXSTYLE: the same for the extended style.
    void SetExStyle(CStdStr text);
    // MODE: the whole text in upper case looked up (no splitting); false, mode unchanged, when
    // the table does not hold it.
    bool SetMode(CStdStr text);
    // SASH: the leading integer, multiplied by the screen's factor outside its dead band
    // (DpiScale.h).
    void SetSash(CStdStr text);
    // MAXSIZE: the leading integer.
    void SetMaxSize(CStdStr text);
    // BUTTONTEXTPOSITION: x and y from two fields; with fewer, logs "Button Text Position property
    // is not defined correctly." and keeps the position.
    void SetButtonTextPosition(CStdStr text);
    // BUTTONFOCUSRECT: x, y, width and height from four fields; with fewer, logs "Button Focus
    // Rect property is not defined correctly." and keeps the rectangle.
    void SetButtonFocusRect(CStdStr text);
    // IMAGE: the picture's full path in the image folder. An extension the table does not hold
    // logs "Image format not supported: <EXT>(Filename: <text>)" and returns false, the picture
    // unchanged; a file that does not exist logs "Image file not found: <path>", empties the
    // picture and returns false.
    bool SetImage(CStdStr text);
    // BUTTONUPIMAGE, ...: the same, but an unknown extension is logged and the steps go on, and a
    // missing file is logged and leaves the picture as it was.
    void SetButtonImage(int image, CStdStr text);
    // TEXTFILE: a name without folder is looked for in the configuration folder, then in the folder
    // that holds the program's folder; a path with a folder is taken as written. A file found
    // replaces the caption with its lines, each ended by "\n". A name found in neither folder
    // logs "Text file not found:<text>" and keeps the caption; a file that cannot be read logs the
    // same and leaves the caption empty. False after either.
    bool SetTextFile(CStdStr text);
    // TITLE, CAPTION, ...: the text without its leading white space, resolved once more.
    void SetText(int number, CStdStr text);
    // IMAGEDIR, IMAGEEXCEPTION, MASK: stored as they are.
    void SetImageDir(CStdStr text) { imageDir_ = std::move(text); }
    void SetImageException(CStdStr text) { imageException_ = std::move(text); }
    void SetMask(CStdStr text) { mask_ = std::move(text); }
    // WILDCARD: resolved once more and stored.
    void SetWildcard(CStdStr text);

    wxColour GetBackgroundColour() const { return colours_[kBackgroundColour]; }
    wxColour GetTextColour() const { return colours_[kTextColour]; }
    wxColour GetButtonFaceColour() const { return colours_[kButtonFaceColour]; }
    wxColour GetButtonFocusColour() const { return colours_[kButtonFocusColour]; }
    wxColour GetButtonShadowColour() const { return colours_[kButtonShadowColour]; }
    wxColour GetButtonOutlineColour() const { return colours_[kButtonOutlineColour]; }
    CStdStr GetTitle() const { return texts_[kTitle]; }
    CStdStr GetCaption() const { return texts_[kCaption]; }
    CStdStr GetCaptionSelected() const { return texts_[kCaptionSelected]; }
    CStdStr GetCaptionClicked() const { return texts_[kCaptionClicked]; }
    CStdStr GetCaptionSelectedClicked() const { return texts_[kCaptionSelectedClicked]; }
    CStdStr GetCaptionDisabled() const { return texts_[kCaptionDisabled]; }
    CStdStr GetFunctionParms() const { return functionParms; }
    CStdStr GetWildcard() const { return wildcard_; }
    CStdStr GetImageDir() const { return imageDir_; }
    CStdStr GetImageException() const { return imageException_; }
    CStdStr GetMask() const { return mask_; }
    // The picture as the toolkit loads it: its host path (WxBridge.h); empty for none.
    wxString GetImage() const;
    // The picture's Windows path; empty for none.
    CStdStr GetImagePath() const { return image_; }

    // Read directly by the template parser.
    CStdStr buttonImages[kButtonImageCount];  // full Windows paths
    wxPoint buttonTextPosition;
    wxRect buttonFocusRect;
    wxPoint position;
    wxSize size;
    uint32_t style = kDefaultStyle;
    uint32_t exStyle = 0;
    int sash = 0;
    int mode = -1;
    int maxSize = 0;

    // Stored and read directly by the template parser; the first four are kept by Reset.
    CStdStr fileName;
    CStdStr function;
    CStdStr functionParms;
    int listSize = kDefaultListSize;
    bool forceHtml = false;
    bool mouseOverFocus = false;
    bool focusDotOnly = false;
    bool skipHighlight = false;

  private:
    // The OR of the words' numbers (SetStyle, SetExStyle).
    static uint32_t ParseStyle(const CStdStr& text);

    wxColour colours_[kColourCount];
    CStdStr texts_[kTextCount];
    CStdStr image_;
    CStdStr wildcard_;
    CStdStr imageDir_;
    CStdStr imageException_;
    CStdStr mask_;
};
