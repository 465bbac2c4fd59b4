/*
 * Builds template stores from small XML files written during the run and checks what the parser
 * made of them. A test typically writes its configuration files, lets the application build the
 * store from uninstall.xml, and then compares three results: the dumped store, the fields and data
 * of single templates, and the exact log lines. The application object is shared state, so a test
 * that builds several times over resets it in between, and anything the parser reads while
 * building (pictures, language texts, screen resolution, libraries) has to be in place before the
 * build. The column and row-image parsers are static and are also called directly, without a
 * build.
 */
#include "framework/windows/GuiElement.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "core/NlsFile.h"
#include "core/PathObject.h"
#include "core/SystemPath.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/controldata/AviData.h"
#include "framework/controldata/BoxData.h"
#include "framework/controldata/BrowseButtonData.h"
#include "framework/controldata/ButtonData.h"
#include "framework/controldata/ComputerBoxData.h"
#include "framework/controldata/DllBoxData.h"
#include "framework/controldata/GridData.h"
#include "framework/controldata/ImageListData.h"
#include "framework/controldata/LanguageGridData.h"
#include "framework/controldata/ManufacturerBoxData.h"
#include "framework/controldata/PrinterBoxData.h"
#include "framework/controldata/TreeControlData.h"
#include "framework/controldata/WindowData.h"
#include "framework/controldata/testsupport/ListProvider.h"
#include "framework/templates/XmlDocument.h"
#include "framework/windows/BaseApp.h"
#include "framework/windows/ControlType.h"

namespace {

// The package: working directory C:\Pkg\Install\Win, so the configuration folder is
// C:\Pkg\Install\Config and the install root (system folder 0) C:\Pkg.
constexpr char kTemplateWorkingDir[] = "C:\\Pkg\\Install\\Win";
// The expected log lines contain this folder in full, and Include names are resolved against it.
// It has to agree with the folder derived from the working directory above; changing one path
// without the other would make included files and pictures unfindable.
constexpr char kTemplateConfigDir[] = "C:\\Pkg\\Install\\Config";
constexpr char kTemplateMainFile[] = "C:\\Pkg\\Install\\Config\\uninstall.xml";

// Fixture with the package folders in place and helpers that turn a piece of XML into a store. The
// helpers are static and hold no state of their own; what they leave behind is in the files, the
// log and the application object.
class GuiElementTest : public guitest::GuiTest {
  protected:
    // The base set-up runs first, since the steps after it work on the environment it prepares.
    // The assertion makes a missing configuration folder end the test here: after a fatal failure
    // in SetUp the test body is not run.
    void SetUp() override {
        GuiTest::SetUp();
        SystemPath::SetWorkingDir(kTemplateWorkingDir);
        ASSERT_TRUE(MakeDirs(kTemplateConfigDir));
    }

    // The cast is unchecked, so it relies on the running wxApp being a BaseApp.
    static BaseApp& App() { return *static_cast<BaseApp*>(wxApp::GetInstance()); }

    // Writes a file of the configuration folder (name relative to it).
    static void WriteConfig(const std::string& name, const std::string& content) {
        // A fatal assertion returns from this helper alone, which is why it must return void. The
        // calling test goes on after a failed write and then usually fails a second time on the
        // store.
        ASSERT_TRUE(WriteFile(std::string(kTemplateConfigDir) + "\\" + name, content));
    }

    // Writes the main file and builds the store from it; the log lines of the build.
    static bool Build(const std::string& content, std::vector<std::string>* log = nullptr) {
        // The file is written before the log is cleared, so the lines collected afterwards come
        // from the build and not from the preparation. uninstall.xml is overwritten by each call;
        // the store is not emptied here, so a test that wants a fresh one calls
        // BaseApp::ResetForTests first.
        WriteConfig("uninstall.xml", content);
        ClearLog();
        const bool built = App().BuildTemplates(PathObject(kTemplateMainFile));
        // Without a log argument the lines stay in the log until the next ClearLog or TakeLog.
        if (log != nullptr) {
            *log = TakeLog();
        }
        return built;
    }

    // The store in one line: "KEY: name/type name/type | KEY: ...", keys in store order.
    static std::string StoreDump() {
        // For a file with one window W holding a button B the result is "ROOT: W/20 | W: B/2".
        // ROOT is the key of the controls directly under the main file's root element, and the
        // number is the type code: 2 for a button, 3 a check box, 8 an edit box, 12 an image list
        // box, 20 a window. Printing names and codes together lets one comparison cover order,
        // presence and kind.
        std::string dump;
        for (const auto& [key, controls] : App().GetTemplateStore()) {
            dump += (dump.empty() ? "" : " | ") + key + ":";
            for (const ControlTemplate& control : *controls) {
                dump += " " + control.name + "/" + std::to_string(control.type);
            }
        }
        return dump;
    }

    // The template of the only control of the window "W" of a file made of that element.
    static const ControlTemplate* OnlyControl(const std::string& element,
                                              std::vector<std::string>* log = nullptr) {
        // The result of the build is not checked here. An element that failed is not in the list
        // of W, so callers see a null pointer and have to assert on it before they use the
        // template.
        Build("<GUI><Window ID=\"W\">" + element + "</Window></GUI>", log);
        return App().GetControlTemplate("W", ControlName(element));
    }

    // The ID attribute's value of the element text.
    static std::string ControlName(const std::string& element) {
        // Takes the first ID=" in the text and skips its four characters. In <Button ID="Ok"> the
        // match is at 8, the name starts at 12 and the closing quote is at 14, which gives Ok.
        // EDITBOXID=" contains the same four characters, so the ID attribute has to be written
        // before EDITBOXID, and an element text without any ID cannot be used with this helper.
        const size_t start = element.find("ID=\"") + 4;
        return element.substr(start, element.find('"', start) - start);
    }

    // English, with the text "Hello" = "Hello, world".
    static void LoadLanguage() {
        // Has to run before the build, because captions, items and headers are resolved while the
        // element is parsed. The text contains a comma, which matters where a line is split at
        // commas: splitting after resolving would cut it in two.
        ASSERT_TRUE(WriteFile(std::string(kTemplateConfigDir) + "\\nls\\en.nls",
                              "[Global]\r\nHello=Hello, world\r\n"));
        PathObject folder;
        folder.SetDir(std::string(kTemplateConfigDir) + "\\nls");
        ASSERT_TRUE(NlsFile::InitializeFromFiles(folder, "en"));
    }

