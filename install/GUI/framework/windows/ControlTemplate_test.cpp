/*
 * Drives the control factory and the template list through real toolkit windows made under a
 * 500-pixel-wide panel, and checks what each type code yields: class, window style, extended
 * style, position, font and registry entry. A test fills a template, usually from a shared helper,
 * lets the factory build it, then reads the result back from the window and from the registry.
 * Tables of cases cover the type codes, the screen scaling, the splitter sash and the static
 * texts. The current language, the simulated machine and the registry are state outside the
 * templates, so a test sets language and machine before it makes a control, and loops that reuse a
 * name unregister it before the next round.
 */
#include "framework/windows/ControlTemplate.h"

#include <gtest/gtest.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/statbox.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/NlsFile.h"
#include "framework/base/ExtendedStyle.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/controldata/ButtonData.h"
#include "framework/controldata/ControlData.h"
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
#include "framework/scripts/ScriptControl.h"
#include "framework/scripts/testsupport/ScriptTest.h"
#include "framework/windows/ChildWindow.h"
#include "platform/FileDialogs.h"
#include "platform/WindowStyles.h"

namespace {

TEST(ControlTemplateTest, ACopySharesTheData) {
    ControlData data;
    ControlTemplate control;
    control.type = 8;
    control.name = "Path";
    control.data = &data;
    const ControlTemplate copy = control;
    EXPECT_EQ(copy.data, &data);
    EXPECT_EQ(copy.name, "Path");
    EXPECT_EQ(copy.type, 8u);
}

// "next" must find place 1, since "Next" was added before "NEXT" and the search stops at the first
// match. "Nex" shows that a mere beginning of a name does not match. The addresses are compared
// only after the last Add, because the list is a vector and growing it can move its elements.
TEST(ControlTemplateTest, FindTakesTheFirstOfTheNameInAnyCase) {
    ControlTemplateList list;
    ControlTemplate control;
    for (const char* name : {"Back", "Next", "NEXT"}) {
        control.name = name;
        list.Add(control);
    }
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.Find("next"), &list[1]);
    EXPECT_EQ(list.Find("BACK"), &list[0]);
    EXPECT_EQ(list.Find("Nex"), nullptr);
    EXPECT_EQ(list.Find(""), nullptr);
}

// The factory makes its controls under a panel whose client area is 500 by 300.
class FactoryTest : public guitest::ScriptedTest {
  protected:
    // The mirrored positions are computed from this number, so the panel's client width has to
    // equal it.
    static constexpr int kParentWidth = 500;

    void SetUp() override {
        ScriptedTest::SetUp();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Factory");
        frame_->SetClientSize(kParentWidth, 300);
        // The size is given explicitly so that the client width is right at once, without waiting
        // for the frame to lay out its child.
        parent_ = new wxPanel(frame_, wxID_ANY, wxPoint(0, 0), wxSize(kParentWidth, 300));
    }

    // Makes the code the current language: "he" loads C:\Config\nls\he.nls under the code "he".
    // Call it before Make, because the factory looks at the language while it builds the control.
    // The result of the load is not checked here.
    static void UseLanguage(const char* code) {
        NlsFile::LoadFile(CStdStr("C:\\Config\\nls\\") + code + ".nls", code);
    }

    // Data kept for the life of the test, as the application keeps the templates' data.
    template <typename Data>
    Data* NewData() {
        auto data = std::make_unique<Data>();
        // The raw pointer is taken before the move, which leaves the local unique_ptr empty. The
        // fixture keeps ownership, as a template only borrows its data.
        Data* kept = data.get();
        data_.push_back(std::move(data));
        return kept;
    }

    // A template of the type named "Control" at (10, 20), 100 by 25.
    static ControlTemplate Template(uint32_t type, ControlData* data = nullptr) {
        // Position and size are written directly instead of through SetGeometry, so no screen
        // scaling enters the expected coordinates. The style stays kNoStyle and the extended style
        // 0, which lets the factory choose its defaults. The name is the same for every call; a
        // test that keeps several controls alive and looks them up by name has to rename them.
        ControlTemplate control;
        control.type = type;
        control.name = "Control";
        control.x = 10;
        control.y = 20;
        control.width = 100;
        control.height = 25;
        control.data = data;
        return control;
    }

