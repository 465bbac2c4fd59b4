// ControlTemplate and ControlTemplateList: the template of one control of a window, and the
// templates of one window in the order of the template file; the control factory.
//
// A template holds what the control is made from: its type code, position and size in pixels
// (already scaled to the screen), window style and Windows extended style, its name (the
// template element's ID, under which the control is registered), its data (not owned: the
// application owns every ControlData) and a format text (edit boxes and IP-address boxes).
// Copying a template copies every field; the data pointer is shared.
//
// The global fonts: every control that the factory makes gets the default font (the language
// text "DefaultFont" as face, 10 points, in the current language's encoding; MakeLanguageFont),
// an edit box with a format the fixed font ("Courier New", 10 points); the text windows take the
// face names "DefaultFont" and "FixedFont" for their pages. A language text written between two
// "#" counts as none. The first template made once the toolkit runs builds them; they are never
// built again, also when the language changes. A font that cannot be made stays unset, and the
// controls keep the toolkit's font.
//
// The factory (CreateControl) is the only way controls are made. By type code:
//
//   code  control                                    default style   right-to-left layout
//    1    AviWindow                                  0x80000
//    2    ExtButton (caption: the HTML fonts)        0x200000        its caption
//    3    CheckBox (registry text "false")           always 0x200000 it and its caption
//    4    ComboBox                                   0x18            yes
//    5    SHBrowse of computers                      0x200000
//    6    DirBrowse                                  0x80            its caption
//    7    IPAddressBox (see below)                   none            yes
//    8    EditBox (registry text: the caption)       0               yes
//    9    FileBrowse                                 0x41
//   10    gauge of range 100                         0x2000020       yes
//   11    GridControl, which then builds its grid    always 0x2040000
//   12    BitmapListBox (no size)                    0x88000000
//   13    ListBox                                    0x2020          yes, and it is mirrored
//   15    DropdownMenu                               0               yes
//   16    SHBrowse of printers                       0x200000
//   17    RadioButton                                0               it and its caption
//   18    SplitterWindow (data: a SplitterData)      0
//   19    static box                                 0               yes
//   20    ChildWindow (with 0x80000 always)          0xc0080000
//   21    StandardText or TextWindow (see below)     see below       yes
//   22    Tree with a line-based script, else        0x809           yes
//         TreeControl (ScriptControl::GetScriptVersion)
//
// Any other code, 14 among them, makes nothing (the name is registered all the same). A browse
// button's chooser is titled by the language text of "ComputerBrowse", "DirBrowse", "FileBrowse"
// or "PrinterBrowse"; the styles of the file and folder buttons are their dialogs' styles. Check
// boxes and radio buttons take their parent's own colours (those it was given). The template's
// extended style goes to the control; to a button's caption instead, to both a check box or radio
// button and its caption; an image list box's gains WS_EX_LEFTSCROLLBAR in a right-to-left
// language.
//
// Static text (21): with a TextData without force-HTML in a Chinese, Japanese, Korean or
// right-to-left language a StandardText (style ORed with 0x200032: no border, multi-line,
// read-only, no vertical scroll bar), on the parent's background; otherwise a TextWindow (default
// style 0x2: no scroll bars) showing the caption as a page of the template.
//
// IP-address box (7): a subnet-mask box when the format is "Subnet" (any case), starting empty.
// It takes no extended style, and its nine parts (siblings in the parent) move with it.
//
// In a right-to-left language (IsRtlLanguage of the current language) every control but a page
// (20) is moved to x = parent's client width - control's width - x, and the controls marked
// above get the right-to-left layout (SetRightToLeftLayout) unless the template gives an
// extended style. A vertical splitter's sash (when above 0) is mirrored in the template's width.
#pragma once

#include <wx/gdicmn.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/CStdStr.h"

class BaseApp;
class ControlData;
class wxFont;
class wxWindow;

struct ControlTemplate {
    // Style that says "not given": the control's kind chooses its default.
    static constexpr uint32_t kNoStyle = 0xFFFFFFFF;

    // Type 0, position and size 0, no style, no extended style, empty texts, no data. The first
    // template made once the toolkit runs builds the global fonts.
    ControlTemplate();

    // Stores the position and size scaled to the screen: each number times the desktop's
    // horizontal dots per inch divided by 96, cut toward zero; the toolkit's default position,
    // and the default size, (-1, -1) stay as they are.
    void SetGeometry(const wxPoint& position, const wxSize& size);

    // Makes the control of the template under the parent (see above): registers the name, makes
    // the control of the type with the registered id, applies the extended style, the
    // right-to-left layout and position, the font, pushes a FocusHandler onto it and stores it as
    // the registry entry's window. Null for type 0, for an empty name and without a parent, which
    // register nothing, and for a type it does not make, whose name stays registered without a
    // window. Null too, with a line in the debug log and nothing registered, for a template whose
    // control is being made further up the call (a page whose Init asks for its own window).
    wxWindow* CreateControl(wxWindow* parent, BaseApp* application) const;

    // The global fonts; null while unset.
    static const wxFont* GetDefaultFont();
    static const wxFont* GetFixedFont();
    // The face names of the text windows' pages.
    static CStdStr GetDefaultFaceName();
    static CStdStr GetFixedFaceName();
    // Forgets the global fonts, so that the next template builds them again (part of the
    // library's reset for tests).
    static void ResetFontsForTests();

    // The control's type code; 0 makes no control.
    uint32_t type = 0;
    // -1, -1: the toolkit's default position, respectively size.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    uint32_t style = kNoStyle;
    // Windows extended style bits added once the control exists; 0 for none.
    uint32_t extendedStyle = 0;
    CStdStr name;
    ControlData* data = nullptr;
    // Edit boxes: a format selects the fixed font; "IPADDRESS" masks an address. IP-address
    // boxes: "Subnet" (any case) makes a subnet-mask box.
    CStdStr format;
};

class ControlTemplateList {
  public:
    void Add(const ControlTemplate& control) { controls_.push_back(control); }
    size_t GetCount() const { return controls_.size(); }
    // The first template whose name equals the name ignoring case (classic "C" rules); null when
    // there is none.
    ControlTemplate* Find(const CStdStr& name);
    const ControlTemplate* Find(const CStdStr& name) const;

    // Makes the vector exactly as long as the list and fills place i with the control of template
    // i (ControlTemplate::CreateControl, null where it makes none), in list order.
    void CreateControls(std::vector<wxWindow*>& controls, wxWindow* parent,
                        BaseApp* application) const;

    auto begin() { return controls_.begin(); }
    auto end() { return controls_.end(); }
    auto begin() const { return controls_.begin(); }
    auto end() const { return controls_.end(); }
    ControlTemplate& operator[](size_t index) { return controls_[index]; }
    const ControlTemplate& operator[](size_t index) const { return controls_[index]; }

  private:
    std::vector<ControlTemplate> controls_;
};