    // Writes a BMP picture of that size (a Windows path).
    static void WritePicture(const std::string& path, int width, int height) {
        // The folder is made first, since saving an image does not create one. SaveFile needs the
        // host's path, so the Windows path is translated for it.
        ASSERT_TRUE(MakeDirs(PathObject(path).GetDir()));
        wxImage image(width, height);
        ASSERT_TRUE(image.SaveFile(HostPath(path).string(), wxBITMAP_TYPE_BMP));
    }
};

// The store of a main file with two windows, a nested window and an included file.
TEST_F(GuiElementTest, WindowsNestedWindowsAndIncludesGetTemplatesOfTheirOwn) {
    // The file is stored as sub\second.xml and included as SUB\Second.XML, so the build succeeds
    // only if folder and file are both found ignoring case.
    WriteConfig("sub\\second.xml",
                "<Secondary><Window ID=\"Extra\"><EditBox ID=\"Field\"/></Window>"
                "<CheckBox ID=\"NotRead\"/></Secondary>");
    std::vector<std::string> log;
    EXPECT_TRUE(
        Build("<GUI>"
              "<Window ID=\"MAIN\"><Button ID=\"Next\"/><Button ID=\"Back\"/></Window>"
              "<Window ID=\"Setup\">"
              "  <EditBox ID=\"Path\"/>"
              "  <Window ID=\"Inner\"><CheckBox ID=\"Agree\"/></Window>"
              "  <Include>SUB\\Second.XML</Include>"
              "</Window>"
              "<Window ID=\"Empty\"><PROPERTIES><TITLE>t</TITLE></PROPERTIES></Window>"
              "</GUI>",
              &log));
    // Inner appears twice: as a control of Setup and as a key with controls of its own. Empty has
    // a template under ROOT but no key, because it has no controls. Extra has a key but is in no
    // list of controls, since a window from an included file does not become a child of the window
    // that includes it.
    EXPECT_EQ(StoreDump(),
              "EXTRA: Field/8 | INNER: Agree/3 | MAIN: Next/2 Back/2 | ROOT: MAIN/20 Setup/20 "
              "Empty/20 | SETUP: Path/8 Inner/20");
    // Controls written directly under the included root are not read.
    EXPECT_EQ(log, std::vector<std::string>{
                       "Parsing GUI elements: Element not read in an included file: CheckBox "
                       "(C:\\Pkg\\Install\\Config\\SUB\\Second.XML)"});

    // The names come in store order with the ROOT list left out: MAIN, Setup and Empty are
    // missing, while Inner is there because it is also a control of Setup.
    std::vector<CStdStr> names;
    App().GetControlNames(names);
    EXPECT_EQ(names, (std::vector<CStdStr>{"Field", "Agree", "Next", "Back", "Path", "Inner"}));
    // Empty has no list of its own, so the lookup by window name finds nothing even though its
    // template exists under ROOT.
    EXPECT_EQ(App().GetWindowTemplate("empty"), nullptr);
    // Window name and control name are both matched ignoring case.
    ASSERT_NE(App().GetControlTemplate("setup", "INNER"), nullptr);
    EXPECT_EQ(App().GetControlTemplate("Setup", "Extra"), nullptr);
}

// The key is the ID in upper case, so Page and PAGE share one. The second list replaces the first,
// and button A can no longer be looked up. The ROOT list is no map: it keeps both templates, with
// the IDs as written.
TEST_F(GuiElementTest, AWindowParsedLaterReplacesOneWhoseIdDiffersInCase) {
    EXPECT_TRUE(
        Build("<GUI><Window ID=\"Page\"><Button ID=\"A\"/></Window>"
              "<Window ID=\"PAGE\"><Button ID=\"B\"/></Window></GUI>"));
    EXPECT_EQ(StoreDump(), "PAGE: B/2 | ROOT: Page/20 PAGE/20");
}

// Neither Include fails the build, but they differ in the log. The missing file gets a line, while
// main2.xml, which exists and is well-formed but has the root GUI, is passed over in silence; the
// comparison with a single line checks that too.
TEST_F(GuiElementTest, IncludesThatAreMissingOrNotSecondaryAddNothing) {
    WriteConfig("main2.xml", "<GUI><Window ID=\"Other\"><Button ID=\"X\"/></Window></GUI>");
    std::vector<std::string> log;
    EXPECT_TRUE(
        Build("<GUI><Window ID=\"W\"><Button ID=\"B\"/></Window>"
              "<Include>missing.xml</Include><Include>main2.xml</Include></GUI>",
              &log));
    EXPECT_EQ(StoreDump(), "ROOT: W/20 | W: B/2");
    EXPECT_EQ(log, std::vector<std::string>{"GuiElement::BuildTemplateTree: Include not found: "
                                            "C:\\Pkg\\Install\\Config\\missing.xml"});
}

// A missing file was never read: every Include of it says that it is not there.
TEST_F(GuiElementTest, AMissingIncludeIsLoggedAsNotFoundEachTime) {
    // The second Include of the missing file sits in another file and is spelled differently. If a
    // path were marked as read before the file was found, this one would be logged as already
    // read. The paths appear in the log as each Include wrote them.
    WriteConfig("sub.xml", "<Secondary><Include>Missing.xml</Include></Secondary>");
    std::vector<std::string> log;
    EXPECT_TRUE(Build("<GUI><Include>missing.xml</Include><Include>sub.xml</Include></GUI>", &log));
    const std::string line =
        "GuiElement::BuildTemplateTree: Include not found: C:\\Pkg\\Install\\Config\\";
    EXPECT_EQ(log, (std::vector<std::string>{line + "missing.xml", line + "Missing.xml"}));
}

// At 72 dots per inch a picture of one pixel would have none.
TEST_F(GuiElementTest, ABackgroundPictureMadeSmallerKeepsOnePixel) {
    // One pixel scaled from 96 to 72 dpi is 1 * 72 / 96 = 0.75, which cut to a whole number would
    // be 0. The resolution is changed before the element is parsed so that the build works with
    // it.
    WritePicture("C:\\Pkg\\Install\\Config\\Image\\dot.bmp", 1, 1);
    ChangeProfile([](platform::MachineProfile& profile) { profile.dpi = 72; });
    const ControlTemplate* page =
        OnlyControl("<Window ID=\"Page\"><PROPERTIES><IMAGE>dot.bmp</IMAGE></PROPERTIES></Window>");
    ASSERT_NE(page, nullptr);
    const auto* data = dynamic_cast<const WindowData*>(page->data);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->GetBitmap(), nullptr);
    EXPECT_EQ(data->GetBitmap()->GetSize(), wxSize(1, 1));
}

