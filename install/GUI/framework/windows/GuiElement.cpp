/*
 * Turns the elements of an XML template document into control templates and the data objects they
 * point to. BuildTemplateTree reads the controls directly inside an element into one list, stores
 * it under the element's name, then walks the nested windows and the included files, so that the
 * store is flat although the document is nested. For each control a parser chosen by element name
 * first gathers the property elements in properties_ and then copies them into a new data object.
 * A template holds a plain pointer to that object; the object itself belongs to data_ and is
 * handed up from nested readers to the outermost one. The caller must therefore fetch the data
 * with TakeControlData and keep it as long as the templates are used. A failure clears valid_, but
 * lists stored before it remain in the store.
 */
#include "framework/windows/GuiElement.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <deque>
#include <utility>

#include "core/ConfigFolder.h"
#include "core/DebugLog.h"
#include "core/FileFinder.h"
#include "core/FileOp.h"
#include "core/NlsFile.h"
#include "core/PathObject.h"
#include "core/SystemPath.h"
#include "core/Tokenizer.h"
#include "framework/base/DpiScale.h"
#include "framework/base/WindowScripts.h"
#include "framework/base/WxBridge.h"
#include "framework/controldata/AviData.h"
#include "framework/controldata/BoxData.h"
#include "framework/controldata/BrowseButtonData.h"
#include "framework/controldata/ButtonData.h"
#include "framework/controldata/ComputerBoxData.h"
#include "framework/controldata/DllBoxData.h"
#include "framework/controldata/GridData.h"
#include "framework/controldata/ImageListData.h"
#include "framework/controldata/LangBitmapList.h"
#include "framework/controldata/LanguageGridData.h"
#include "framework/controldata/ManufacturerBoxData.h"
#include "framework/controldata/PrinterBoxData.h"
#include "framework/controldata/TreeControlData.h"
#include "framework/controldata/WindowData.h"
#include "framework/templates/XmlDocument.h"
#include "framework/windows/ControlType.h"
#include "platform/AsciiText.h"
#include "platform/Machine.h"

