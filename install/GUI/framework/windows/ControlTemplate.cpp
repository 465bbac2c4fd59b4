#include "framework/windows/ControlTemplate.h"

#include <wx/app.h>
#include <wx/font.h>
#include <wx/gauge.h>
#include <wx/statbox.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/DebugLog.h"
#include "core/LanguageTable.h"
#include "core/NlsFile.h"
#include "framework/base/DpiScale.h"
#include "framework/base/ExtendedStyle.h"
#include "framework/base/LanguageFont.h"
#include "framework/base/StyleTranslation.h"
#include "framework/base/WindowScripts.h"
#include "framework/base/WxBridge.h"
#include "framework/controldata/WindowData.h"
#include "framework/controls/AviWindow.h"
#include "framework/controls/BitmapListBox.h"
#include "framework/controls/CheckBox.h"
#include "framework/controls/ComboBox.h"
#include "framework/controls/DirBrowse.h"
#include "framework/controls/DropdownMenu.h"
#include "framework/controls/EditBox.h"
#include "framework/controls/ExtButton.h"
#include "framework/controls/FileBrowse.h"
#include "framework/controls/FocusHandler.h"
#include "framework/controls/GridControl.h"
#include "framework/controls/IPAddressBox.h"
#include "framework/controls/ListBox.h"
#include "framework/controls/RadioButton.h"
#include "framework/controls/SHBrowse.h"
#include "framework/controls/SplitterWindow.h"
#include "framework/controls/StandardText.h"
#include "framework/controls/TextWindow.h"
#include "framework/controls/Tree.h"
#include "framework/controls/TreeControl.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/windows/ChildWindow.h"
#include "framework/windows/ControlType.h"
#include "platform/AsciiText.h"
#include "platform/TestReset.h"