    wxWindow* Make(const ControlTemplate& control) const {
        return control.CreateControl(parent_, &App());
    }

    // The frame is the panel's toolkit parent and the panel is the parent of every control made by
    // Make; both are plain pointers because toolkit windows own their children.
    wxFrame* frame_ = nullptr;
    wxPanel* parent_ = nullptr;
    // Holds the data of every template of the test as base pointers, so data made by NewData stays
    // valid while controls and templates still point to it.
    std::vector<std::unique_ptr<ControlData>> data_;
};

// One row per type code that makes a control: how to recognise the result and what to compare on
// it.
struct TypeCase {
    uint32_t type;
    const char* what;
    bool (*isKind)(const wxWindow*);
    // The bits the control's window style has when the template gives none; -1 when the style
    // is not the window's (the browse buttons' styles are their dialogs').
    long style;
    // The toolkit name the window must carry; null where the name is not compared.
    const char* windowName;
};

// Accepts derived classes too, and yields false for a null window. Where one control class derives
// from another, a stricter check such as IsPlainButton is needed.
template <typename Kind>
bool Is(const wxWindow* window) {
    return dynamic_cast<const Kind*>(window) != nullptr;
}

// Codes 5 and 16 make the same class, so only the kind tells a computer chooser from a printer
// chooser.
bool IsComputerBrowse(const wxWindow* window) {
    const auto* button = dynamic_cast<const SHBrowse*>(window);
    return button != nullptr && button->GetKind() == SHBrowse::kComputers;
}

bool IsPrinterBrowse(const wxWindow* window) {
    const auto* button = dynamic_cast<const SHBrowse*>(window);
    return button != nullptr && button->GetKind() == SHBrowse::kPrinters;
}

// Browse buttons are ExtButtons as well; without the second condition a browse button made for
// code 2 would pass.
bool IsPlainButton(const wxWindow* window) {
    return Is<ExtButton>(window) && !Is<BrowseButton>(window);
}

// The symbolic styles equal the factory's numeric defaults: for the combo box wxCB_SORT (0x8) and
// wxCB_READONLY (0x10) give 0x18, for the gauge wxBORDER_SIMPLE (0x2000000) and wxGA_SMOOTH (0x20)
// give 0x2000020. Code 14 has no row because it makes no control. Code 21 appears as a TextWindow
// because the loop gives it plain ControlData, not a TextData.
const TypeCase kTypes[] = {
    {1, "animation", &Is<AviWindow>, wxTAB_TRAVERSAL, nullptr},
    {2, "button", &IsPlainButton, wxBORDER_NONE, nullptr},
    {3, "check box", &Is<CheckBox>, wxBORDER_NONE, "check"},
    {4, "combo box", &Is<ComboBox>, wxCB_SORT | wxCB_READONLY, nullptr},
    {5, "computer browse", &IsComputerBrowse, -1, nullptr},
    {6, "folder browse", &Is<DirBrowse>, -1, nullptr},
    {7, "IP-address box", &Is<IPAddressBox>, -1, nullptr},
    {8, "edit box", &Is<EditBox>, 0, nullptr},
    {9, "file browse", &Is<FileBrowse>, -1, nullptr},
    {10, "gauge", &Is<wxGauge>, wxBORDER_SIMPLE | wxGA_SMOOTH, "gauge"},
    {11, "grid", &Is<GridControl>, wxBORDER_SIMPLE | wxWANTS_CHARS, "panel"},
    {12, "image list box", &Is<BitmapListBox>, wxVSCROLL | wxBORDER_SUNKEN, "bitmapListBox"},
    {13, "list box", &Is<ListBox>, wxLC_REPORT | wxLC_SINGLE_SEL, nullptr},
    {15, "menu", &Is<DropdownMenu>, 0, nullptr},
    {16, "printer browse", &IsPrinterBrowse, -1, nullptr},
    {17, "radio button", &Is<RadioButton>, 0, "radioButton"},
    {18, "splitter", &Is<SplitterWindow>, 0, "splitterWindow"},
    {19, "static box", &Is<wxStaticBox>, 0, "groupBox"},
    {20, "page", &Is<ChildWindow>, wxVSCROLL | wxHSCROLL | wxTAB_TRAVERSAL, "panel"},
    {21, "static text", &Is<TextWindow>, wxHW_SCROLLBAR_NEVER, nullptr},
    // The tree of a line-based script; see below for a CGF script's.
    {22, "tree", &Is<Tree>, wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT, nullptr},
};