namespace {

constexpr const char* kLogPrefix = ElementProperties::kLogPrefix;
// Element names are compared through Named, so the letter case used in a template does not matter.
constexpr char kWindowElement[] = "Window";
constexpr char kIncludeElement[] = "Include";
constexpr char kSecondaryRoot[] = "Secondary";
constexpr char kPropertiesElement[] = "PROPERTIES";
constexpr char kDataElement[] = "DATA";
constexpr char kColumnsElement[] = "COLUMNS";
constexpr char kItemImagesElement[] = "ItemImages";

bool Named(const XmlElement& element, const char* name) {
    return platform::EqualIgnoringCase(element.GetName(), name);
}

XmlElement::Children ChildrenOf(const XmlElement& element) {
    XmlElement::Children children;
    element.GetChildren(children);
    return children;
}

// An absent attribute and one with an empty value look the same here; a caller that must tell them
// apart uses HasAttribute or FindAttribute itself.
CStdStr AttributeOf(const XmlElement& element, const char* name) {
    CStdStr value;
    element.FindAttribute(name, value);
    return value;
}

bool HasAttribute(const XmlElement& element, const char* name) {
    CStdStr value;
    return element.FindAttribute(name, value);
}

// The decimal integer the text starts with (an optional sign); 0 when it starts with none.
int LeadingInt(const CStdStr& text) {
    // A long may be wider than an int, and a bare cast would then keep just the low bits:
    // 4294967297 would become 1. Clamped, it becomes INT_MAX. Text after the digits is ignored, so
    // "12px" gives 12.
    return static_cast<int>(
        std::clamp<long>(std::strtol(text.c_str(), nullptr, 10), INT_MIN, INT_MAX));
}

// A Window or Splitter of this name is the main window.
bool IsMainWindow(const ControlTemplate& control) {
    return platform::EqualIgnoringCase(control.name, "MAIN");
}

// The special children of a kind that has none.
bool NoSpecialChildren(const XmlElement&) {
    // Passed to readControl by the parsers for which each child element is a property.
    return false;
}

bool IsTrue(const CStdStr& text) {
    return platform::EqualIgnoringCase(text, "true");
}

void LogMissingId() {
    GetDebugLog() << kLogPrefix << "Missing id attribute for a Window Element." << std::endl;
}

// The property elements by name: whether the value is handed over as written (else it is
// resolved through the language files first), and how it is applied. False only where the
// value's parser fails.
struct PropertyRule {
    const char* name;
    bool asWritten;
    bool (*apply)(ElementProperties& properties, const CStdStr& text);
};

// The colour is a template argument, so each instance is an ordinary function without state and
// fits the plain function pointer of PropertyRule. ApplyText and ApplyButtonImage work the same
// way.
template <int colour>
bool ApplyColour(ElementProperties& properties, const CStdStr& text) {
    properties.SetColour(colour, text);
    return true;
}

template <int number>
bool ApplyText(ElementProperties& properties, const CStdStr& text) {
    properties.SetText(number, text);
    return true;
}

template <int image>
bool ApplyButtonImage(ElementProperties& properties, const CStdStr& text) {
    properties.SetButtonImage(image, text);
    return true;
}

// ParseProperty takes the first rule whose name matches, ignoring case. The lambdas must stay
// without captures, or they would not convert to the function pointer. Where a setter's outcome is
// not to fail the element, the comma operator drops it and yields true; POSITION, IMAGE and
// TEXTFILE pass their setter's result on.
const PropertyRule kPropertyRules[] = {
    {"POSITION", true, [](ElementProperties& p, const CStdStr& t) { return p.SetPosition(t); }},
    {"BGCOLOR", true, ApplyColour<ElementProperties::kBackgroundColour>},
    {"FGCOLOR", true, ApplyColour<ElementProperties::kTextColour>},
    {"SIZE", true, [](ElementProperties& p, const CStdStr& t) { return p.SetSize(t), true; }},
    {"STYLE", true, [](ElementProperties& p, const CStdStr& t) { return p.SetStyle(t), true; }},
    {"EXSTYLE", true, [](ElementProperties& p, const CStdStr& t) { return p.SetExStyle(t), true; }},
    // An unknown mode leaves the mode as it was; the element does not fail for it.
    {"MODE", true, [](ElementProperties& p, const CStdStr& t) { return p.SetMode(t), true; }},
    {"SASH", true, [](ElementProperties& p, const CStdStr& t) { return p.SetSash(t), true; }},
    {"IMAGEDIR", true,
     [](ElementProperties& p, const CStdStr& t) { return p.SetImageDir(t), true; }},
    {"IMAGEEXCEPTION", true,
     [](ElementProperties& p, const CStdStr& t) { return p.SetImageException(t), true; }},
    {"LISTSIZE", true,
     [](ElementProperties& p, const CStdStr& t) { return p.listSize = LeadingInt(t), true; }},
    {"BUTTONTEXTPOSITION", true,
     [](ElementProperties& p, const CStdStr& t) { return p.SetButtonTextPosition(t), true; }},
    {"BUTTONFOCUSRECT", true,
     [](ElementProperties& p, const CStdStr& t) { return p.SetButtonFocusRect(t), true; }},
    {"BUTTONCOLORFACE", true, ApplyColour<ElementProperties::kButtonFaceColour>},
    {"BUTTONCOLORFOCUS", true, ApplyColour<ElementProperties::kButtonFocusColour>},
    {"BUTTONCOLORSHADOW", true, ApplyColour<ElementProperties::kButtonShadowColour>},
    {"BUTTONCOLOROUTLINE", true, ApplyColour<ElementProperties::kButtonOutlineColour>},
    {"BUTTONCOLORALL", true,
     [](ElementProperties& p, const CStdStr& t) {
         // Relies on the face colour having the lowest number and the outline colour the highest,
         // with the other button colours between them without gaps. A colour number added inside
         // this range is set by BUTTONCOLORALL too.
         for (int colour = ElementProperties::kButtonFaceColour;
              colour <= ElementProperties::kButtonOutlineColour; ++colour) {
             p.SetColour(colour, t);
         }
         return true;
     }},
    {"MOUSEOVERFOCUS", true,
     [](ElementProperties& p, const CStdStr& t) { return p.mouseOverFocus = IsTrue(t), true; }},
    {"FORCEHTML", true,
     [](ElementProperties& p, const CStdStr& t) { return p.forceHtml = IsTrue(t), true; }},
    {"MAXSIZE", true, [](ElementProperties& p, const CStdStr& t) { return p.SetMaxSize(t), true; }},
    {"MASK", true, [](ElementProperties& p, const CStdStr& t) { return p.SetMask(t), true; }},
    {"FOCUSDOTONLY", true,
     [](ElementProperties& p, const CStdStr& t) { return p.focusDotOnly = IsTrue(t), true; }},
    {"SKIPHIGHLIGHT", true,
     [](ElementProperties& p, const CStdStr& t) { return p.skipHighlight = IsTrue(t), true; }},
    {"IMAGE", false, [](ElementProperties& p, const CStdStr& t) { return p.SetImage(t); }},
    {"BUTTONUPIMAGE", false, ApplyButtonImage<ElementProperties::kUpImage>},
    {"BUTTONDOWNIMAGE", false, ApplyButtonImage<ElementProperties::kDownImage>},
    {"BUTTONDISABLEDIMAGE", false, ApplyButtonImage<ElementProperties::kDisabledImage>},
    {"BUTTONFOCUSIMAGE", false, ApplyButtonImage<ElementProperties::kFocusImage>},
    {"TEXTFILE", false, [](ElementProperties& p, const CStdStr& t) { return p.SetTextFile(t); }},
    {"TITLE", false, ApplyText<ElementProperties::kTitle>},
    {"CAPTION", false, ApplyText<ElementProperties::kCaption>},
    {"CAPTIONSELECTED", false, ApplyText<ElementProperties::kCaptionSelected>},
    {"CAPTIONCLICKED", false, ApplyText<ElementProperties::kCaptionClicked>},
    {"CAPTIONSELECTEDCLICKED", false, ApplyText<ElementProperties::kCaptionSelectedClicked>},
    {"CAPTIONDISABLED", false, ApplyText<ElementProperties::kCaptionDisabled>},
    {"FILENAME", false,
     [](ElementProperties& p, const CStdStr& t) { return p.fileName = t, true; }},
    {"FUNCTION", false,
     [](ElementProperties& p, const CStdStr& t) { return p.function = t, true; }},
    {"FUNCTIONPARMS", false,
     [](ElementProperties& p, const CStdStr& t) { return p.functionParms = t, true; }},
    {"WILDCARD", false,
     [](ElementProperties& p, const CStdStr& t) { return p.SetWildcard(t), true; }},
};

// The texts of the children of a list element's special child of that name (COLUMNS, DATA,
// ItemImages), in document order, appended to the lines; false for a child of another name.
bool ReadListChild(const XmlElement& child, const char* name, std::vector<CStdStr>& lines) {
    // The false result tells readControl that the child is not consumed, so that it is tried as a
    // property instead.
    if (!Named(child, name)) {
        return false;
    }
    // The element names of the lines do not matter, just their texts. The texts are kept as
    // written; resolving them through the language files is left to the caller.
    for (const XmlElement* line : ChildrenOf(child)) {
        lines.push_back(line->GetText());
    }
    return true;
}

// The comma-separated pieces of a column or item-image line, leading blanks skipped.
std::vector<CStdStr> PiecesOf(const CStdStr& text) {
    std::vector<CStdStr> pieces;
    // With the blanks skipped, "Name, 120" gives "Name" and "120" rather than " 120".
    Tokenizer(text.c_str(), ',', Tokenizer::kSkipLeadingSpace).GetAllTokens(pieces);
    return pieces;
}

// The browse buttons by their TYPE.
struct ButtonType {
    const char* name;
    uint32_t type;
};
// A TYPE that is not in this table leaves the element an ordinary button.
const ButtonType kBrowseButtons[] = {
    {"DIRBROWSE", control_type::kDirBrowse},
    {"FILEBROWSE", control_type::kFileBrowse},
    {"PRINTERBROWSE", control_type::kPrinterBrowse},
    {"COMPUTERBROWSE", control_type::kComputerBrowse},
};

// The background picture of a page at the screen's scale, as a bitmap of the screen's depth; null
// when the picture cannot be read.
std::unique_ptr<wxBitmap> BackgroundBitmap(const wxString& path) {
    wxImage image;
    {
        // Suspends the toolkit's own error log, which could otherwise show the user a message box
        // for a bad picture. The inner block ends this before the scaling, so later toolkit errors
        // are reported as usual.
        wxLogNull quiet;
        if (!image.LoadFile(path, wxBITMAP_TYPE_ANY)) {
            GetDebugLog() << kLogPrefix << "Image not readable: " << FromWxPath(path) << std::endl;
            return nullptr;
        }
    }
    const float scale = GetDpiScale();
    if (IsDpiScaled(scale)) {
        // A picture made smaller keeps at least one pixel each way: the toolkit has no empty one.
        image.Rescale(std::max(1, ScaleToDpi(image.GetWidth(), scale)),
                      std::max(1, ScaleToDpi(image.GetHeight(), scale)), wxIMAGE_QUALITY_HIGH);
    }
    return std::make_unique<wxBitmap>(image, wxBITMAP_SCREEN_DEPTH);
}

// The languages of a language image list: the names (lower case, without extension) of the
// folder's BMP pictures that are two letters, or five with "_" third ("en_us"), in the order of
// the search, but for the exceptions (any case).
std::vector<CStdStr> LanguagePictures(const PathObject& folder,
                                      const std::vector<CStdStr>& exceptions) {
    std::vector<CStdStr> languages;
    PathObject pattern = folder;
    // The search pattern is set on a copy, so the caller's folder keeps its own name part.
    pattern.SetName("*.bmp");
    for (FileFinder finder(pattern); finder.HasEntry(); finder.Next()) {
        // A folder can match the pattern as well, for instance one named "de.bmp", and must not
        // count as a picture.
        if (finder.IsDots() || (finder.GetAttributes() & platform::kFileAttributeDirectory)) {
            continue;
        }
        CStdStr name = finder.GetName();
        const int dot = name.ReverseFind('.');
        // Cuts at the last dot: "en_us.bmp" becomes "en_us". A name without a dot is taken whole.
        name = name.Left(dot < 0 ? static_cast<int>(name.size()) : dot);
        name.MakeLower();
        // Length and underscore decide: "de" and "en_us" pass, "logo" with its four characters
        // does not.
        const bool language = name.size() == 2 || (name.size() == 5 && name[2] == '_');
        // Compared with the name already stripped of its extension, so an exception has to read
        // "en", not "en.bmp".
        const bool excepted = std::any_of(
            exceptions.begin(), exceptions.end(),
            [&](const CStdStr& exception) { return platform::EqualIgnoringCase(exception, name); });
        if (language && !excepted) {
            languages.push_back(name);
        }
    }
    return languages;
}

}  // namespace