// A file is read once in a build: includes that would read it again end with a line.
TEST_F(GuiElementTest, AnIncludeOfAFileAlreadyReadIsSkipped) {
    // Three ways back to a file already read: self.xml includes itself under another spelling,
    // a.xml and b.xml include each other, and the main file includes itself. The files are
    // compared as files and not by their text, otherwise SELF.xml would be read once more.
    WriteConfig("self.xml",
                "<Secondary><Window ID=\"Self\"><Button ID=\"S\"/></Window>"
                "<Include>SELF.xml</Include></Secondary>");
    WriteConfig("a.xml",
                "<Secondary><Window ID=\"A\"><Button ID=\"X\"/></Window>"
                "<Include>b.xml</Include></Secondary>");
    WriteConfig("b.xml",
                "<Secondary><Window ID=\"B\"><Button ID=\"Y\"/></Window>"
                "<Include>a.xml</Include></Secondary>");
    std::vector<std::string> log;
    EXPECT_TRUE(
        Build("<GUI><Include>self.xml</Include><Include>a.xml</Include>"
              "<Include>uninstall.xml</Include></GUI>",
              &log));
    EXPECT_EQ(StoreDump(), "A: X/2 | B: Y/2 | SELF: S/2");
    // The order shows how the walk goes. The main file's third Include is reported first, so its
    // includes are all looked at before the contents of self.xml and a.xml are walked. After that
    // come the Include inside self.xml and the one in b.xml that leads back to a.xml.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "GuiElement::BuildTemplateTree: Include skipped, already read: "
                       "C:\\Pkg\\Install\\Config\\uninstall.xml",
                       "GuiElement::BuildTemplateTree: Include skipped, already read: "
                       "C:\\Pkg\\Install\\Config\\SELF.xml",
                       "GuiElement::BuildTemplateTree: Include skipped, already read: "
                       "C:\\Pkg\\Install\\Config\\a.xml"}));
}

// What fails a template: the log line, what stays stored, and that no later window is read.
TEST_F(GuiElementTest, AFailingElementStopsItsWindowAndEveryLaterWindow) {
    // Each failing element is put behind two good controls and before a third, so the store shows
    // where the parse stopped. The line is the whole log of the build: the enclosing elements fail
    // as well but add no line. The text for a missing ID says Window for any kind of element.
    const struct {
        const char* failing;
        const char* line;
    } cases[] = {
        {"<Button><CAPTION>no id</CAPTION></Button>",
         "Parsing GUI elements: Missing id attribute for a Window Element."},
        {"<GAUGE/>", "Parsing GUI elements: Missing id attribute for a Window Element."},
        {"<Button ID=\"Browse\" TYPE=\"FileBrowse\"/>",
         "Parsing GUI elements: Missing an editBoxId attribute for a browse type button "
         "element."},
        {"<EditBox ID=\"E\"><POSITION>10</POSITION></EditBox>",
         "Parsing GUI elements: Position property is not defined correctly."},
    };
    for (const auto& c : cases) {
        // Without the reset the store could still hold lists from the row before, and the dump
        // would not belong to this row alone.
        BaseApp::ResetForTests();
        std::vector<std::string> log;
        EXPECT_FALSE(Build(std::string("<GUI><Window ID=\"W\"><EditBox ID=\"One\"/>"
                                       "<CheckBox ID=\"Two\"/>") +
                               c.failing +
                               "<CheckBox ID=\"Three\"/></Window>"
                               "<Window ID=\"Later\"><Button ID=\"L\"/></Window></GUI>",
                           &log))
            << c.failing;
        // The ROOT list is finished before any window's controls are parsed, so it holds both
        // windows in spite of the failure. W keeps One and Two, which were parsed before the
        // failing element; Three is missing from it, and Later never gets a key because the walk
        // ends with W.
        EXPECT_EQ(StoreDump(), "ROOT: W/20 Later/20 | W: One/8 Two/3") << c.failing;
        EXPECT_EQ(log, std::vector<std::string>{c.line}) << c.failing;
    }

    // A window without ID met by the window walk, after the windows of the file.
    BaseApp::ResetForTests();
    std::vector<std::string> log;
    WriteConfig("noid.xml", "<Secondary><Window><Button ID=\"X\"/></Window></Secondary>");
    BaseApp::ResetForTests();
    EXPECT_FALSE(
        Build("<GUI><Button ID=\"B\"/><Include>noid.xml</Include>"
              "<Window ID=\"After\"><Button ID=\"Y\"/></Window></GUI>",
              &log));
    // After is stored although it stands behind the Include in the file: the windows written in
    // the main file are handled before those of an included one. The window without ID is met
    // last, so it fails the build without costing any list.
    EXPECT_EQ(StoreDump(), "AFTER: Y/2 | ROOT: B/2 After/20");
    EXPECT_EQ(log, std::vector<std::string>{
                       "Parsing GUI elements: Missing id attribute for a Window Element."});
}

// Unlike a POSITION with one number, which fails the element, a short SIZE leaves width and height
// at -1, the same values a control without any SIZE gets, and the template is still made.
TEST_F(GuiElementTest, ASizeOfOneNumberFallsBackWithoutFailing) {
    const ControlTemplate* control = OnlyControl("<EditBox ID=\"E\"><SIZE>10</SIZE></EditBox>");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->width, -1);
    EXPECT_EQ(control->height, -1);
}