TEST_F(FactoryTest, EachTypeMakesItsClassWithItsDefaultStyleRegisteredWithAFocusHandler) {
    for (const TypeCase& c : kTypes) {
        // A splitter is made only from a SplitterData, so code 18 needs its own kind of data; the
        // page gets a WindowData, and all other codes manage with the base class.
        ControlData* data = c.type == 18   ? NewData<SplitterData>()
                            : c.type == 20 ? NewData<WindowData>()
                                           : NewData<ControlData>();
        wxWindow* control = Make(Template(c.type, data));
        ASSERT_NE(control, nullptr) << c.what;
        EXPECT_TRUE(c.isKind(control)) << c.what;
        if (c.style != -1) {
            // Only the expected bits are compared, since toolkit and control may add style bits of
            // their own.
            EXPECT_EQ(control->GetWindowStyleFlag() & c.style, c.style) << c.what;
        }
        if (c.windowName != nullptr) {
            EXPECT_EQ(control->GetName(), c.windowName) << c.what;
        }
        // The id is looked up by the template's name, which ties three things together: the name's
        // entry, the window's own id and the window stored in that entry.
        const int id = WindowRegistry::GetId("Control");
        EXPECT_EQ(control->GetId(), id) << c.what;
        EXPECT_EQ(WindowRegistry::GetWindow(id), control) << c.what;
        // A pushed handler becomes the head of the window's handler chain, so GetEventHandler
        // returns the FocusHandler instead of the window itself.
        EXPECT_NE(dynamic_cast<FocusHandler*>(control->GetEventHandler()), nullptr) << c.what;
        // The toolkit checks that no handler is left on a destroyed window.
        WindowRegistry::Unregister(id);
        // The registry entry is gone by now, so the registry never points to a deleted window and
        // the next row can register "Control" afresh.
        delete control;
    }
}

// The same code 22 with the same kind of data yields a Tree in the table above; only the script
// version, above 0 here, makes the factory choose TreeControl.
TEST_F(FactoryTest, ACgfScriptsTreeIsATreeControl) {
    ASSERT_TRUE(UseSections({}));
    ASSERT_GT(ScriptControl::GetScriptVersion(), 0);
    wxWindow* tree = Make(Template(22, NewData<ControlData>()));
    EXPECT_TRUE(Is<TreeControl>(tree));
    EXPECT_FALSE(Is<Tree>(tree));
}

TEST_F(FactoryTest, CheckBoxesAndGridsKeepTheirStylesWhateverTheTemplateSays) {
    ControlTemplate check = Template(3, NewData<ControlData>());
    check.style = 0x20000000 | 0x80000;  // a caption and tab traversal
    wxWindow* box = Make(check);
    ASSERT_NE(box, nullptr);
    // The mask covers border and caption bits together, so equality proves two things: the fixed
    // borderless style is there, and the caption bit asked for by the template was dropped.
    EXPECT_EQ(box->GetWindowStyleFlag() & (wxBORDER_MASK | wxCAPTION), wxBORDER_NONE);
    // A new check box is entered in the registry as unchecked, through the text "false".
    EXPECT_EQ(WindowRegistry::GetText(box->GetId()), "false");

    ControlTemplate table = Template(11, NewData<ControlData>());
    table.name = "Grid";
    table.style = 0x8000000;  // a sunken border
    wxWindow* grid = Make(table);
    ASSERT_NE(grid, nullptr);
    // Border styles exclude each other within wxBORDER_MASK; the simple border of the fixed style
    // must be the only one left, not the sunken one from the template.
    EXPECT_EQ(grid->GetWindowStyleFlag() & wxBORDER_MASK, wxBORDER_SIMPLE);
}