// A kind of control element: its name, its type code (a button's TYPE may choose another) and
// its parser.
struct GuiElement::Kind {
    const char* name;
    uint32_t type;
    // Called by ParseElement once the template has its name and type, so a parser may replace the
    // type.
    bool (GuiElement::*parse)(ControlTemplate& control);
};

// Returns true the first time a file is seen and false after that. When HostPath gives nothing,
// the path in upper case serves as the key, so that spellings differing just in ASCII letter case
// still count as one file.
bool GuiElement::MarkRead(ReadFiles& readFiles, const CStdStr& path) {
    std::string key = platform::HostPath(path);
    if (key.empty()) {
        key = platform::AsciiUpper(path);
    }
    return readFiles.insert(std::move(key)).second;
}

// Stores this element's controls under the name in upper case ("Page1" goes to "PAGE1"), so a
// lookup has to use upper case too. An element without controls gets no entry, and a later element
// of the same name with controls replaces the earlier list. The list is stored before valid_ is
// checked, so after a failure the store holds the controls read up to it. The set of read files is
// shared with the nested calls, so a file is read once for the whole tree.
bool GuiElement::BuildTemplateTree(BaseApp::TemplateStore& store, const CStdStr& name,
                                   ReadFiles& readFiles) {
    std::unique_ptr<ControlTemplateList> controls = ParseControls();
    if (controls->GetCount() > 0) {
        store[CStdStr(platform::AsciiUpper(name))] = std::move(controls);
    }
    if (!valid_) {
        return false;
    }
    walkWindows(store, readFiles);
    return valid_;
}