// One row per kind of element and TYPE: the type code and the class of its data.
TEST_F(GuiElementTest, EachKindOfElementMakesItsTypeAndData) {
    // All seventeen kinds occur, several with their TYPE variants, and names and types are written
    // in mixed case because both are matched ignoring it. The browse rows carry EDITBOXID, without
    // which they would fail. Every element has the ID C, written before EDITBOXID as ControlName
    // needs it.
    const struct {
        const char* element;
        uint32_t type;
        std::type_index data;
    } cases[] = {
        {"<Window ID=\"C\"/>", control_type::kWindow, typeid(WindowData)},
        {"<AviWindow ID=\"C\"/>", control_type::kAviWindow, typeid(AviData)},
        {"<Button ID=\"C\"/>", control_type::kButton, typeid(ButtonData)},
        {"<button ID=\"C\" TYPE=\"plain\"/>", control_type::kButton, typeid(ButtonData)},
        {"<Button ID=\"C\" TYPE=\"filebrowse\" EDITBOXID=\"E\"/>", control_type::kFileBrowse,
         typeid(BrowseButtonData)},
        {"<Button ID=\"C\" TYPE=\"DIRBROWSE\" EDITBOXID=\"E\"/>", control_type::kDirBrowse,
         typeid(BrowseButtonData)},
        {"<Button ID=\"C\" TYPE=\"PrinterBrowse\" EDITBOXID=\"E\"/>", control_type::kPrinterBrowse,
         typeid(BrowseButtonData)},
        {"<Button ID=\"C\" TYPE=\"COMPUTERBROWSE\" EDITBOXID=\"E\"/>",
         control_type::kComputerBrowse, typeid(BrowseButtonData)},
        {"<CheckBox ID=\"C\"/>", control_type::kCheckBox, typeid(ControlData)},
        {"<IPAddressBox ID=\"C\"/>", control_type::kIpAddressBox, typeid(ControlData)},
        {"<EDITBOX ID=\"C\"/>", control_type::kEditBox, typeid(ControlData)},
        {"<Gauge ID=\"C\"/>", control_type::kGauge, typeid(ControlData)},
        {"<ImageListBox ID=\"C\"/>", control_type::kImageListBox, typeid(ImageListData)},
        {"<RadioButton ID=\"C\"/>", control_type::kRadioButton, typeid(ControlData)},
        {"<StaticBox ID=\"C\"/>", control_type::kStaticBox, typeid(ControlData)},
        {"<Tree ID=\"C\"/>", control_type::kTree, typeid(TreeControlData)},
        {"<Splitter ID=\"C\"/>", control_type::kSplitter, typeid(SplitterData)},
        {"<StaticText ID=\"C\"/>", control_type::kStaticText, typeid(TextData)},
        {"<ListBox ID=\"C\"/>", control_type::kListBox, typeid(BoxData)},
        {"<ListBox ID=\"C\" TYPE=\"Script\"/>", control_type::kListBox, typeid(BoxData)},
        {"<ComboBox ID=\"C\"/>", control_type::kComboBox, typeid(BoxData)},
        {"<Menu ID=\"C\"/>", control_type::kMenu, typeid(BoxData)},
        {"<Grid ID=\"C\"/>", control_type::kGrid, typeid(GridData)},
        {"<Grid ID=\"C\" TYPE=\"langmismatch\"/>", control_type::kGrid, typeid(LanguageGridData)},
        {"<ListBox ID=\"C\" TYPE=\"Manufacturer\"/>", control_type::kListBox,
         typeid(ManufacturerBoxData)},
        {"<ListBox ID=\"C\" TYPE=\"PRINTER\"/>", control_type::kListBox, typeid(PrinterBoxData)},
        {"<ComboBox ID=\"C\" TYPE=\"printerex\"/>", control_type::kComboBox,
         typeid(PrinterBoxData)},
        {"<ListBox ID=\"C\" TYPE=\"Computer\"/>", control_type::kListBox, typeid(ComputerBoxData)},
        {"<ListBox ID=\"C\" TYPE=\"CUSTOM\"/>", control_type::kListBox, typeid(DllBoxData)},
    };
    for (const auto& c : cases) {
        BaseApp::ResetForTests();
        const ControlTemplate* control = OnlyControl(c.element);
        // Both assertions have to stand before the typeid below, which throws when it is applied
        // to a dereferenced null pointer.
        ASSERT_NE(control, nullptr) << c.element;
        EXPECT_EQ(control->type, c.type) << c.element;
        ASSERT_NE(control->data, nullptr) << c.element;
        // typeid compares the exact class. A dynamic_cast to BoxData would also accept the
        // printer, computer or library lists, so a TYPE that wrongly gave the plain list, or the
        // reverse, would go unnoticed.
        EXPECT_EQ(std::type_index(typeid(*control->data)), c.data) << c.element;
    }
}

TEST_F(GuiElementTest, AButtonTakesItsLooksFromTheProperties) {
    // The caption element is in lower case and its text has leading blanks, which are gone in the
    // data. The FORMAT value is lower case too and still takes effect.
    const ControlTemplate* control = OnlyControl(
        "<Button ID=\"Ok\" DEFAULT=\"no\" FORMAT=\"nonsimple\">"
        "<POSITION>10,20</POSITION><SIZE>80,24</SIZE><caption>  OK</caption>"
        "<CAPTIONSELECTED>Sel</CAPTIONSELECTED><BUTTONCOLORALL>1,2,3</BUTTONCOLORALL>"
        "<BUTTONCOLOROUTLINE>4,5,6</BUTTONCOLOROUTLINE><MOUSEOVERFOCUS>TRUE</MOUSEOVERFOCUS>"
        "<FOCUSDOTONLY>yes</FOCUSDOTONLY><BUTTONTEXTPOSITION>3,4</BUTTONTEXTPOSITION>"
        "</Button>");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(wxRect(control->x, control->y, control->width, control->height),
              wxRect(10, 20, 80, 24));
    const auto* data = dynamic_cast<const ButtonData*>(control->data);
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->IsSimple());
    // DEFAULT was given as "no", and the button is the default one all the same: the text is not
    // read as a yes or no.
    EXPECT_TRUE(data->IsDefault());
    EXPECT_EQ(data->GetCaption(ButtonData::kNormal), "OK");
    EXPECT_EQ(data->GetCaption(ButtonData::kSelected), "Sel");
    // A look without a caption of its own shows the normal one.
    EXPECT_EQ(data->GetCaption(ButtonData::kDisabled), "OK");
    // BUTTONCOLORALL reaches the face and the shadow, while the outline shows the colour of its
    // own element, which follows in the file.
    EXPECT_EQ(data->GetColour(ButtonData::kFaceColour), wxColour(1, 2, 3));
    EXPECT_EQ(data->GetColour(ButtonData::kShadowColour), wxColour(1, 2, 3));
    EXPECT_EQ(data->GetColour(ButtonData::kOutlineColour), wxColour(4, 5, 6));
    // Of the two flags, TRUE counts as set and "yes" does not.
    EXPECT_TRUE(data->HasMouseOverFocus());
    EXPECT_FALSE(data->IsFocusDotOnly());
    EXPECT_EQ(data->GetTextPosition(), wxPoint(3, 4));

    BaseApp::ResetForTests();
    // A browse button ignores FORMAT and stays simple, although NONSIMPLE is given. With no text
    // in WILDCARD the pattern for all files is used.
    control = OnlyControl(
        "<Button ID=\"B\" TYPE=\"FILEBROWSE\" EDITBOXID=\"Path\" FORMAT=\"NONSIMPLE\">"
        "<CAPTION>...</CAPTION><WILDCARD></WILDCARD></Button>");
    ASSERT_NE(control, nullptr);
    const auto* browse = dynamic_cast<const BrowseButtonData*>(control->data);
    ASSERT_NE(browse, nullptr);
    EXPECT_TRUE(browse->IsSimple());
    EXPECT_FALSE(browse->IsDefault());
    EXPECT_EQ(browse->GetEditBoxId(), "Path");
    EXPECT_EQ(browse->GetCaption(), "...");
    EXPECT_EQ(browse->GetWildcard(), "*.*");
}