// The default gauge style contains a simple border. Were the template's style merely added to the
// default, that border would still be found here.
TEST_F(FactoryTest, ATemplatesStyleReplacesTheDefault) {
    ControlTemplate gauge = Template(10);
    gauge.style = 0x20;  // smooth, no border
    wxWindow* control = Make(gauge);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetWindowStyleFlag() & wxBORDER_MASK, 0);
    EXPECT_NE(control->GetWindowStyleFlag() & wxGA_SMOOTH, 0);
}

// A chooser's style cannot be read from the button, so the test clicks the button and inspects the
// recorded dialog call.
TEST_F(FactoryTest, TheBrowseButtonsChoosersTakeTheirDefaultDialogStyles) {
    const struct {
        uint32_t type;
        long dialogStyle;
    } cases[] = {{9, wxFD_OPEN}, {6, wxDD_DEFAULT_STYLE}};
    for (const auto& c : cases) {
        auto* button = dynamic_cast<ExtButton*>(Make(Template(c.type, NewData<ControlData>())));
        ASSERT_NE(button, nullptr) << c.type;
        // The answer has to be queued before the click, which opens the dialog; nullopt stands for
        // an answer without a path.
        platform::QueueFileDialogAnswer(std::nullopt);
        button->Click();
        // Guards the back() below, which must not be called on an empty list. The last call is the
        // one of this click, also in the second round.
        ASSERT_FALSE(platform::GetFileDialogCalls().empty());
        EXPECT_EQ(platform::GetFileDialogCalls().back().style, c.dialogStyle) << c.type;
    }
}

// The registry hands out ids in order from kFirstId. If either attempt had registered something,
// the name registered at the end would get a later id.
TEST_F(FactoryTest, NoTypeOrNoNameMakesNothingAndRegistersNothing) {
    ControlTemplate none = Template(0);
    EXPECT_EQ(Make(none), nullptr);
    ControlTemplate unnamed = Template(10);
    unnamed.name.clear();
    EXPECT_EQ(Make(unnamed), nullptr);
    // No id was taken.
    EXPECT_EQ(WindowRegistry::Register("Next"), WindowRegistry::kFirstId);
}

// Without a parent window (a script run without a runner) nothing can be made.
TEST_F(FactoryTest, WithoutAParentNothingIsMadeOrRegistered) {
    const ControlTemplate page = Template(20, NewData<WindowData>());
    // Calls the factory directly because Make would pass the panel as parent. Afterwards the name
    // must be unknown, for which GetId answers -1.
    EXPECT_EQ(page.CreateControl(nullptr, &App()), nullptr);
    EXPECT_EQ(WindowRegistry::GetId(page.name), -1);
    EXPECT_EQ(WindowRegistry::Register("Next"), WindowRegistry::kFirstId);
}

TEST_F(FactoryTest, ATypeWithoutAControlRegistersItsNameWithoutAWindow) {
    // 14 is the gap inside the range of codes, 23 the first number past its end and 99 one far
    // beyond.
    for (const uint32_t type : {14u, 23u, 99u}) {
        ControlTemplate control = Template(type, NewData<ControlData>());
        // Each code gets its own name, such as "Code14", so that the entry found belongs to this
        // round and not to an earlier one.
        control.name = "Code" + std::to_string(type);
        EXPECT_EQ(Make(control), nullptr) << type;
        const int id = WindowRegistry::GetId(control.name);
        EXPECT_NE(id, -1) << type;
        EXPECT_EQ(WindowRegistry::GetWindow(id), nullptr) << type;
    }
    // A splitter without its data makes nothing either.
    EXPECT_EQ(Make(Template(18, NewData<WindowData>())), nullptr);
}

// The caption has to arrive in two places, the window and the registry entry, or the two would
// disagree before the user types anything.
TEST_F(FactoryTest, AnEditBoxStartsWithItsCaptionAsRegistryText) {
    auto* data = NewData<ControlData>();
    data->SetCaption("C:\\Temp");
    auto* box = dynamic_cast<EditBox*>(Make(Template(8, data)));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetText(), "C:\\Temp");
    EXPECT_EQ(WindowRegistry::GetText(box->GetId()), "C:\\Temp");
}