void GuiElement::walkWindows(BaseApp::TemplateStore& store, ReadFiles& readFiles) {
    // The children to walk, growing at its end by the contents of the included files, which stay
    // loaded until the walk ends.
    std::deque<const XmlElement*> work;
    for (const XmlElement* child : ChildrenOf(*element_)) {
        work.push_back(child);
    }
    std::vector<std::unique_ptr<XmlDocument>> included;
    // An index is used because push_back on a deque invalidates its iterators. Included parts come
    // after the remaining direct children: for A, an include of B and C, then D, the order is A,
    // D, B, C.
    for (size_t i = 0; i < work.size(); ++i) {
        const XmlElement& child = *work[i];
        if (Named(child, kWindowElement)) {
            CStdStr id;
            // A window without an ID ends the whole walk, even when an earlier window has already
            // failed; what follows it, includes among them, is not read.
            if (!child.FindAttribute("ID", id)) {
                LogMissingId();
                valid_ = false;
                return;
            }
            // After a failed window no further one is built, but the loop goes on: IDs are still
            // checked and includes still read.
            if (valid_) {
                GuiElement window(child);
                valid_ = window.BuildTemplateTree(store, id, readFiles);
                // Done after a failure as well: the store may already hold templates that point
                // into this window's data, which would be destroyed with the local object at the
                // end of the block.
                DataList data;
                window.TakeControlData(data);
                AddControlData(std::move(data));
            }
        } else if (Named(child, kIncludeElement)) {
            // An include is looked up in the configuration folder, also when it stands in an
            // included file; the folder of the including file plays no part.
            PathObject file = GetConfigFolder();
            file.SetName(child.GetText());
            const CStdStr path = file.GetFullPath();
            // A missing file is logged and passed over. It does not clear valid_, so the remaining
            // windows are still built.
            if (!FileOp::FileExists(file)) {
                GetDebugLog() << "GuiElement::BuildTemplateTree: Include not found: " << path
                              << std::endl;
                continue;
            }
            // Marked before parsing, so that files including each other come to an end: when X
            // includes Y and Y includes X, the second mention of X is skipped. A file that turns
            // out to be unreadable is not tried again either.
            if (!MarkRead(readFiles, path)) {
                GetDebugLog() << "GuiElement::BuildTemplateTree: Include skipped, already read: "
                              << path << std::endl;
                continue;
            }
            auto document = std::make_unique<XmlDocument>(path);
            const XmlElement* root = document->Parse();
            // All or nothing: a file that was parsed in part, or whose root is not Secondary, adds
            // nothing, and the walk goes on without clearing valid_.
            if (root == nullptr || !document->ParsedWhole() || !Named(*root, kSecondaryRoot)) {
                continue;
            }
            // Windows and further includes join the walk. A control directly under the root has no
            // window whose list it could enter, so it is just logged.
            for (const XmlElement* part : ChildrenOf(*root)) {
                if (Named(*part, kWindowElement) || Named(*part, kIncludeElement)) {
                    work.push_back(part);
                } else {
                    GetDebugLog() << kLogPrefix
                                  << "Element not read in an included file: " << part->GetName()
                                  << " (" << path << ")" << std::endl;
                }
            }
            // Moving the pointer leaves the document where it is, so the element pointers just
            // added to the work list stay good.
            included.push_back(std::move(document));
        }
    }
}

// Reads the direct children into one list. A nested Window is a control here as well and gets its
// own template in this list; its contents are read later by walkWindows. The first control that
// fails ends the reading and clears valid_, and the controls before it are still returned.
std::unique_ptr<ControlTemplateList> GuiElement::ParseControls() {
    auto controls = std::make_unique<ControlTemplateList>();
    // One reader serves all the children in turn. This works because the parsers reset the
    // properties before reading them and the data is taken out after each control.
    GuiElement working;
    for (const XmlElement* child : ChildrenOf(*element_)) {
        working.element_ = child;
        if (!IsControlElement(child->GetName())) {
            // Elements that are dealt with elsewhere and are no mistake: walkWindows reads the
            // includes, parseWindow the PROPERTIES of a window. Under an element other than a
            // Window, PROPERTIES is logged as unknown.
            const bool known =
                Named(*child, kIncludeElement) ||
                (Named(*child, kPropertiesElement) && Named(*element_, kWindowElement));
            if (!known) {
                GetDebugLog() << kLogPrefix << "Unknown element: " << child->GetName() << std::endl;
            }
            continue;
        }
        ControlTemplate control;
        if (!working.ParseElement(control)) {
            valid_ = false;
            // The failed template was not added to the list, so nothing in the list points to the
            // data dropped here.
            working.data_.clear();
            break;
        }
        controls->Add(control);
        DataList data;
        // Moves ownership up to this element. The data objects keep their addresses, so the
        // pointer in the template just added stays valid.
        working.TakeControlData(data);
        AddControlData(std::move(data));
    }
    return controls;
}