namespace {

// The type codes of the template elements.
using namespace control_type;

constexpr int kFontPoints = 10;
constexpr const char* kFixedFace = "Courier New";
constexpr int kGaugeRange = 100;
// A page always has tab traversal.
constexpr uint32_t kTabTraversal = 0x80000;
// The styles of check boxes and grids, whatever the template says: no border; a simple border and
// every key to the grid.
constexpr uint32_t kCheckBoxStyle = 0x200000;
constexpr uint32_t kGridStyle = 0x2040000;
// What an image list box's extended style gains in a right-to-left language: the scroll bar on
// the left (WS_EX_LEFTSCROLLBAR).
constexpr uint32_t kLeftScrollBar = 0x4000;
// The format of a subnet-mask IP-address box.
constexpr const char* kSubnetFormat = "Subnet";
// What a plain static text always has: no border, multi-line, read-only, no vertical scroll bar.
constexpr uint32_t kStandardTextStyle = 0x200032;

// The global fonts and face names (see the header).
struct GlobalFonts {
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
    fonts.fixedFont = MakeLanguageFont(language, kFixedFace, kFontPoints);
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
    // Bits that the styled windows take besides the template's extended style.
    uint32_t extraExtendedStyle = 0;
    std::vector<wxWindow*> mirrored;
    FontRule font = FontRule::kDefault;
    bool moves = true;
    // The control's registry text to start with, when it has one.
    std::optional<CStdStr> registryText;
    // Run last: whether the right-to-left layout was given, and how far the control moved.
    std::function<void(bool laidOutRightToLeft, int moved)> finish;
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

Made MakeButton(const Making& m) {
    auto* button =
        new ExtButton(m.parent, m.id, m.control.data, m.position(), m.size(), WindowStyle(m.style));
    GlobalFonts& fonts = Fonts();
    button->SetFonts(ToWxString(fonts.defaultFace), ToWxString(fonts.fixedFace));
    Made made;
    made.control = button;
    made.styled = {&button->GetCaptionWindow()};
    made.mirrored = {&button->GetCaptionWindow()};
    made.font = FontRule::kNone;
    return made;
}

Made MakeShBrowse(const Making& m, const char* titleKey, int kind) {
    Made made = Plain(new SHBrowse(m.parent, m.id, m.control.data, NlsFile::GetString(titleKey),
                                   kind, m.position(), m.size(), WindowStyle(m.style)),
                      false);
    made.font = FontRule::kNone;
    return made;
}

Made MakeDirBrowse(const Making& m) {
    auto* button = new DirBrowse(m.parent, m.id, m.control.data, NlsFile::GetString("DirBrowse"),
                                 m.position(), m.size(), m.style);
    Made made = Plain(button, false);
    made.mirrored = {&button->GetCaptionWindow()};
    made.font = FontRule::kNone;
    return made;
}

Made MakeFileBrowse(const Making& m) {
    Made made =
        Plain(new FileBrowse(m.parent, m.id, m.control.data, NlsFile::GetString("FileBrowse"),
                             m.position(), m.size(), m.style),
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
    made.registryText = m.caption;
    return made;
}

Made MakeGauge(const Making& m) {
    return Plain(new wxGauge(m.parent, m.id, kGaugeRange, m.position(), m.size(),
                             WindowStyle(m.style), wxDefaultValidator, "gauge"),
                 true);
}

Made MakeSplitter(const Making& m) {
    const auto* data = dynamic_cast<const SplitterData*>(m.control.data);
    if (data == nullptr) {
        return {};
    }
    auto* splitter = new SplitterWindow(m.parent, m.id, m.position(), m.size(),
                                        TranslateStyle(StyleKind::kSplitter, m.style));
    const int mode = data->GetSplitMode();
    int sash = data->GetSashPosition();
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
    auto* page = new ChildWindow(m.parent, m.control.data, m.application, m.position(), m.size(),
                                 WindowStyle(m.style | kTabTraversal));
    page->SetId(m.id);
    Made made = Plain(page, false);
    made.moves = false;
    return made;
}

Made MakeStaticText(const Making& m) {
    const auto* data = dynamic_cast<const TextData*>(m.control.data);
    if (data != nullptr && !data->IsForceHtml() && IsCjkOrRtlLanguage(NlsFile::GetLanguage())) {
        const uint32_t style = m.control.style == ControlTemplate::kNoStyle
                                   ? kStandardTextStyle
                                   : m.control.style | kStandardTextStyle;
        auto* text =
            new StandardText(m.parent, m.id, m.caption, m.position(), m.size(), WindowStyle(style));
        text->SetBackgroundColour(m.parent->GetBackgroundColour());
        return Plain(text, true);
    }
    auto* text = new TextWindow(m.parent, m.id, m.position(), m.size(), WindowStyle(m.style));
    GlobalFonts& fonts = Fonts();
    text->SetFonts(ToWxString(fonts.defaultFace), ToWxString(fonts.fixedFace));
    text->SetText(m.caption, "", TextSource::kTemplate);
    return Plain(text, true);
}

Made MakeAviWindow(const Making& m) {
    auto* window =
        new AviWindow(m.parent, m.control.data, m.position(), m.size(), WindowStyle(m.style));
    window->SetId(m.id);
    return Plain(window, false);
}

// A check box or radio button: the template's extended style and the right-to-left layout go to
// the control and its caption window; it takes the colours that its parent has of its own.
Made Indicator(IndicatorControl* control, wxWindow* parent) {
    if (parent->UseForegroundColour()) {
        control->SetForegroundColour(parent->GetForegroundColour());
    }
    if (parent->UseBackgroundColour()) {
        control->SetBackgroundColour(parent->GetBackgroundColour());
    }
    Made made;
    made.control = control;
    made.styled = {&control->GetCaptionWindow(), control};
    made.mirrored = made.styled;
    return made;
}

Made MakeCheckBox(const Making& m) {
    Made made = Indicator(new CheckBox(m.parent, m.id, m.caption, m.position(), m.size(),
                                       WindowStyle(kCheckBoxStyle), wxDefaultValidator, "check"),
                          m.parent);
    made.registryText = CStdStr("false");
    return made;
}

Made MakeRadioButton(const Making& m) {
    return Indicator(new RadioButton(m.parent, m.id, m.caption, m.position(), m.size(),
                                     WindowStyle(m.style), wxDefaultValidator, "radioButton"),
                     m.parent);
}

Made MakeComboBox(const Making& m) {
    return Plain(new ComboBox(m.parent, m.id, m.control.data, m.position(), m.size(),
                              WindowStyle(m.style), wxDefaultValidator),
                 true);
}

// The box has no style and takes no extended style; its nine parts, siblings of it in the parent,
// move with it.
Made MakeIpAddressBox(const Making& m) {
    auto* box = new IPAddressBox(m.parent, m.id, m.position(), CStdStr(),
                                 platform::EqualIgnoringCase(m.control.format, kSubnetFormat));
    box->SetId(m.id);
    Made made = Plain(box, true);
    made.styled.clear();
    made.finish = [box](bool, int moved) {
        for (wxWindow* part : box->GetParts()) {
            part->Move(part->GetPosition() + wxPoint(moved, 0));
        }
    };
    return made;
}

Made MakeGrid(const Making& m) {
    auto* grid = new GridControl(m.parent, m.id, m.control.data, m.position(), m.size(),
                                 WindowStyle(kGridStyle), "panel");
    grid->BuildGrid();
    return Plain(grid, false);
}

Made MakeImageListBox(const Making& m) {
    Made made = Plain(new BitmapListBox(m.parent, m.id, m.control.data, m.position(),
                                        WindowStyle(m.style), "bitmapListBox"),
                      false);
    if (m.rtl) {
        made.extraExtendedStyle = kLeftScrollBar;
    }
    return made;
}

Made MakeListBox(const Making& m) {
    auto* list = new ListBox(m.parent, m.id, m.control.data, m.position(), m.size(),
                             WindowStyle(m.style), wxDefaultValidator);
    Made made = Plain(list, true);
    made.finish = [list](bool laidOutRightToLeft, int) {
        if (laidOutRightToLeft) {
            list->SetMirrored(true);
        }
    };
    return made;
}

Made MakeMenu(const Making& m) {
    return Plain(new DropdownMenu(m.parent, m.id, m.control.data, m.position(), m.size(),
                                  WindowStyle(m.style)),
                 true);
}

// The tree of line-based scripts, or of CGF scripts.
Made MakeTree(const Making& m) {
    if (WindowScripts::Get().GetScriptVersion() <= 0) {
        return Plain(
            new Tree(m.parent, m.id, m.control.data, m.position(), m.size(), WindowStyle(m.style)),
            true);
    }
    return Plain(new TreeControl(m.parent, m.id, m.control.data, m.position(), m.size(),
                                 WindowStyle(m.style)),
                 true);
}

// A row of the type table: the default style and the maker.
struct TypeRow {
    uint32_t type;
    uint32_t defaultStyle;
    Made (*make)(const Making&);
};

const TypeRow kTypes[] = {
    {kAviWindow, 0x80000, &MakeAviWindow},
    {kButton, 0x200000, &MakeButton},
    {kCheckBox, kCheckBoxStyle, &MakeCheckBox},
    {kComboBox, 0x18, &MakeComboBox},
    {kComputerBrowse, 0x200000,
     [](const Making& m) { return MakeShBrowse(m, "ComputerBrowse", SHBrowse::kComputers); }},
    {kDirBrowse, 0x80, &MakeDirBrowse},
    {kIpAddressBox, 0, &MakeIpAddressBox},
    {kEditBox, 0, &MakeEditBox},
    {kFileBrowse, 0x41, &MakeFileBrowse},
    {kGauge, 0x2000020, &MakeGauge},
    {kGrid, kGridStyle, &MakeGrid},
    {kImageListBox, 0x88000000, &MakeImageListBox},
    {kListBox, 0x2020, &MakeListBox},
    {kMenu, 0, &MakeMenu},
    {kPrinterBrowse, 0x200000,
     [](const Making& m) { return MakeShBrowse(m, "PrinterBrowse", SHBrowse::kPrinters); }},
    {kRadioButton, 0, &MakeRadioButton},
    {kSplitter, 0, &MakeSplitter},
    {kStaticBox, 0, &MakeStaticBox},
    {kWindow, 0xc0080000, &MakeWindow},
    {kStaticText, 0x2, &MakeStaticText},
    {kTree, 0x809, &MakeTree},
};

const TypeRow* FindType(uint32_t type) {
    for (const TypeRow& row : kTypes) {
        if (row.type == type) {
            return &row;
        }
    }
    return nullptr;
}

// The templates whose controls are being made, innermost last. A page runs its Init section while
// it is made, and that section may make windows from templates: one of a template still being
// made would be made inside itself, and its Init would make it again, without end.
std::vector<const ControlTemplate*>& TemplatesBeingMade() {
    static std::vector<const ControlTemplate*> templates;
    return templates;
}

}  // namespace

ControlTemplate::ControlTemplate() {
    BuildFonts();
}

void ControlTemplate::SetGeometry(const wxPoint& position, const wxSize& size) {
    const float scale = GetDpiScale();
    x = position.x;
    y = position.y;
    if (position != wxDefaultPosition) {
        x = ScaleToDpi(x, scale);
        y = ScaleToDpi(y, scale);
    }
    width = size.x;
    height = size.y;
    if (size != wxDefaultSize) {
        width = ScaleToDpi(width, scale);
        height = ScaleToDpi(height, scale);
    }
}

wxWindow* ControlTemplate::CreateControl(wxWindow* parent, BaseApp* application) const {
    if (type == kNone || name.empty() || parent == nullptr) {
        return nullptr;
    }
    std::vector<const ControlTemplate*>& beingMade = TemplatesBeingMade();
    if (std::find(beingMade.begin(), beingMade.end(), this) != beingMade.end()) {
        GetDebugLog() << "ControlTemplate::CreateControl: A window cannot be made inside itself: "
                      << name << std::endl;
        return nullptr;
    }
    beingMade.push_back(this);
    const struct BeingMade {
        ~BeingMade() { TemplatesBeingMade().pop_back(); }
    } beingMadeNow;
    const bool rtl = IsRtlLanguage(NlsFile::GetLanguage());
    const int id = WindowRegistry::Register(name);
    const TypeRow* row = FindType(type);
    if (row == nullptr) {
        return nullptr;
    }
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
        AddExtendedStyle(*window, extendedStyle | made.extraExtendedStyle);
    }
    const bool laidOutRightToLeft = rtl && extendedStyle == 0 && !made.mirrored.empty();
    if (laidOutRightToLeft) {
        for (wxWindow* window : made.mirrored) {
            SetRightToLeftLayout(*window);
        }
    }
    GlobalFonts& fonts = Fonts();
    const wxFont* font = made.font == FontRule::kDefault ? fonts.defaultFont.get()
                         : made.font == FontRule::kFixed ? fonts.fixedFont.get()
                                                         : nullptr;
    if (font != nullptr) {
        control->SetFont(*font);
    }
    int moved = 0;
    if (rtl && made.moves) {
        const wxRect rect = control->GetRect();
        const int x = parentWidth - rect.width - rect.x;
        moved = x - rect.x;
        control->Move(x, rect.y);
    }
    if (made.finish) {
        made.finish(laidOutRightToLeft, moved);
    }
    PushFocusHandler(*control);
    WindowRegistry::SetWindow(id, control);
    if (made.registryText) {
        WindowRegistry::SetText(id, *made.registryText);
    }
    return control;
}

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
    fonts.built = false;
    fonts.defaultFace.clear();
    fonts.fixedFace.clear();
    fonts.defaultFont.reset();
    fonts.fixedFont.reset();
}

const ControlTemplate* ControlTemplateList::Find(const CStdStr& name) const {
    const auto found =
        std::find_if(controls_.begin(), controls_.end(), [&](const ControlTemplate& control) {
            return platform::EqualIgnoringCase(control.name, name);
        });
    return found != controls_.end() ? &*found : nullptr;
}

ControlTemplate* ControlTemplateList::Find(const CStdStr& name) {
    return const_cast<ControlTemplate*>(std::as_const(*this).Find(name));
}

void ControlTemplateList::CreateControls(std::vector<wxWindow*>& controls, wxWindow* parent,
                                         BaseApp* application) const {
    controls.assign(controls_.size(), nullptr);
    for (size_t i = 0; i < controls_.size(); ++i) {
        controls[i] = controls_[i].CreateControl(parent, application);
    }
}