TEST_F(GuiElementTest, TextBoxesKeepTheirMaskAndMaxSizeAndAnimationsTheirFile) {
    const ControlTemplate* control = OnlyControl(
        "<EditBox ID=\"Addr\"><MASK>IPADDRESS</MASK><MAXSIZE>15</MAXSIZE>"
        "<CAPTION>0.0.0.0</CAPTION><STYLE>TE_NUMBER</STYLE></EditBox>");
    ASSERT_NE(control, nullptr);
    // The mask goes into the template's format, while the maximum length and the caption belong to
    // the control's data.
    EXPECT_EQ(control->format, "IPADDRESS");
    EXPECT_EQ(control->style, 0x1u);
    EXPECT_EQ(control->data->GetMaxSize(), 15);
    EXPECT_EQ(control->data->GetCaption(), "0.0.0.0");

    // A bare file name is placed in the program's folder, here the working directory. A name that
    // has a folder, relative or absolute, is kept as written: sub\clock.avi does not get the
    // program's folder in front.
    const struct {
        const char* file;
        const char* path;
    } files[] = {
        {"clock.avi", "C:\\Pkg\\Install\\Win\\clock.avi"},
        {"sub\\clock.avi", "sub\\clock.avi"},
        {"D:\\media\\clock.avi", "D:\\media\\clock.avi"},
    };
    for (const auto& f : files) {
        BaseApp::ResetForTests();
        control = OnlyControl(std::string("<AviWindow ID=\"Clock\"><FILENAME>") + f.file +
                              "</FILENAME></AviWindow>");
        ASSERT_NE(control, nullptr) << f.file;
        const auto* avi = dynamic_cast<const AviData*>(control->data);
        ASSERT_NE(avi, nullptr) << f.file;
        EXPECT_EQ(avi->GetFile(), f.path) << f.file;
    }
}

// The mode is recognised in lower case, and one that names no direction gives kNoMode without
// failing the element.
TEST_F(GuiElementTest, SplittersKeepTheirSashAndModeAndStaticTextsTheirForceHtml) {
    EXPECT_TRUE(
        Build("<GUI><Splitter ID=\"Main\"><TITLE>Uninstall</TITLE><MODE>split_vertical"
              "</MODE><SASH>150</SASH></Splitter>"
              "<Window ID=\"W\"><Splitter ID=\"Inner\"><MODE>Sideways</MODE></Splitter>"
              "<StaticText ID=\"T\"><CAPTION>&lt;b&gt;Hi&lt;/b&gt;</CAPTION>"
              "<FORCEHTML>true</FORCEHTML></StaticText></Window></GUI>"));
    const ControlTemplate* main = App().GetControlTemplate("ROOT", "MAIN");
    ASSERT_NE(main, nullptr);
    // The splitter named Main gets the frame style and the nested one, with another ID, the
    // default style. The name is compared ignoring case, as the lookup with MAIN above is.
    EXPECT_EQ(main->style, ElementProperties::kDefaultFrameStyle);
    const auto* splitter = dynamic_cast<const SplitterData*>(main->data);
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->GetCaption(), "Uninstall");
    EXPECT_EQ(splitter->GetWindowName(), "Main");
    EXPECT_EQ(splitter->GetSashPosition(), 150);
    EXPECT_EQ(splitter->GetSplitMode(), SplitterData::kVertical);

    const auto* inner =
        dynamic_cast<const SplitterData*>(App().GetControlTemplate("W", "Inner")->data);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetSplitMode(), SplitterData::kNoMode);
    EXPECT_EQ(App().GetControlTemplate("W", "Inner")->style, ElementProperties::kDefaultStyle);

    const auto* text = dynamic_cast<const TextData*>(App().GetControlTemplate("W", "T")->data);
    ASSERT_NE(text, nullptr);
    // The XML reader turns the entities back into angle brackets, so the caption holds real
    // markup. Written without entities, the b would be a child element instead of text.
    EXPECT_EQ(text->GetCaption(), "<b>Hi</b>");
    EXPECT_TRUE(text->IsForceHtml());
}

// Both windows stand directly under the root, so the ID alone makes the difference: main, in any
// case, gets the frame style, and Page the default one.
TEST_F(GuiElementTest, TheMainWindowGetsTheFrameStyleAndDefaultGeometry) {
    EXPECT_TRUE(
        Build("<GUI><Window ID=\"main\"><Button ID=\"B\"/></Window>"
              "<Window ID=\"Page\"><PROPERTIES><TITLE>Welcome</TITLE>"
              "<BGCOLOR>1,2,3</BGCOLOR><FGCOLOR>4,5,6</FGCOLOR>"
              "<POSITION>0,0</POSITION><SIZE>300,200</SIZE></PROPERTIES>"
              "<Button ID=\"C\"/></Window></GUI>"));
    const ControlTemplate* main = App().GetControlTemplate("ROOT", "MAIN");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->style, ElementProperties::kDefaultFrameStyle);
    // -1 in all four places stands for no position and no size given; a given position of 0,0, as
    // Page has below, stays 0.
    EXPECT_EQ(wxRect(main->x, main->y, main->width, main->height), wxRect(-1, -1, -1, -1));
    const auto* mainData = dynamic_cast<const WindowData*>(main->data);
    ASSERT_NE(mainData, nullptr);
    EXPECT_EQ(mainData->GetWindowName(), "main");
    EXPECT_EQ(mainData->GetCaption(), "");

    const ControlTemplate* page = App().GetControlTemplate("ROOT", "Page");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->style, ElementProperties::kDefaultStyle);
    EXPECT_EQ(wxRect(page->x, page->y, page->width, page->height), wxRect(0, 0, 300, 200));
    const auto* data = dynamic_cast<const WindowData*>(page->data);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetCaption(), "Welcome");
    EXPECT_EQ(data->GetBackgroundColour(), wxColour(1, 2, 3));
    EXPECT_EQ(data->GetTextColour(), wxColour(4, 5, 6));
    // No IMAGE was given, so there is no bitmap object at all, and users of the data have to allow
    // for null.
    EXPECT_EQ(data->GetBitmap(), nullptr);
}