// Input and expected result of SetGeometry at one screen resolution; position and size are scaled
// independently of each other.
struct GeometryCase {
    uint32_t dpi;
    wxPoint position;
    wxSize size;
    wxPoint scaledPosition;
    wxSize scaledSize;
};

// Each number is multiplied by dpi / 96 and cut toward zero. At 144 dpi, 7 becomes 10.5 and then
// 10, and 33 becomes 49.5 and then 49. At 72 dpi, 101 becomes 75.75 and then 75, while -1 becomes
// -0.75 and then 0. In the pair (-1, 8) at 120 dpi the -1 is scaled as well, to -1.25, and the cut
// brings it back to -1; the 8 turning into 10 shows that the pair was not skipped.
const GeometryCase kGeometries[] = {
    {120, {10, 20}, {100, 25}, {12, 25}, {125, 31}},
    {120, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}},
    // Only the pair that is exactly (-1, -1) stays.
    {120, {-1, 8}, {-1, 8}, {-1, 10}, {-1, 10}},
    {96, {10, 20}, {100, 25}, {10, 20}, {100, 25}},
    {144, {7, 0}, {33, 1}, {10, 0}, {49, 1}},
    {72, {10, 21}, {101, -1}, {7, 15}, {75, 0}},
};

TEST_F(FactoryTest, GeometryIsScaledToTheScreensDotsPerInch) {
    for (const GeometryCase& c : kGeometries) {
        // The resolution is changed before SetGeometry, which scales while it stores; a later
        // change would not touch the stored numbers.
        ChangeProfile([&](platform::MachineProfile& profile) { profile.dpi = c.dpi; });
        ControlTemplate control;
        control.SetGeometry(c.position, c.size);
        EXPECT_EQ(wxPoint(control.x, control.y), c.scaledPosition) << c.dpi << " " << c.position.x;
        EXPECT_EQ(wxSize(control.width, control.height), c.scaledSize) << c.dpi << " " << c.size.x;
    }
}

TEST_F(FactoryTest, InARightToLeftLanguageControlsAreMirroredInTheirParent) {
    UseLanguage("he");
    wxWindow* gauge = Make(Template(10));
    ASSERT_NE(gauge, nullptr);
    // The distance of 10 from the left edge becomes a distance of 10 from the right edge: 500 -
    // 100 - 10 = 390. The vertical position is untouched.
    EXPECT_EQ(gauge->GetPosition(), wxPoint(kParentWidth - 100 - 10, 20));
    EXPECT_EQ(gauge->GetSize(), wxSize(100, 25));
    EXPECT_EQ(GetExtendedStyle(*gauge), platform::kWsExLayoutRtl | platform::kWsExNoInheritLayout);
    EXPECT_EQ(gauge->GetLayoutDirection(), wxLayout_RightToLeft);

    // A page keeps its place, and its layout.
    wxWindow* page = Make(Template(20, NewData<WindowData>()));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPosition(), wxPoint(10, 20));
    EXPECT_EQ(GetExtendedStyle(*page), 0u);

    // A template's extended style replaces the right-to-left layout, not the move.
    ControlTemplate edged = Template(19);
    // Any extended style in the template suppresses the right-to-left layout, so the box ends with
    // exactly these bits and a left-to-right direction, yet it still moves to x = 390.
    edged.extendedStyle = 0x200;
    wxWindow* box = Make(edged);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetPosition(), wxPoint(390, 20));
    EXPECT_EQ(GetExtendedStyle(*box), 0x200u);
    EXPECT_EQ(box->GetLayoutDirection(), wxLayout_LeftToRight);
}

// Counterpart of the mirrored case with the same template: neither the move nor the layout may
// happen without a right-to-left language.
TEST_F(FactoryTest, InALeftToRightLanguageControlsStayWhereTheTemplatePutsThem) {
    UseLanguage("en");
    wxWindow* gauge = Make(Template(10));
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->GetPosition(), wxPoint(10, 20));
    EXPECT_EQ(GetExtendedStyle(*gauge), 0u);
    EXPECT_EQ(gauge->GetLayoutDirection(), wxLayout_LeftToRight);
}