bool GuiElement::IsControlElement(const CStdStr& name) {
    return findKind(name) != nullptr;
}

// Fills the name and the type, then lets the kind's parser do the rest. Fails without an ID, for
// an element that is no control, or when the parser fails; an empty ID is accepted.
bool GuiElement::ParseElement(ControlTemplate& control) {
    CStdStr id;
    if (!element_->FindAttribute("ID", id)) {
        LogMissingId();
        return false;
    }
    const Kind* kind = findKind(element_->GetName());
    if (kind == nullptr) {
        return false;
    }
    control.name = id;
    // Set before the parser runs, because parseButton replaces it for a browse button.
    control.type = kind->type;
    return (this->*kind->parse)(control);
}

bool GuiElement::ParseProperty(const CStdStr& name, const CStdStr& text) {
    for (const PropertyRule& rule : kPropertyRules) {
        if (platform::EqualIgnoringCase(name, rule.name)) {
            // CAPTION, for example, is resolved through the language files before it is applied,
            // while SIZE is handed over as written.
            return rule.apply(properties_, rule.asWritten ? text : NlsFile::Resolve(text));
        }
    }
    // An unknown property does not fail its element, so a misspelt name shows up in the log alone.
    GetDebugLog() << kLogPrefix << "Unknown property: " << name << std::endl;
    return true;
}

// Appends to the given list and leaves this element without data. The taker must keep the objects
// as long as the templates that point to them.
void GuiElement::TakeControlData(DataList& data) {
    for (std::unique_ptr<ControlData>& item : data_) {
        data.push_back(std::move(item));
    }
    data_.clear();
}

void GuiElement::AddControlData(DataList data) {
    for (std::unique_ptr<ControlData>& item : data) {
        data_.push_back(std::move(item));
    }
}

// Reads the children in document order. The special reader sees each child first, and what it does
// not take is a property. Once a property fails, the later ones are skipped, but special children
// are still collected and the template is still placed.
template <typename SpecialReader>
bool GuiElement::readControl(ControlTemplate& control, bool mainWindow,
                             const SpecialReader& special) {
    // Needed before the first property: ParseControls uses one object for all siblings, and values
    // of the previous control would otherwise show up in this one.
    properties_.Reset(mainWindow);
    bool applied = true;
    for (const XmlElement* child : ChildrenOf(*element_)) {
        if (special(*child)) {
            continue;
        }
        if (applied) {
            applied = ParseProperty(child->GetName(), child->GetText());
        }
    }
    placeTemplate(control);
    return applied;
}

// Unlike readControl, stops at the first property that fails and has no special children.
bool GuiElement::readPropertyElements(const XmlElement& parent) {
    for (const XmlElement* child : ChildrenOf(parent)) {
        if (!ParseProperty(child->GetName(), child->GetText())) {
            return false;
        }
    }
    return true;
}

void GuiElement::placeTemplate(ControlTemplate& control) const {
    control.SetGeometry(properties_.position, properties_.size);
    control.style = properties_.style;
    control.extendedStyle = properties_.exStyle;
}

// Takes ownership and returns the plain pointer for the template. The pointer survives growth of
// data_, since the list moves the owners and not the objects.
ControlData* GuiElement::keep(std::unique_ptr<ControlData> data) {
    data_.push_back(std::move(data));
    return data_.back().get();
}

CStdStr GuiElement::typeAttribute() const {
    return AttributeOf(*element_, "TYPE");
}

void GuiElement::logUnknownType(const CStdStr& type) const {
    GetDebugLog() << kLogPrefix << "Unknown TYPE for element " << element_->GetName() << ": "
                  << type << std::endl;
}

CStdStr GuiElement::programFile() const {
    PathObject file;
    file.SetFullPath(properties_.fileName);
    // A bare file name such as "clip.avi" is placed in the working folder; a name that has a
    // folder is left alone. FILENAME must have been read before this is called.
    if (!file.HasDir()) {
        file.SetDir(SystemPath(SystemPath::kWorkingFolder).GetDir());
    }
    return file.GetFullPath();
}

// A window's properties stand in its PROPERTIES child, and its other children are controls or
// includes. readControl would try those as properties, hence the separate loop.
bool GuiElement::parseWindow(ControlTemplate& control) {
    properties_.Reset(IsMainWindow(control));
    bool applied = true;
    for (const XmlElement* child : ChildrenOf(*element_)) {
        if (Named(*child, kPropertiesElement)) {
            applied = readPropertyElements(*child);
            // The first PROPERTIES element counts; a second one is ignored.
            break;
        }
    }
    placeTemplate(control);
    auto data = std::make_unique<WindowData>();
    data->SetWindowName(control.name);
    // Without a title, SetCaption is not called and the data keeps the caption it was created
    // with.
    if (!properties_.GetTitle().empty()) {
        data->SetCaption(properties_.GetTitle());
    }
    data->SetBackgroundColour(properties_.GetBackgroundColour());
    data->SetTextColour(properties_.GetTextColour());
    if (!properties_.GetImagePath().empty()) {
        // An unreadable picture gives a null bitmap here and does not fail the window.
        data->SetBitmap(BackgroundBitmap(properties_.GetImage()));
    }
    control.data = keep(std::move(data));
    return applied;
}