// Positions, sizes and background pictures are drawn for 96 dpi.
TEST_F(GuiElementTest, GeometryAndBackgroundPicturesFollowTheScreensScale) {
    WritePicture("C:\\Pkg\\Install\\Config\\Image\\back.bmp", 200, 100);
    // Values are multiplied by dpi / 96 and the fraction is cut off. At 120 dpi the factor is
    // 1.25: 10 becomes 12.5 and then 12, 20 becomes 25 and 300 becomes 375. At 100 dpi 20 gives
    // 20.8 and stays 20, 300 gives 312.5 and becomes 312, and 200 gives 208.3 and becomes 208.
    const struct {
        uint32_t dpi;
        wxRect geometry;
        wxSize picture;
    } cases[] = {
        {96, wxRect(10, 20, 300, 200), wxSize(200, 100)},
        {120, wxRect(12, 25, 375, 250), wxSize(250, 125)},
        // Within the dead band the picture keeps its pixels; the geometry is scaled all the same.
        {100, wxRect(10, 20, 312, 208), wxSize(200, 100)},
    };
    for (const auto& c : cases) {
        BaseApp::ResetForTests();
        // The resolution is set after the reset and before the build, since the template stores
        // the scaled numbers and not those of the file.
        ChangeProfile([&](platform::MachineProfile& profile) { profile.dpi = c.dpi; });
        const ControlTemplate* page = OnlyControl(
            "<Window ID=\"Page\"><PROPERTIES><POSITION>10,20</POSITION>"
            "<SIZE>300,200</SIZE><IMAGE>BACK.bmp</IMAGE></PROPERTIES></Window>");
        ASSERT_NE(page, nullptr) << c.dpi;
        EXPECT_EQ(wxRect(page->x, page->y, page->width, page->height), c.geometry) << c.dpi;
        const auto* data = dynamic_cast<const WindowData*>(page->data);
        ASSERT_NE(data, nullptr);
        ASSERT_NE(data->GetBitmap(), nullptr) << c.dpi;
        EXPECT_EQ(data->GetBitmap()->GetSize(), c.picture) << c.dpi;
    }
}

TEST_F(GuiElementTest, ALanguageImageListListsTheLanguagePicturesButTheExceptions) {
    // IMAGEDIR lang leads to C:\Pkg\Lang, under the install root and not the configuration folder.
    // Of the five pictures de.bmp is taken out by the exception DE, compared ignoring case.
    // ENG.bmp and fr-CA.bmp are not listed either: the names that come through are two letters, or
    // two letters, an underscore and two letters. The exception xx matches no picture and does no
    // harm.
    for (const char* name : {"en.bmp", "en_US.bmp", "ENG.bmp", "de.bmp", "fr-CA.bmp"}) {
        WritePicture(std::string("C:\\Pkg\\Lang\\") + name, 30, 10);
    }
    const ControlTemplate* control = OnlyControl(
        "<ImageListBox ID=\"Languages\" TYPE=\"language\"><IMAGEDIR>lang</IMAGEDIR>"
        "<IMAGEEXCEPTION>DE|xx</IMAGEEXCEPTION><LISTSIZE>4 rows</LISTSIZE>"
        "<MAXSIZE>2</MAXSIZE></ImageListBox>");
    ASSERT_NE(control, nullptr);
    const auto* data = dynamic_cast<const ImageListData*>(control->data);
    ASSERT_NE(data, nullptr);
    // The number is read from the start of the text, so "4 rows" gives 4.
    EXPECT_EQ(data->GetListSize(), 4);
    EXPECT_EQ(data->GetMaxSize(), 2);
    const LangBitmapList* bitmaps = data->GetBitmapList();
    ASSERT_NE(bitmaps, nullptr);
    ASSERT_EQ(bitmaps->GetCount(), 2);
    EXPECT_EQ(bitmaps->GetName(0), "en");
    // The name is kept in lower case, although the file is en_US.bmp.
    EXPECT_EQ(bitmaps->GetName(1), "en_us");
    EXPECT_EQ(bitmaps->GetMaxWidth(), 30);

    // Without TYPE Language the list is empty.
    BaseApp::ResetForTests();
    // IMAGEDIR alone loads nothing, yet a bitmap list object exists and is merely empty.
    control = OnlyControl("<ImageListBox ID=\"Plain\"><IMAGEDIR>lang</IMAGEDIR></ImageListBox>");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(dynamic_cast<const ImageListData*>(control->data)->GetBitmapList()->GetCount(), 0);
}

