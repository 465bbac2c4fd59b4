/*
 * Turns a template into a live window inside its parent. CreateControl finds the type's row in
 * kTypes, gathers the resolved caption, style and direction in a Making, and lets the row's maker
 * build the control. The maker answers with a Made, which tells the common steps that follow which
 * windows take the extended style and the right-to-left layout, which font applies and whether the
 * position is mirrored. The fonts and face names are shared by all templates and built once, by
 * the first default-constructed template that finds the toolkit running.
 */
#include "framework/ControlTemplate.h"

#include <wx/app.h>
#include <wx/font.h>
#include <wx/gauge.h>
#include <wx/statbox.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "core/LanguageTable.h"
#include "core/NlsFile.h"
#include "framework/ChildWindow.h"
#include "framework/DirBrowse.h"
#include "framework/EditBox.h"
#include "framework/ExtButton.h"
#include "framework/ExtendedStyle.h"
#include "framework/FileBrowse.h"
#include "framework/FocusHandler.h"
#include "framework/LanguageFont.h"
#include "framework/SHBrowse.h"
#include "framework/SplitterWindow.h"
#include "framework/StandardText.h"
#include "framework/StyleTranslation.h"
#include "framework/TextWindow.h"
#include "framework/WindowData.h"
#include "framework/WindowRegistry.h"
#include "framework/WxBridge.h"
#include "platform/AsciiText.h"
#include "platform/Display.h"
#include "platform/TestReset.h"

namespace {

// The type codes of the template elements.
enum TypeCode : uint32_t {
    kNone = 0,
    kButton = 2,
    kComputerBrowse = 5,
    kDirBrowse = 6,
    kEditBox = 8,
    kFileBrowse = 9,
    kGauge = 10,
    kPrinterBrowse = 16,
    kSplitter = 18,
    kStaticBox = 19,
    kWindow = 20,
    kStaticText = 21,
};

constexpr int kFontPoints = 10;
constexpr const char* kFixedFace = "Courier New";
constexpr int kGaugeRange = 100;
// The dots per inch that templates are drawn for.
constexpr int kTemplateDpi = 96;
// A page always has tab traversal.
constexpr uint32_t kTabTraversal = 0x80000;
// What a plain static text always has: no border, multi-line, read-only, no vertical scroll bar.
constexpr uint32_t kStandardTextStyle = 0x200032;

// The global fonts and face names (see the header).
struct GlobalFonts {
    // Once set, the fonts and faces stay as they are, even if the language changes later; only
    // ResetFontsForTests clears it.
    bool built = false;
    CStdStr defaultFace;
    CStdStr fixedFace;
    std::unique_ptr<wxFont> defaultFont;
    std::unique_ptr<wxFont> fixedFont;
};

GlobalFonts& Fonts() {
    static auto* fonts = new GlobalFonts();  // used until the toolkit ends; never destroyed
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&ControlTemplate::ResetFontsForTests);
    return *fonts;
}

// The language text of the key; a text between two "#" counts as none.
CStdStr FaceName(const char* key) {
    const CStdStr face = NlsFile::GetString(key);
    return IsNotHashQuoted(face) ? face : CStdStr();
}

void BuildFonts() {
    GlobalFonts& fonts = Fonts();
    // The fonts need the toolkit: a template made before it runs leaves them to a later one.
    if (fonts.built || wxTheApp == nullptr) {
        return;
    }
    fonts.built = true;
    fonts.defaultFace = FaceName("DefaultFont");
    fonts.fixedFace = FaceName("FixedFont");
    const CStdStr language = NlsFile::GetLanguage();
    fonts.defaultFont = MakeLanguageFont(language, fonts.defaultFace, kFontPoints);
    // The fixed font is made from kFixedFace, not from the language's face. The language's fixed
    // face is handed on by name only, to buttons, text windows and callers of GetFixedFaceName.
    fonts.fixedFont = MakeLanguageFont(language, kFixedFace, kFontPoints);
}

// The desktop's horizontal dots per inch divided by 96; 1 without a desktop or its context.
float ScreenFactor() {
    const platform::WindowHandle desktop = platform::GetDesktopWindow();
    const platform::DeviceContext context = desktop != 0 ? platform::GetWindowDC(desktop) : 0;
    if (context == 0) {
        return 1.0f;
    }
    // At 120 dots per inch the factor is 120 / 96 = 1.25. The context is released before the
    // result is used, so each one obtained is given back.
    const int dpi = platform::GetDeviceCaps(context, platform::kLogPixelsX);
    platform::ReleaseDC(desktop, context);
    return static_cast<float>(dpi) / static_cast<float>(kTemplateDpi);
}