TEST_F(FactoryTest, AButtonsAndAFolderButtonsCaptionWindowTakesTheLayout) {
    UseLanguage("ar");
    auto* button = dynamic_cast<ExtButton*>(Make(Template(2, NewData<ButtonData>())));
    ASSERT_NE(button, nullptr);
    // The layout goes to the caption window alone, so the button's own extended style stays 0; the
    // move to 500 - 100 - 10 = 390 applies to the button.
    EXPECT_EQ(GetExtendedStyle(*button), 0u);
    EXPECT_EQ(GetExtendedStyle(button->GetCaptionWindow()),
              platform::kWsExLayoutRtl | platform::kWsExNoInheritLayout);
    EXPECT_EQ(button->GetPosition(), wxPoint(390, 20));

    ControlTemplate folder = Template(6, NewData<ControlData>());
    folder.name = "Folder";
    // Unlike a plain button, whose extended style goes to its caption, a folder button takes it
    // itself.
    folder.extendedStyle = 0x4;
    auto* browse = dynamic_cast<ExtButton*>(Make(folder));
    ASSERT_NE(browse, nullptr);
    // The template's extended style goes to the button itself, and there is no layout then.
    EXPECT_EQ(GetExtendedStyle(*browse), 0x4u);
    EXPECT_EQ(GetExtendedStyle(browse->GetCaptionWindow()), 0u);
}

TEST_F(FactoryTest, InARightToLeftLanguageAnIpAddressBoxsPartsMoveWithIt) {
    UseLanguage("he");
    auto* box = dynamic_cast<IPAddressBox*>(Make(Template(7, NewData<ControlData>())));
    ASSERT_NE(box, nullptr);
    // The distance the box travels: from x = 10 to 500 - kWidth - 10. The box has its own fixed
    // width, so the template's 100 plays no part.
    const int moved = kParentWidth - IPAddressBox::kWidth - 10 - 10;
    EXPECT_EQ(box->GetPosition(), wxPoint(10 + moved, 20));
    EXPECT_EQ(box->GetLayoutDirection(), wxLayout_RightToLeft);
    // The parts lie over the box where they lay before: 2 to 138 pixels into it.
    const std::vector<wxWindow*> parts = box->GetParts();
    ASSERT_EQ(parts.size(), 9u);
    for (wxWindow* part : parts) {
        // The parts are siblings of the box, not its children, so the toolkit does not carry them
        // along and the factory has to shift each one. Positions are in the parent's coordinates,
        // which is why they are compared with the box's own position.
        EXPECT_GE(part->GetPosition().x, box->GetPosition().x + 2) << part->GetId();
        EXPECT_LE(part->GetRect().GetRight(), box->GetRect().GetRight()) << part->GetId();
        EXPECT_EQ(part->GetPosition().y, 22) << part->GetId();
    }
    EXPECT_FALSE(box->IsSubnet());

    ControlTemplate subnet = Template(7, NewData<ControlData>());
    subnet.name = "Mask";
    // Upper case on purpose: the format "Subnet" is recognised in any case. The box above, without
    // a format, is an ordinary address box.
    subnet.format = "SUBNET";
    auto* mask = dynamic_cast<IPAddressBox*>(Make(subnet));
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(mask->IsSubnet());
}

TEST_F(FactoryTest, InARightToLeftLanguageListsAreMirroredAndImageListsScrollOnTheLeft) {
    UseLanguage("ar");
    auto* list = dynamic_cast<ListBox*>(Make(Template(13, NewData<ControlData>())));
    ASSERT_NE(list, nullptr);
    // The list mirrors its contents only together with the right-to-left layout; the second list
    // gives an extended style, gets no layout and so stays unmirrored.
    EXPECT_TRUE(list->IsMirrored());
    ControlTemplate edged = Template(13, NewData<ControlData>());
    edged.name = "Edged";
    edged.extendedStyle = 0x200;
    auto* plain = dynamic_cast<ListBox*>(Make(edged));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->IsMirrored());

    ControlTemplate images = Template(12, NewData<ControlData>());
    images.name = "Images";
    images.extendedStyle = 0x200;
    wxWindow* box = Make(images);
    ASSERT_NE(box, nullptr);
    // The left scroll bar is added to the template's bits instead of being replaced by them,
    // unlike the layout of other controls.
    EXPECT_EQ(GetExtendedStyle(*box), 0x200u | platform::kWsExLeftScrollbar);
}