// The items, columns and row images of the list elements.
TEST_F(GuiElementTest, ListsTakeTheirItemsColumnsAndRowImagesFromTheTemplate) {
    // The language has to be loaded before the build, which resolves %Hello% in items, headers and
    // menu entries. The names of the elements inside DATA, COLUMNS and ItemImages are arbitrary
    // here: their texts are what is read.
    LoadLanguage();
    std::vector<std::string> log;
    EXPECT_TRUE(
        Build("<GUI><Window ID=\"W\">"
              "<ListBox ID=\"Plain\"><SKIPHIGHLIGHT>True</SKIPHIGHLIGHT>"
              "<DATA><Item>%Hello%|x</Item><Other>two</Other></DATA>"
              "<COLUMNS><C>%Hello%, 120</C><C>Size</C></COLUMNS>"
              "<ItemImages><I>On, on.bmp</I><I>a,b,c</I></ItemImages></ListBox>"
              "<ListBox ID=\"Makers\" TYPE=\"manufacturer\"><DATA><D>ignored</D></DATA>"
              "</ListBox>"
              "<ComboBox ID=\"Empty\"/>"
              "<MENU ID=\"Menu\"><DATA><D>1|%Hello%</D></DATA><STYLE>SIMPLE_BORDER</STYLE></MENU>"
              "<Tree ID=\"Tree\" ROOTNAME=\"Components\"><CAPTION>Remove</CAPTION></Tree>"
              "<Grid ID=\"Grid\"><MASK>m</MASK>"
              "<COLUMNS><C>Component, 200</C></COLUMNS></Grid>"
              "</Window></GUI>",
              &log));
    EXPECT_EQ(log, std::vector<std::string>{"GuiElement::ParseItemImageInfoError Parsing a,b,c"});

    const auto* plain = dynamic_cast<const BoxData*>(App().GetControlTemplate("W", "Plain")->data);
    ASSERT_NE(plain, nullptr);
    // The text is resolved inside the item and the rest is kept, including the bar: an item is not
    // split when the template is built.
    EXPECT_EQ(plain->GetItems(), (std::vector<CStdStr>{"Hello, world|x", "two"}));
    EXPECT_TRUE(plain->IsTemplateItem("two"));
    EXPECT_TRUE(plain->GetSkipHighlight());
    ASSERT_EQ(plain->GetColumns()->size(), 2u);
    // The line is split before its header is resolved. The other way round, "Hello, world, 120"
    // would give the header Hello and, from the piece "world", the width 0.
    EXPECT_EQ((*plain->GetColumns())[0].header, "Hello, world");
    EXPECT_EQ((*plain->GetColumns())[0].width, 120);
    EXPECT_EQ((*plain->GetColumns())[1].width, -1);
    // The line with three pieces still takes its place as an entry with empty name and file, so
    // the positions of later row images do not shift.
    ASSERT_EQ(plain->GetItemImages()->size(), 2u);
    EXPECT_EQ((*plain->GetItemImages())[0].name, "On");
    EXPECT_EQ((*plain->GetItemImages())[0].file, "on.bmp");
    EXPECT_EQ((*plain->GetItemImages())[1].name, "");

    const auto* makers =
        dynamic_cast<const BoxData*>(App().GetControlTemplate("W", "Makers")->data);
    ASSERT_NE(makers, nullptr);
    // The manufacturers of the driver list (none here: the one "Printer"), not the DATA items.
    EXPECT_EQ(makers->GetItems(), std::vector<CStdStr>{"Printer"});
    const auto* empty = dynamic_cast<const BoxData*>(App().GetControlTemplate("W", "Empty")->data);
    ASSERT_NE(empty, nullptr);
    // This combo box follows two lists with DATA in the same window, so its empty list also shows
    // that items are not carried over from one sibling to the next.
    EXPECT_TRUE(empty->GetItems().empty());

    const ControlTemplate* menu = App().GetControlTemplate("W", "Menu");
    EXPECT_EQ(menu->style, 0x2000000u);
    EXPECT_EQ(dynamic_cast<const BoxData*>(menu->data)->GetItems(),
              std::vector<CStdStr>{"1|Hello, world"});

    const auto* tree =
        dynamic_cast<const TreeControlData*>(App().GetControlTemplate("W", "Tree")->data);
    ASSERT_NE(tree, nullptr);
    // The root name comes from the attribute and the caption from a property element; neither
    // takes the place of the other.
    EXPECT_EQ(tree->GetRootName(), "Components");
    EXPECT_EQ(tree->GetCaption(), "Remove");

    const ControlTemplate* grid = App().GetControlTemplate("W", "Grid");
    // As with an edit box, the MASK of a grid is found in the template's format and not in its
    // data.
    EXPECT_EQ(grid->format, "m");
    const auto* gridData = dynamic_cast<const GridData*>(grid->data);
    ASSERT_NE(gridData, nullptr);
    ASSERT_EQ(gridData->GetColumns()->size(), 1u);
    EXPECT_EQ((*gridData->GetColumns())[0].header, "Component");
    EXPECT_EQ((*gridData->GetColumns())[0].width, 200);
}

// A provider library in the program's folder; the rows of the components that lack the language.
TEST_F(GuiElementTest, SourceListsAreBoundToTheirSourceWhenTheTemplateIsBuilt) {
    // Language, library and component file are all put in place before the build, because the list
    // is bound to its library and the grid gets its rows while the templates are made. list.dll is
    // written without a folder in the template and is found in the program's folder, where it is
    // installed here.
    LoadLanguage();
    guitest::ListProvider provider;
    ASSERT_TRUE(provider.Install(std::string(kTemplateWorkingDir) + "\\list.dll"));
    ASSERT_TRUE(WriteFile(std::string(kTemplateConfigDir) + "\\install.clm",
                          "[Components]\nFax=fr\nScan=en\n[Fax]\nLanguages=fr\n"
                          "[Scan]\nLanguages=en\n"));
    EXPECT_TRUE(
        Build(std::string("<GUI><Window ID=\"W\">"
                          "<ListBox ID=\"Custom\" TYPE=\"custom\"><FILENAME>list.dll</FILENAME>"
                          "<FUNCTION>") +
              guitest::ListProvider::kListFunction +
              "</FUNCTION><FUNCTIONPARMS>a||b</FUNCTIONPARMS>"
              "<DATA><D>not listed</D></DATA></ListBox>"
              "<Grid ID=\"Languages\" TYPE=\"LangMismatch\"/>"
              "</Window></GUI>"));
    const auto* custom =
        dynamic_cast<const DllBoxData*>(App().GetControlTemplate("W", "Custom")->data);
    ASSERT_NE(custom, nullptr);
    EXPECT_TRUE(custom->IsLoaded());
    // The parameters are split at the bars and the empty piece in the middle is kept, so b remains
    // the third parameter and does not become the second.
    EXPECT_EQ(custom->GetParameters(), (std::vector<CStdStr>{"a", "", "b"}));
    // The DATA child of a list with a source adds no item.
    EXPECT_TRUE(custom->GetItems().empty());

    const auto* grid =
        dynamic_cast<const LanguageGridData*>(App().GetControlTemplate("W", "Languages")->data);
    ASSERT_NE(grid, nullptr);
    // The current language is English. Fax is there in French alone and gives the single row; Scan
    // has English and gives none.
    EXPECT_EQ(grid->GetRows(), std::vector<CStdStr>{";French;Fax"});
}

