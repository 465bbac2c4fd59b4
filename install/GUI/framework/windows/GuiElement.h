// GuiElement: one element of a GUI template file while the template store is built from it.
//
// A template file describes windows and their controls:
//
//   <GUI>
//     <Splitter ID="MAIN"> <POSITION>0,0</POSITION> <SIZE>600,400</SIZE> </Splitter>
//     <Window ID="Setup">
//       <PROPERTIES> <TITLE>%SetupTitle%</TITLE> <BGCOLOR>255,255,255</BGCOLOR> </PROPERTIES>
//       <EditBox ID="Path"> <POSITION>10,10</POSITION> <SIZE>200,22</SIZE> </EditBox>
//       <Button ID="Browse" TYPE="DIRBROWSE" EDITBOXID="Path"> ... </Button>
//       <Window ID="Inner"> ... </Window>
//       <Include>sub\more.xml</Include>
//     </Window>
//   </GUI>
//
// BuildTemplateTree turns such a tree into window templates: for the element it is called on, a
// ControlTemplateList of its control children (ParseControls), stored under the given name in
// upper case; then, walking the children again, every nested Window gets a list of its own, under
// its ID, and every Include names a file (relative to the configuration folder, sub-folders
// allowed, found ignoring case) whose root "Secondary" holds further Window and Include elements.
// A window without controls gets no entry. The main file's root is "GUI"; an Include of a file
// with another root, or of one whose XML does not read to its end (XmlDocument logs where), is
// passed over, and so is one of a missing file, with the line
//   GuiElement::BuildTemplateTree: Include not found: <path>
// A file already read during the build is not read again: its Include logs
//   GuiElement::BuildTemplateTree: Include skipped, already read: <path>
// so a file that includes itself, or files that include each other, end.
//
// A control element is one of the seventeen kinds of IsControlElement, with its ID attribute (the
// control's name) and, by kind, further attributes (TYPE, DEFAULT, FORMAT, EDITBOXID, ROOTNAME)
// and child elements: special ones (PROPERTIES of a Window, DATA, COLUMNS and ItemImages of the
// lists) and property elements, whose name is the property and whose text is the value
// (ParseProperty). ParseElement makes the control's template (type code, position and size scaled
// to the screen, style, extended style, format) and its ControlData, which the element collects
// and hands to its parent, and the root to the application (TakeControlData).
//
// Failures, each with one debug-log line beginning "Parsing GUI elements: ": a control or Window
// without ID, a browse button without EDITBOXID, and a property whose value cannot be used
// (POSITION with fewer than two numbers, an IMAGE or TEXTFILE that cannot be found). The failing
// element is not added, its window's parse stops there, and every enclosing element fails too, so
// no further window is read; the lists stored before stay, and all data made stays collected.
// Unknown element names, unknown properties and a TYPE that names no variant are logged and
// passed over (the plain variant is made).
//
// One record of properties serves the sibling controls of a window in turn; ElementProperties'
// Reset keeps a few values (FILENAME, IMAGEDIR, LISTSIZE, ...) for the next sibling.
//
// GUI thread, at start-up (BaseApp::BuildTemplates).
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/CStdStr.h"
#include "framework/controldata/BoxData.h"
#include "framework/controldata/ControlData.h"
#include "framework/templates/ElementProperties.h"
#include "framework/templates/XmlElement.h"
#include "framework/windows/BaseApp.h"
#include "framework/windows/ControlTemplate.h"

class GuiElement {
  public:
    using DataList = std::vector<std::unique_ptr<ControlData>>;
    // The files read during one build, by host path (BuildTemplateTree).
    using ReadFiles = std::set<std::string>;

    // Adds the file of the Windows path to the files read; false when it was there already. A
    // path that names no file counts by its text.
    static bool MarkRead(ReadFiles& readFiles, const CStdStr& path);

    // No element; valid.
    GuiElement() = default;
    // The element, which must outlive this object (its document owns it).
    explicit GuiElement(const XmlElement& element) : element_(&element) {}
    GuiElement(const GuiElement&) = delete;
    GuiElement& operator=(const GuiElement&) = delete;

    // Stores the list of this element's controls under the name (in upper case; a list stored
    // under that key before is replaced, an empty list stores nothing), then, unless that failed,
    // walks the nested windows and the includes (see the top of this file). The included files
    // are added to readFiles. False when anything below failed.
    bool BuildTemplateTree(BaseApp::TemplateStore& store, const CStdStr& name,
                           ReadFiles& readFiles);