TEST_F(FactoryTest, CheckBoxesTakeTheirParentsOwnColoursAndTheirCaptionsTheLayout) {
    UseLanguage("he");
    // The colour is set before Make, because the check box picks up its parent's colours while it
    // is being made.
    parent_->SetBackgroundColour(wxColour(1, 2, 3));
    auto* box = dynamic_cast<CheckBox*>(Make(Template(3, NewData<ControlData>())));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetBackgroundColour(), wxColour(1, 2, 3));
    const uint32_t layout = platform::kWsExLayoutRtl | platform::kWsExNoInheritLayout;
    EXPECT_EQ(GetExtendedStyle(*box), layout);
    // A check box and its caption are two windows, and both need the layout bits.
    EXPECT_EQ(GetExtendedStyle(box->GetCaptionWindow()), layout);
}

// On this system the factory uses right-aligned reading instead of a mirrored layout, so the
// toolkit's layout direction stays left to right even in Hebrew.
TEST_F(FactoryTest, OnWindowsNt4TheLayoutIsRightAlignedReading) {
    UseWindows(machinetest::kNT4);
    UseLanguage("he");
    wxWindow* gauge = Make(Template(10));
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(GetExtendedStyle(*gauge), platform::kWsExRtlReading | platform::kWsExRight);
    EXPECT_EQ(gauge->GetLayoutDirection(), wxLayout_LeftToRight);
}

// A split mode, the sash position from the data and the language, with the sash position the
// finished splitter must report.
struct SashCase {
    int mode;
    int sash;
    const char* language;
    int expected;
};

// A vertical sash at 150 in a template 600 wide moves to 600 - 150 = 450. A horizontal sash
// measures height, so the language does not matter to it. A sash of 0 is not mirrored, and the
// toolkit puts it at 600 / 2 = 300.
const SashCase kSashes[] = {
    {SplitterData::kVertical, 150, "he", 450},
    {SplitterData::kVertical, 150, "en", 150},
    {SplitterData::kHorizontal, 150, "he", 150},
    // 0 is the toolkit's middle of the splitter, in any language.
    {SplitterData::kVertical, 0, "he", 300},
};

TEST_F(FactoryTest, AVerticalSplittersSashIsMirroredInItsTemplatesWidth) {
    for (const SashCase& c : kSashes) {
        UseLanguage(c.language);
        auto* data = NewData<SplitterData>();
        data->SetSplitMode(c.mode);
        data->SetSashPosition(c.sash);
        ControlTemplate control = Template(18, data);
        control.x = 0;
        // Wider than the 500-pixel parent, so that the two widths cannot be confused: mirrored in
        // the parent, a sash at 150 would end at 350 instead of 450.
        control.width = 600;
        control.height = 200;
        auto* splitter = dynamic_cast<SplitterWindow*>(Make(control));
        ASSERT_NE(splitter, nullptr) << c.sash;
        EXPECT_EQ(splitter->GetSplitMode(), c.mode) << c.sash << c.language;
        EXPECT_EQ(splitter->GetSashPosition(), c.expected) << c.sash << c.language;
        WindowRegistry::Unregister(splitter->GetId());
        delete splitter;
    }
}

// A language and the force-HTML flag, with whether the factory must choose the plain StandardText
// over the TextWindow.
struct TextCase {
    const char* language;
    bool forceHtml;
    bool standard;
};

// Japanese appears with both values of the flag, so the flag alone decides between its two rows.
// Hebrew stands for the right-to-left languages, and English shows that the flag being off is not
// enough.
const TextCase kTexts[] = {
    {"ja", false, true}, {"ja", true, false},  {"he", false, true},
    {"ko", false, true}, {"en", false, false},
};