TEST_F(GuiElementTest, ColumnAndRowImageLinesAreSplitAtCommas) {
    // In "Name,-5px,9" the second piece is read as far as it is a number, giving -5, and the third
    // piece is ignored. A piece that is no number, such as "wide", gives 0, while a missing one
    // gives -1, so the two cases can be told apart.
    const struct {
        const char* text;
        const char* header;
        int width;
    } columns[] = {
        {"Name", "Name", -1},        {"Name, 120", "Name", 120}, {"", "", -1},
        {"Name,-5px,9", "Name", -5}, {"Name, wide", "Name", 0},
    };
    for (const auto& c : columns) {
        // The column starts with other values to show that the parser sets both fields even when
        // the text is empty.
        ListColumn column{"old", 7};
        GuiElement::ParseColumn(c.text, column);
        EXPECT_EQ(column.header, c.header) << c.text;
        EXPECT_EQ(column.width, c.width) << c.text;
    }

    ClearLog();
    ItemImage image{"old", "old"};
    GuiElement::ParseItemImageInfo("Off,  off.bmp", image);
    EXPECT_EQ(image.name, "Off");
    EXPECT_EQ(image.file, "off.bmp");
    // Three pieces, one piece and none at all: two are required. The image still holds Off and
    // off.bmp when the first of them is parsed, so empty fields mean that the old values were
    // cleared.
    for (const char* text : {"a,b,c", "alone", ""}) {
        GuiElement::ParseItemImageInfo(text, image);
        EXPECT_EQ(image.name, "") << text;
        EXPECT_EQ(image.file, "") << text;
    }
    // Three lines for three bad texts: the good line before them logged nothing. The last one ends
    // with a blank because the text appended to it is empty.
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"GuiElement::ParseItemImageInfoError Parsing a,b,c",
                                        "GuiElement::ParseItemImageInfoError Parsing alone",
                                        "GuiElement::ParseItemImageInfoError Parsing "}));
}

TEST_F(GuiElementTest, PropertyNamesAreTakenInAnyCaseAndTextsResolved) {
    LoadLanguage();

    std::vector<std::string> log;
    const ControlTemplate* control =
        OnlyControl("<CheckBox ID=\"C\"><caption>%Hello%</caption><Foo>1</Foo></CheckBox>", &log);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->data->GetCaption(), "Hello, world");
    EXPECT_EQ(log, std::vector<std::string>{"Parsing GUI elements: Unknown property: Foo"});
}

// What a template's author wrote wrong is logged, and the other controls are built.
TEST_F(GuiElementTest, BadInputIsLoggedAndTheOtherControlsAreBuilt) {
    // Label is dropped altogether, while the other elements with a fault keep their template.
    std::vector<std::string> log;
    EXPECT_TRUE(
        Build("<GUI><Window ID=\"W\">"
              "<Label ID=\"L\"/>"
              "<EditBox ID=\"E\"><Colour>1,2,3</Colour></EditBox>"
              "<Button ID=\"B\" TYPE=\"Round\"/>"
              "<ImageListBox ID=\"I\" TYPE=\"Flags\"/>"
              "<Button ID=\"P\"><BUTTONUPIMAGE>up.bmp</BUTTONUPIMAGE></Button>"
              "<CheckBox ID=\"C\"/>"
              "</Window></GUI>",
              &log));
    // The button and the image list with an unknown TYPE are made as the plain kind, codes 2 and
    // 12. P is made although its picture is missing: a button picture that cannot be found is
    // logged and left out, whereas a missing IMAGE fails its element.
    EXPECT_EQ(StoreDump(), "ROOT: W/20 | W: E/8 B/2 I/12 P/2 C/3");
    // The lines follow the order of the elements in the file, one for each fault.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "Parsing GUI elements: Unknown element: Label",
                       "Parsing GUI elements: Unknown property: Colour",
                       "Parsing GUI elements: Unknown TYPE for element Button: Round",
                       "Parsing GUI elements: Unknown TYPE for element ImageListBox: Flags",
                       "Parsing GUI elements: Image file not found: "
                       "C:\\Pkg\\Install\\Config\\Image\\up.bmp"}));
}

TEST_F(GuiElementTest, BuildTemplatesNeedsAFileWhoseRootIsGui) {
    std::vector<std::string> log;
    ClearLog();
    // Calls the application directly, because the Build helper would write the main file first.
    EXPECT_FALSE(App().BuildTemplates(PathObject("C:\\Pkg\\Install\\Config\\none.xml")));
    EXPECT_EQ(TakeLog(),
              std::vector<std::string>{"BaseApp::BuildTemplates: XML file does not exist: "
                                       "C:\\Pkg\\Install\\Config\\none.xml"});
    EXPECT_TRUE(App().GetTemplateStore().empty());

    for (const char* content :
         {"<Secondary><Window ID=\"W\"><Button ID=\"B\"/></Window></Secondary>", "not xml"}) {
        EXPECT_FALSE(Build(content, &log)) << content;
        // Just the last line is compared, so that lines logged earlier in the same build do not
        // matter.
        EXPECT_EQ(log.back(), "BaseApp::BuildTemplates: Invalid XmlElement.") << content;
        EXPECT_TRUE(App().GetTemplateStore().empty()) << content;
    }

    // Any letter case.
    EXPECT_TRUE(Build("<gui><Window ID=\"W\"><Button ID=\"B\"/></Window></gui>", &log));
    EXPECT_EQ(StoreDump(), "ROOT: W/20 | W: B/2");
}

// A file whose XML stops early builds nothing; an included one is passed over. The one line is
// the document's, with the place where the reading stopped.
TEST_F(GuiElementTest, AFileThatDoesNotReadToItsEndBuildsNothing) {
    const struct {
        const char* content;
        const char* line;
    } cutShort[] = {
        {"<GUI><Window ID=\"W\"><Button ID=\"B\"/></Window><Window",
         "uninstall.xml: line 1, column 46: unclosed token"},
        {"<GUI><Window ID=\"W\"><Button ID=\"B\"/></Window>\n",
         "uninstall.xml: line 2, column 1: no element found"},
    };
    std::vector<std::string> log;
    for (const auto& c : cutShort) {
        BaseApp::ResetForTests();
        EXPECT_FALSE(Build(c.content, &log)) << c.content;
        // W was complete before the place where the reading stopped, and still it is not stored:
        // the build needs a document that was read to its end.
        EXPECT_TRUE(App().GetTemplateStore().empty()) << c.content;
        EXPECT_EQ(log, std::vector<std::string>{std::string("XmlDocument::Load: ") +
                                                kTemplateConfigDir + "\\" + c.line})
            << c.content;
    }

    BaseApp::ResetForTests();
    WriteConfig("part.xml", "<Secondary><Window ID=\"P\"><Button ID=\"X\"/></Window>");
    EXPECT_TRUE(
        Build("<GUI><Window ID=\"W\"><Button ID=\"B\"/></Window>"
              "<Include>part.xml</Include></GUI>",
              &log));
    // The included file fails to load without failing the build, and its window P, complete as it
    // is, leaves no key.
    EXPECT_EQ(StoreDump(), "ROOT: W/20 | W: B/2");
    EXPECT_EQ(log,
              std::vector<std::string>{std::string("XmlDocument::Load: ") + kTemplateConfigDir +
                                       "\\part.xml: line 1, column 52: no element found"});
}

}  // namespace