    // The templates of this element's control children, in document order, up to the first that
    // fails (the element is then no longer valid). Their data joins this element's.
    std::unique_ptr<ControlTemplateList> ParseControls();

    // Whether the name (any case) is one of the seventeen control elements: Button, GAUGE,
    // StaticBox, ComboBox, StaticText, Window, Splitter, RadioButton, IPAddressBox, EditBox,
    // CheckBox, Tree, ListBox, MENU, ImageListBox, Grid, AviWindow.
    static bool IsControlElement(const CStdStr& name);

    // Parses this element as one control into the template (see the top of this file). False
    // after a failure; the data made before it stays with this element.
    bool ParseElement(ControlTemplate& control);

    // Applies one property element (name in any case) to the properties: the values of POSITION,
    // colours, sizes, styles, flags and numbers as written, texts, pictures and file names first
    // resolved through the language files. False only where the value's parser fails (POSITION,
    // IMAGE, TEXTFILE); an unknown name is logged and changes nothing.
    bool ParseProperty(const CStdStr& name, const CStdStr& text);

    // A column line of a list or grid: "header, width". The header (resolved through the language
    // files) is the first piece, the width the second read as a decimal number (0 when it is none);
    // without pieces the header is empty, without a second the width -1.
    static void ParseColumn(const CStdStr& text, ListColumn& column);
    // A row-image line of a list: "name, file" (the file resolved through the language files).
    // Another number of pieces logs "GuiElement::ParseItemImageInfoError Parsing <text>" and
    // leaves both empty.
    static void ParseItemImageInfo(const CStdStr& text, ItemImage& image);

    // Moves this element's data to the end of the list.
    void TakeControlData(DataList& data);
    // Appends the data to this element's.
    void AddControlData(DataList data);

    bool IsValid() const { return valid_; }
    const ElementProperties& GetProperties() const { return properties_; }

  private:
    struct Kind;
    // The kind of the element name (any case); null for a name that is none.
    static const Kind* findKind(const CStdStr& name);
    // Resets the properties (with the main-window flag as given), reads this element's children
    // in document order, and places the template (placeTemplate). Each special child goes to the
    // reader, which says whether it took it; the others are property elements, applied up to the
    // first that fails. False when one failed.
    template <typename SpecialReader>
    bool readControl(ControlTemplate& control, bool mainWindow, const SpecialReader& special);
    bool readPropertyElements(const XmlElement& parent);
    // Position, size, style and extended style of the template from the properties.
    void placeTemplate(ControlTemplate& control) const;
    ControlData* keep(std::unique_ptr<ControlData> data);
    // The TYPE attribute; empty when absent.
    CStdStr typeAttribute() const;
    // Logs a TYPE that names no variant of the kind.
    void logUnknownType(const CStdStr& type) const;
    // The FILENAME property as a path; without a folder, in the program's folder.
    CStdStr programFile() const;
    // The data of a list whose items come from a source, by its TYPE (any case): the
    // manufacturers or printer models of the driver list, a provider library (FILENAME, FUNCTION,
    // FUNCTIONPARMS), the scripts, the computers; null for any other TYPE (the plain list).
    std::unique_ptr<BoxData> makeSourceList(const CStdStr& type) const;

    bool parseWindow(ControlTemplate& control);
    bool parseSplitter(ControlTemplate& control);
    bool parseAviWindow(ControlTemplate& control);
    bool parseButton(ControlTemplate& control);
    bool parseCaptioned(ControlTemplate& control);
    bool parseTextBox(ControlTemplate& control);
    bool parseGauge(ControlTemplate& control);
    bool parseStaticText(ControlTemplate& control);
    bool parseTree(ControlTemplate& control);
    bool parseMenu(ControlTemplate& control);
    bool parseList(ControlTemplate& control);
    bool parseGrid(ControlTemplate& control);
    bool parseImageListBox(ControlTemplate& control);

    // Walks the nested windows and includes of the element (BuildTemplateTree's second half).
    void walkWindows(BaseApp::TemplateStore& store, ReadFiles& readFiles);

    const XmlElement* element_ = nullptr;
    ElementProperties properties_;
    DataList data_;
    bool valid_ = true;
};