// Here the properties are direct children of the element, without a PROPERTIES element around them
// as in a Window.
bool GuiElement::parseSplitter(ControlTemplate& control) {
    const bool applied = readControl(control, IsMainWindow(control), NoSpecialChildren);
    auto data = std::make_unique<SplitterData>();
    data->SetWindowName(control.name);
    if (!properties_.GetTitle().empty()) {
        data->SetCaption(properties_.GetTitle());
    }
    data->SetSashPosition(properties_.sash);
    data->SetSplitMode(properties_.mode);
    control.data = keep(std::move(data));
    return applied;
}

bool GuiElement::parseAviWindow(ControlTemplate& control) {
    const bool applied = readControl(control, false, NoSpecialChildren);
    control.format = properties_.GetMask();
    auto data = std::make_unique<AviData>();
    data->SetCaption(properties_.GetCaption());
    data->SetFile(programFile());
    control.data = keep(std::move(data));
    return applied;
}

bool GuiElement::parseButton(ControlTemplate& control) {
    // The presence of the attribute counts, not its value.
    const bool isDefault = HasAttribute(*element_, "DEFAULT");
    CStdStr type;
    const bool typed = element_->FindAttribute("TYPE", type);
    bool browse = false;
    for (const ButtonType& button : kBrowseButtons) {
        if (platform::EqualIgnoringCase(type, button.name)) {
            control.type = button.type;
            browse = true;
        }
    }
    // An unknown TYPE is logged and the button stays an ordinary one; without a TYPE nothing is
    // logged.
    if (typed && !browse) {
        logUnknownType(type);
    }
    // A button is simple unless FORMAT says NONSIMPLE, so a missing or unknown FORMAT gives a
    // simple one.
    const bool simple = !platform::EqualIgnoringCase(AttributeOf(*element_, "FORMAT"), "NONSIMPLE");
    CStdStr editBox;
    // Checked before any property is read or data made. The failure is not confined to the button:
    // ParseControls stops reading the list and clears valid_.
    if (browse && !element_->FindAttribute("EDITBOXID", editBox)) {
        GetDebugLog() << kLogPrefix
                      << "Missing an editBoxId attribute for a browse type button element."
                      << std::endl;
        return false;
    }
    const bool applied = readControl(control, false, NoSpecialChildren);

    if (browse) {
        auto data = std::make_unique<BrowseButtonData>();
        // A browse button is made simple whatever its FORMAT says.
        data->SetSimple(true);
        data->SetCaption(properties_.GetCaption());
        data->SetEditBoxId(editBox);
        data->SetWildcard(properties_.GetWildcard());
        control.data = keep(std::move(data));
        return applied;
    }
    auto data = std::make_unique<ButtonData>();
    data->SetSimple(simple);
    data->SetDefault(isDefault);
    data->SetCaption(ButtonData::kNormal, properties_.GetCaption());
    const std::pair<ButtonData::State, CStdStr> captions[] = {
        {ButtonData::kSelected, properties_.GetCaptionSelected()},
        {ButtonData::kClicked, properties_.GetCaptionClicked()},
        {ButtonData::kSelectedClicked, properties_.GetCaptionSelectedClicked()},
        {ButtonData::kDisabled, properties_.GetCaptionDisabled()},
    };
    // A state without a caption of its own is not set, so an empty text does not overwrite what
    // ButtonData holds for it. The normal caption above is set even when it is empty.
    for (const auto& [state, caption] : captions) {
        if (!caption.empty()) {
            data->SetCaption(state, caption);
        }
    }
    data->SetColour(ButtonData::kFaceColour, properties_.GetButtonFaceColour());
    data->SetColour(ButtonData::kFocusColour, properties_.GetButtonFocusColour());
    data->SetColour(ButtonData::kShadowColour, properties_.GetButtonShadowColour());
    data->SetColour(ButtonData::kOutlineColour, properties_.GetButtonOutlineColour());
    data->SetImage(ButtonData::kUpImage, properties_.buttonImages[ElementProperties::kUpImage]);
    data->SetImage(ButtonData::kDownImage, properties_.buttonImages[ElementProperties::kDownImage]);
    data->SetImage(ButtonData::kDisabledImage,
                   properties_.buttonImages[ElementProperties::kDisabledImage]);
    data->SetImage(ButtonData::kFocusImage,
                   properties_.buttonImages[ElementProperties::kFocusImage]);
    data->SetTextPosition(properties_.buttonTextPosition);
    data->SetFocusRect(properties_.buttonFocusRect);
    data->SetMouseOverFocus(properties_.mouseOverFocus);
    data->SetFocusDotOnly(properties_.focusDotOnly);
    control.data = keep(std::move(data));
    return applied;
}

// Serves the kinds whose data is just a caption: group boxes, radio buttons and check boxes.
bool GuiElement::parseCaptioned(ControlTemplate& control) {
    const bool applied = readControl(control, false, NoSpecialChildren);
    auto data = std::make_unique<ControlData>();
    data->SetCaption(properties_.GetCaption());
    control.data = keep(std::move(data));
    return applied;
}