TEST_F(FactoryTest, AStaticTextIsPlainInCjkAndRightToLeftLanguagesUnlessItForcesHtml) {
    for (const TextCase& c : kTexts) {
        UseLanguage(c.language);
        auto* data = NewData<TextData>();
        data->SetForceHtml(c.forceHtml);
        data->SetCaption("Welcome");
        wxWindow* text = Make(Template(21, data));
        ASSERT_NE(text, nullptr) << c.language;
        if (c.standard) {
            auto* plain = dynamic_cast<StandardText*>(text);
            ASSERT_NE(plain, nullptr) << c.language << c.forceHtml;
            EXPECT_EQ(plain->GetValue(), "Welcome");
            const long style = wxTE_MULTILINE | wxTE_READONLY | wxTE_NO_VSCROLL | wxBORDER_NONE;
            // All the bits must be present together; others may be set besides them.
            EXPECT_EQ(plain->GetWindowStyleFlag() & style, style);
            // The plain text has to blend into the panel, so it takes the panel's background
            // colour.
            EXPECT_EQ(plain->GetBackgroundColour(), parent_->GetBackgroundColour());
        } else {
            auto* page = dynamic_cast<TextWindow*>(text);
            ASSERT_NE(page, nullptr) << c.language << c.forceHtml;
            EXPECT_EQ(page->ToText(), "Welcome");
        }
        WindowRegistry::Unregister(text->GetId());
        delete text;
    }
    // Data of another kind makes a text window whatever the language.
    UseLanguage("ja");
    EXPECT_TRUE(Is<TextWindow>(Make(Template(21, NewData<ControlData>()))));
}

// The fonts are built once, by the first template, from the language current at that moment. The
// language file must therefore be written and loaded before any template exists in this test.
TEST_F(FactoryTest, EditBoxesWithAFormatTakeTheFixedFontButtonsNone) {
    ASSERT_TRUE(WriteFile("C:\\Config\\nls\\en.nls", "[Global]\nDefaultFont=DejaVu Serif\n"));
    UseLanguage("en");
    // The first template builds the fonts.
    ControlTemplate address = Template(8, NewData<ControlData>());
    // Read only after a template has been made; until then both fonts are unset and the pointers
    // null.
    const wxFont* fixed = ControlTemplate::GetFixedFont();
    const wxFont* normal = ControlTemplate::GetDefaultFont();
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(ControlTemplate::GetDefaultFaceName(), "DejaVu Serif");
    // If the two fonts were equal, the comparisons below could not tell which of them a control
    // received.
    ASSERT_NE(*fixed, *normal);

    // Setting the format after the template was constructed is enough, since the font is chosen
    // when the control is made.
    address.format = "IPADDRESS";
    wxWindow* ip = Make(address);
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(ip->GetFont(), *fixed);

    ControlTemplate plain = Template(8, NewData<ControlData>());
    plain.name = "Plain";
    wxWindow* box = Make(plain);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetFont(), *normal);

    ControlTemplate button = Template(2, NewData<ButtonData>());
    button.name = "Button";
    wxWindow* made = Make(button);
    ASSERT_NE(made, nullptr);
    // A button's caption uses the HTML fonts, so the default font is not applied to the button.
    EXPECT_NE(made->GetFont(), *normal);
}

// Place i of the vector belongs to template i, so a template that makes nothing must leave a null
// in its place instead of shifting the later controls.
TEST_F(FactoryTest, CreateControlsFillsOnePlacePerTemplate) {
    ControlTemplateList list;
    list.Add(Template(10));
    list.Add(Template(14));
    ControlTemplate box = Template(19);
    box.name = "Box";
    list.Add(box);
    // Starts too long and filled with a window that is not null. This shows that the vector is cut
    // from 5 places to 3 and that the null for code 14 is really written, not left over.
    std::vector<wxWindow*> controls(5, parent_);
    list.CreateControls(controls, parent_, &App());
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_TRUE(Is<wxGauge>(controls[0]));
    EXPECT_EQ(controls[1], nullptr);
    EXPECT_TRUE(Is<wxStaticBox>(controls[2]));
}

}  // namespace