// The value times the factor, cut toward zero, within the range of int.
int Scale(int value, float factor) {
    // With a factor of 1.25, 101 becomes 126.25 and then 126, and -101 becomes -126. The clamp has
    // to come before the cast, because converting a double outside the range of int is undefined.
    const double scaled = std::trunc(static_cast<double>(value) * factor);
    return static_cast<int>(std::clamp<double>(scaled, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

// What the factory needs to make one control.
struct Making {
    const ControlTemplate& control;
    wxWindow* parent;
    BaseApp* application;
    int id;
    CStdStr caption;
    // The template's style, or the type's default when it gives none.
    uint32_t style;
    bool rtl;

    wxPoint position() const { return wxPoint(control.x, control.y); }
    wxSize size() const { return wxSize(control.width, control.height); }
};

// The font a control gets.
enum class FontRule { kDefault, kFixed, kNone };

// What a maker made: the control, the windows that take the template's extended style and those
// that take the right-to-left layout, the font rule, and whether the control is mirrored in its
// parent.
struct Made {
    wxWindow* control = nullptr;
    std::vector<wxWindow*> styled;
    std::vector<wxWindow*> mirrored;
    FontRule font = FontRule::kDefault;
    // When false, the control keeps its template position in right-to-left languages too.
    bool moves = true;
    // Whether the control's registry text starts as the caption.
    bool storesCaption = false;
};

// A control whose extended style and layout apply to itself.
Made Plain(wxWindow* control, bool rightToLeft) {
    Made made;
    made.control = control;
    made.styled = {control};
    if (rightToLeft) {
        made.mirrored = {control};
    }
    return made;
}

long WindowStyle(uint32_t style) {
    return TranslateStyle(StyleKind::kWindow, style);
}

// The extended style and the right-to-left layout go to the inner caption window, not to the
// button itself. The button gets its faces by name through SetFonts, so the common font step is
// switched off.
Made MakeButton(const Making& m) {
    auto* button = new ExtButton(m.parent, m.id, m.control.data, m.position(), m.size(),
                                 WindowStyle(m.style));
    GlobalFonts& fonts = Fonts();
    button->SetFonts(ToWxString(fonts.defaultFace), ToWxString(fonts.fixedFace));
    Made made;
    made.control = button;
    made.styled = {&button->GetCaptionWindow()};
    made.mirrored = {&button->GetCaptionWindow()};
    made.font = FontRule::kNone;
    return made;
}

// Serves both the computer and the printer row, which differ only in title key and kind. No window
// is offered for the right-to-left layout, but the control's position is still mirrored.
Made MakeShBrowse(const Making& m, const char* titleKey, int kind) {
    Made made = Plain(new SHBrowse(m.parent, m.id, m.control.data, NlsFile::GetString(titleKey),
                                   kind, m.position(), m.size(), WindowStyle(m.style)),
                      false);
    made.font = FontRule::kNone;
    return made;
}

// The style bits are handed over untranslated, without WindowStyle. The extended style goes to the
// button, while the right-to-left layout goes to its caption window.
Made MakeDirBrowse(const Making& m) {
    auto* button = new DirBrowse(m.parent, m.id, m.control.data, NlsFile::GetString("DirBrowse"),
                                 m.position(), m.size(), m.style);
    Made made = Plain(button, false);
    made.mirrored = {&button->GetCaptionWindow()};
    made.font = FontRule::kNone;
    return made;
}

Made MakeFileBrowse(const Making& m) {
    Made made = Plain(new FileBrowse(m.parent, m.id, m.control.data,
                                     NlsFile::GetString("FileBrowse"), m.position(), m.size(),
                                     m.style),
                      false);
    made.font = FontRule::kNone;
    return made;
}

Made MakeEditBox(const Making& m) {
    const int maxLength = m.control.data != nullptr ? m.control.data->GetMaxSize() : 0;
    Made made = Plain(new EditBox(m.parent, m.id, m.caption, m.position(), m.size(),
                                  WindowStyle(m.style), m.control.format, maxLength),
                      true);
    made.font = m.control.format.empty() ? FontRule::kDefault : FontRule::kFixed;
    // The box is given the caption when it is made; this flag has CreateControl put the same text
    // in the registry, so both start out equal.
    made.storesCaption = true;
    return made;
}

Made MakeGauge(const Making& m) {
    return Plain(new wxGauge(m.parent, m.id, kGaugeRange, m.position(), m.size(),
                             WindowStyle(m.style), wxDefaultValidator, "gauge"),
                 true);
}

Made MakeSplitter(const Making& m) {
    const auto* data = dynamic_cast<const SplitterData*>(m.control.data);
    // Without splitter data nothing is made: the empty Made has a null control, on which
    // CreateControl gives up.
    if (data == nullptr) {
        return {};
    }
    auto* splitter = new SplitterWindow(m.parent, m.id, m.position(), m.size(),
                                        TranslateStyle(StyleKind::kSplitter, m.style));
    const int mode = data->GetSplitMode();
    int sash = data->GetSashPosition();
    // A sash between left and right panes is mirrored: in a splitter 400 wide, 120 becomes 400 -
    // 120 = 280. A horizontal split has no left and right, and positions of 0 or below are passed
    // on as they are.
    if (m.rtl && sash > 0 && mode == SplitterData::kVertical) {
        sash = m.control.width - sash;
    }
    splitter->SetSashPosition(sash, true);
    // The toolkit knows two modes; a template without one keeps the toolkit's (vertical).
    if (mode == SplitterData::kHorizontal || mode == SplitterData::kVertical) {
        splitter->SetSplitMode(mode);
    }
    return Plain(splitter, false);
}

Made MakeStaticBox(const Making& m) {
    return Plain(new wxStaticBox(m.parent, m.id, ToWxString(m.caption), m.position(), m.size(),
                                 WindowStyle(m.style), "groupBox"),
                 true);
}

Made MakeWindow(const Making& m) {
    // Tab traversal is added to a style the template gives as well, not just to the default one.
    auto* page = new ChildWindow(m.parent, m.control.data, m.application, m.position(), m.size(),
                                 WindowStyle(m.style | kTabTraversal));
    page->SetId(m.id);
    Made made = Plain(page, false);
    // In a right-to-left language the page stays at its template position and is not offered for
    // the right-to-left layout.
    made.moves = false;
    return made;
}

Made MakeStaticText(const Making& m) {
    const auto* data = dynamic_cast<const TextData*>(m.control.data);
    // The plain control is used only when the data is TextData that does not force HTML and the
    // language is CJK or right-to-left; every other static text, also one without data, becomes a
    // TextWindow.
    if (data != nullptr && !data->IsForceHtml() && IsCjkOrRtlLanguage(NlsFile::GetLanguage())) {
        // kNoStyle has all bits set, so it must not be combined with others and is replaced by the
        // standard bits. A given style of 0x800000 becomes 0xA00032.
        const uint32_t style = m.control.style == ControlTemplate::kNoStyle
                                   ? kStandardTextStyle
                                   : m.control.style | kStandardTextStyle;
        auto* text = new StandardText(m.parent, m.id, m.caption, m.position(), m.size(),
                                      WindowStyle(style));
        // The colour is copied from the parent as it is at this moment.
        text->SetBackgroundColour(m.parent->GetBackgroundColour());
        return Plain(text, true);
    }
    auto* text = new TextWindow(m.parent, m.id, m.position(), m.size(), WindowStyle(m.style));
    GlobalFonts& fonts = Fonts();
    text->SetFonts(ToWxString(fonts.defaultFace), ToWxString(fonts.fixedFace));
    text->SetText(m.caption, "", TextSource::kTemplate);
    return Plain(text, true);
}

// A row of the type table: the default style and the maker.
struct TypeRow {
    uint32_t type;
    uint32_t defaultStyle;
    Made (*make)(const Making&);
};

// A type code without a row makes no control, since FindType then answers null. A new type needs
// its code, a maker and a row here; the captureless lambdas convert to the plain function pointer
// that the row holds.
const TypeRow kTypes[] = {
    {kButton, 0x200000, &MakeButton},
    {kComputerBrowse, 0x200000,
     [](const Making& m) { return MakeShBrowse(m, "ComputerBrowse", SHBrowse::kComputers); }},
    {kDirBrowse, 0x80, &MakeDirBrowse},
    {kEditBox, 0, &MakeEditBox},
    {kFileBrowse, 0x41, &MakeFileBrowse},
    {kGauge, 0x2000020, &MakeGauge},
    {kPrinterBrowse, 0x200000,
     [](const Making& m) { return MakeShBrowse(m, "PrinterBrowse", SHBrowse::kPrinters); }},
    {kSplitter, 0, &MakeSplitter},
    {kStaticBox, 0, &MakeStaticBox},
    {kWindow, 0xc0080000, &MakeWindow},
    {kStaticText, 0x2, &MakeStaticText},
};

const TypeRow* FindType(uint32_t type) {
    for (const TypeRow& row : kTypes) {
        if (row.type == type) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

// CreateControl does not build the fonts itself. If no template is default-constructed once the
// toolkit runs, the font pointers stay null and controls keep the font they were made with.
ControlTemplate::ControlTemplate() {
    BuildFonts();
}

void ControlTemplate::SetGeometry(const wxPoint& position, const wxSize& size) {
    const float factor = ScreenFactor();
    x = position.x;
    y = position.y;
    // The pair -1, -1 means the toolkit's default and must not be scaled: at a factor of 2 it
    // would turn into -2, -2 and no longer be recognised. The size below follows the same rule.
    if (position != wxDefaultPosition) {
        x = Scale(x, factor);
        y = Scale(y, factor);
    }
    width = size.x;
    height = size.y;
    if (size != wxDefaultSize) {
        width = Scale(width, factor);
        height = Scale(height, factor);
    }
}

wxWindow* ControlTemplate::CreateControl(wxWindow* parent, BaseApp* application) const {
    if (type == kNone || name.empty()) {
        return nullptr;
    }
    const bool rtl = IsRtlLanguage(NlsFile::GetLanguage());
    // The name gets its id before the type and parent are checked, so it stays registered even
    // when no control comes of it; the window is attached only at the end.
    const int id = WindowRegistry::Register(name);
    const TypeRow* row = FindType(type);
    if (row == nullptr || parent == nullptr) {
        return nullptr;
    }
    // Read before the control is made, so the mirroring below uses the parent's width as it was
    // without the new child.
    const int parentWidth = parent->GetClientSize().x;
    const Making making{*this,
                        parent,
                        application,
                        id,
                        data != nullptr ? data->GetCaption() : CStdStr(),
                        style == kNoStyle ? row->defaultStyle : style,
                        rtl};
    const Made made = row->make(making);
    wxWindow* control = made.control;
    if (control == nullptr) {
        return nullptr;
    }
    FollowParentLayout(*control);
    for (wxWindow* window : made.styled) {
        AddExtendedStyle(*window, extendedStyle);
    }
    // A template with extended style bits of its own gets just those; the language's layout is
    // applied only when it gives none.
    if (rtl && extendedStyle == 0) {
        for (wxWindow* window : made.mirrored) {
            SetRightToLeftLayout(*window);
        }
    }
    GlobalFonts& fonts = Fonts();
    // Null for makers that set their own fonts, and also while the global fonts are not built; the
    // control's font is then left alone.
    const wxFont* font = made.font == FontRule::kDefault ? fonts.defaultFont.get()
                         : made.font == FontRule::kFixed ? fonts.fixedFont.get()
                                                         : nullptr;
    if (font != nullptr) {
        control->SetFont(*font);
    }
    if (rtl && made.moves) {
        // The real rectangle is used because the toolkit may have replaced a default position or
        // size. In a parent 500 wide, a control at 20 with width 100 moves to 500 - 100 - 20 =
        // 380, which keeps its distance of 20, now from the right edge.
        const wxRect rect = control->GetRect();
        control->Move(parentWidth - rect.width - rect.x, rect.y);
    }
    PushFocusHandler(*control);
    WindowRegistry::SetWindow(id, control);
    if (made.storesCaption) {
        WindowRegistry::SetText(id, making.caption);
    }
    return control;
}

// Null until the fonts are built. The font stays owned by the globals, so callers must not delete
// it, and a pointer kept across ResetFontsForTests dangles.
const wxFont* ControlTemplate::GetDefaultFont() {
    return Fonts().defaultFont.get();
}

const wxFont* ControlTemplate::GetFixedFont() {
    return Fonts().fixedFont.get();
}

CStdStr ControlTemplate::GetDefaultFaceName() {
    return Fonts().defaultFace;
}

CStdStr ControlTemplate::GetFixedFaceName() {
    return Fonts().fixedFace;
}

void ControlTemplate::ResetFontsForTests() {
    GlobalFonts& fonts = Fonts();
    // Lets the next default-constructed template build the fonts again, from the language set by
    // then.
    fonts.built = false;
    fonts.defaultFace.clear();
    fonts.fixedFace.clear();
    fonts.defaultFont.reset();
    fonts.fixedFont.reset();
}

// Searches in template order. The pointer leads into the vector, so a later Add may invalidate it.
const ControlTemplate* ControlTemplateList::Find(const CStdStr& name) const {
    const auto found =
        std::find_if(controls_.begin(), controls_.end(), [&](const ControlTemplate& control) {
            return platform::EqualIgnoringCase(control.name, name);
        });
    return found != controls_.end() ? &*found : nullptr;
}

ControlTemplate* ControlTemplateList::Find(const CStdStr& name) {
    // Reuses the const search; casting the const away is allowed because this overload runs only
    // on a list that is not const.
    return const_cast<ControlTemplate*>(std::as_const(*this).Find(name));
}

void ControlTemplateList::CreateControls(std::vector<wxWindow*>& controls, wxWindow* parent,
                                         BaseApp* application) const {
    // Each slot belongs to the template of the same index and stays null when that one makes no
    // control, so callers must expect nulls. Earlier pointers in the vector are dropped without
    // destroying their windows.
    controls.assign(controls_.size(), nullptr);
    for (size_t i = 0; i < controls_.size(); ++i) {
        controls[i] = controls_[i].CreateControl(parent, application);
    }
}