bool GuiElement::parseTextBox(ControlTemplate& control) {
    const bool applied = readControl(control, false, NoSpecialChildren);
    // The MASK property travels in the template itself, not in the data object.
    control.format = properties_.GetMask();
    auto data = std::make_unique<ControlData>();
    data->SetCaption(properties_.GetCaption());
    data->SetMaxSize(properties_.maxSize);
    control.data = keep(std::move(data));
    return applied;
}

bool GuiElement::parseGauge(ControlTemplate& control) {
    const bool applied = readControl(control, false, NoSpecialChildren);
    // A gauge takes no values from its properties beyond geometry and styles, but still gets a
    // data object, so that the template's pointer is not null.
    control.data = keep(std::make_unique<ControlData>());
    return applied;
}

bool GuiElement::parseStaticText(ControlTemplate& control) {
    const bool applied = readControl(control, false, NoSpecialChildren);
    auto data = std::make_unique<TextData>();
    data->SetCaption(properties_.GetCaption());
    data->SetForceHtml(properties_.forceHtml);
    control.data = keep(std::move(data));
    return applied;
}

bool GuiElement::parseTree(ControlTemplate& control) {
    const bool applied = readControl(control, false, NoSpecialChildren);
    auto data = std::make_unique<TreeControlData>();
    data->SetCaption(properties_.GetCaption());
    // Taken as written from an attribute, unlike the caption, which goes through the language
    // files.
    data->SetRootName(AttributeOf(*element_, "ROOTNAME"));
    control.data = keep(std::move(data));
    return applied;
}

bool GuiElement::parseMenu(ControlTemplate& control) {
    std::vector<CStdStr> items;
    // The lambda fills the local list while readControl runs, so the DATA lines are complete
    // before the data object is built from them.
    const bool applied = readControl(control, false, [&](const XmlElement& child) {
        return ReadListChild(child, kDataElement, items);
    });
    auto data = std::make_unique<BoxData>();
    for (const CStdStr& item : items) {
        data->AddTemplateItem(NlsFile::Resolve(item));
    }
    control.data = keep(std::move(data));
    return applied;
}

bool GuiElement::parseList(ControlTemplate& control) {
    std::vector<CStdStr> items;
    std::vector<CStdStr> columns;
    std::vector<CStdStr> images;
    const bool applied = readControl(control, false, [&](const XmlElement& child) {
        // The first reader that knows the child takes it and the others are not tried. When none
        // does, the child goes on as a property.
        return ReadListChild(child, kDataElement, items) ||
               ReadListChild(child, kColumnsElement, columns) ||
               ReadListChild(child, kItemImagesElement, images);
    });
    CStdStr type;
    const bool typed = element_->FindAttribute("TYPE", type);
    // Must come after readControl, since a CUSTOM list is made from the file name, function and
    // parameters read there. Null means there was no TYPE or an unknown one.
    std::unique_ptr<BoxData> data = makeSourceList(type);
    if (data == nullptr) {
        if (typed) {
            logUnknownType(type);
        }
        data = std::make_unique<BoxData>();
        // The DATA lines are used for a plain list alone. With a known TYPE, SCRIPT included, they
        // are read but not added.
        for (const CStdStr& item : items) {
            data->AddTemplateItem(NlsFile::Resolve(item));
        }
    }
    // Highlighting, columns and item images apply to plain lists and source lists alike.
    data->SetSkipHighlight(properties_.skipHighlight);
    for (const CStdStr& line : columns) {
        ListColumn column;
        ParseColumn(line, column);
        data->AddColumn(column);
    }
    for (const CStdStr& line : images) {
        ItemImage image;
        ParseItemImageInfo(line, image);
        data->AddItemImage(image);
    }
    control.data = keep(std::move(data));
    return applied;
}

bool GuiElement::parseGrid(ControlTemplate& control) {
    std::vector<CStdStr> columns;
    const bool applied = readControl(control, false, [&](const XmlElement& child) {
        return ReadListChild(child, kColumnsElement, columns);
    });
    CStdStr type;
    std::unique_ptr<GridData> data;
    if (element_->FindAttribute("TYPE", type)) {
        if (platform::EqualIgnoringCase(type, "LangMismatch")) {
            // The components that lack the current language, listed at once.
            data = std::make_unique<LanguageGridData>();
            data->Fill();
        } else {
            logUnknownType(type);
        }
    }
    // No TYPE, or an unknown one that was logged above, gives a plain grid.
    if (data == nullptr) {
        data = std::make_unique<GridData>();
    }
    control.format = properties_.GetMask();
    data->SetCaption(properties_.GetCaption());
    data->SetMaxSize(properties_.maxSize);
    for (const CStdStr& line : columns) {
        ListColumn column;
        ParseColumn(line, column);
        data->AddColumn(column);
    }
    control.data = keep(std::move(data));
    return applied;
}

// Chooses the data class by the list's TYPE, ignoring case. A name added here is also what keeps
// parseList from logging the TYPE as unknown and from adding the DATA lines.
std::unique_ptr<BoxData> GuiElement::makeSourceList(const CStdStr& type) const {
    const auto is = [&](const char* name) { return platform::EqualIgnoringCase(type, name); };
    if (is("MANUFACTURER")) {
        return std::make_unique<ManufacturerBoxData>();
    }
    if (is("PRINTER")) {
        return std::make_unique<PrinterBoxData>(PrinterBoxData::kDefaultStream);
    }
    if (is("PRINTEREX")) {
        return std::make_unique<PrinterBoxData>(PrinterBoxData::kAllStreams);
    }
    if (is("CUSTOM")) {
        return std::make_unique<DllBoxData>(PathObject(programFile()), properties_.function,
                                            properties_.functionParms);
    }
    if (is("SCRIPT")) {
        return std::make_unique<BoxData>();
    }
    if (is("COMPUTER")) {
        return std::make_unique<ComputerBoxData>();
    }
    return nullptr;
}

// Splits a line such as "Name, 120" into the header, resolved through the language files, and the
// width 120. Without a second piece the width stays -1; a second piece that does not start with a
// number gives 0. Pieces after the second are ignored.
void GuiElement::ParseColumn(const CStdStr& text, ListColumn& column) {
    column.header.clear();
    column.width = -1;
    const std::vector<CStdStr> pieces = PiecesOf(text);
    if (!pieces.empty()) {
        column.header = NlsFile::Resolve(pieces[0]);
    }
    if (pieces.size() >= 2) {
        column.width = LeadingInt(pieces[1]);
    }
}

void GuiElement::ParseItemImageInfo(const CStdStr& text, ItemImage& image) {
    // Cleared first, so that a line which cannot be split into two pieces leaves both fields empty
    // rather than with old values. parseList adds such an empty entry all the same.
    image.name.clear();
    image.file.clear();
    const std::vector<CStdStr> pieces = PiecesOf(text);
    if (pieces.size() != 2) {
        GetDebugLog() << "GuiElement::ParseItemImageInfoError Parsing " << text << std::endl;
        return;
    }
    // The name is kept as written; the file goes through the language files, so it can differ by
    // language.
    image.name = pieces[0];
    image.file = NlsFile::Resolve(pieces[1]);
}

bool GuiElement::parseImageListBox(ControlTemplate& control) {
    const bool applied = readControl(control, false, NoSpecialChildren);

    PathObject folder = SystemPath(SystemPath::kPackageFolder);
    // IMAGEDIR is taken relative to the package folder.
    folder.AppendDir(properties_.GetImageDir());
    std::vector<CStdStr> exceptions;
    // The exceptions are separated by "|": "en|fr" leaves out two languages.
    Tokenizer(properties_.GetImageException().c_str(), '|', 0).GetAllTokens(exceptions);
    for (CStdStr& exception : exceptions) {
        // Starts as a copy, so the text is kept if the resolver writes nothing to it.
        CStdStr resolved = exception;
        WindowScripts::Get().ResolveScriptString(exception, resolved);
        exception = resolved;
    }
    CStdStr type;
    // Stays empty without a TYPE or with an unknown one; the bitmap list is then loaded with no
    // languages.
    std::vector<CStdStr> languages;
    if (element_->FindAttribute("TYPE", type)) {
        if (platform::EqualIgnoringCase(type, "Language")) {
            languages = LanguagePictures(folder, exceptions);
        } else {
            logUnknownType(type);
        }
    }
    auto bitmaps = std::make_unique<LangBitmapList>();
    bitmaps->LoadBitmaps(folder.GetDir(), languages);
    auto data = std::make_unique<ImageListData>();
    data->SetMaxSize(properties_.maxSize);
    data->SetBitmapList(std::move(bitmaps));
    data->SetListSize(properties_.listSize);
    control.data = keep(std::move(data));
    return applied;
}

// Finds the parser and type code by element name, ignoring case; null means the element is no
// control. The result points into a static table and stays valid.
const GuiElement::Kind* GuiElement::findKind(const CStdStr& name) {
    // IsControlElement and ParseElement both go by this table, so a new kind of control needs a
    // line here and its parser. Several kinds may share a parser, as ComboBox and ListBox do, and
    // then differ by their type code.
    static const Kind kKinds[] = {
        {"Button", control_type::kButton, &GuiElement::parseButton},
        {"GAUGE", control_type::kGauge, &GuiElement::parseGauge},
        {"StaticBox", control_type::kStaticBox, &GuiElement::parseCaptioned},
        {"ComboBox", control_type::kComboBox, &GuiElement::parseList},
        {"StaticText", control_type::kStaticText, &GuiElement::parseStaticText},
        {"Window", control_type::kWindow, &GuiElement::parseWindow},
        {"Splitter", control_type::kSplitter, &GuiElement::parseSplitter},
        {"RadioButton", control_type::kRadioButton, &GuiElement::parseCaptioned},
        {"IPAddressBox", control_type::kIpAddressBox, &GuiElement::parseTextBox},
        {"EditBox", control_type::kEditBox, &GuiElement::parseTextBox},
        {"CheckBox", control_type::kCheckBox, &GuiElement::parseCaptioned},
        {"Tree", control_type::kTree, &GuiElement::parseTree},
        {"ListBox", control_type::kListBox, &GuiElement::parseList},
        {"MENU", control_type::kMenu, &GuiElement::parseMenu},
        {"ImageListBox", control_type::kImageListBox, &GuiElement::parseImageListBox},
        {"Grid", control_type::kGrid, &GuiElement::parseGrid},
        {"AviWindow", control_type::kAviWindow, &GuiElement::parseAviWindow},
    };
    for (const Kind& kind : kKinds) {
        if (platform::EqualIgnoringCase(name, kind.name)) {
            return &kind;
        }
    }
    return nullptr;
}
