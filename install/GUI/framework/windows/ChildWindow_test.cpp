/*
 * Makes real pages through the factory under a frame and compares the script sections that ran, in
 * order, with the expected ones. A test names the sections its script has with UseSections, builds
 * the page with MakePage, then acts on a real control or calls Send, and reads the result from
 * TakeRan and WindowRegistry. Sections not named in UseSections leave no record, and TakeRan
 * empties the record, so tests also call it to drop what the making of a page ran. Events that
 * controls post are handled only when RunQueuedEvents runs them.
 */
#include "framework/windows/ChildWindow.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/weakref.h>

#include <memory>
#include <string>
#include <vector>

#include "core/NlsFile.h"
#include "framework/base/CustomEvents.h"
#include "framework/base/SystemColour.h"
#include "framework/controldata/BoxData.h"
#include "framework/controldata/ButtonData.h"
#include "framework/controldata/WindowData.h"
#include "framework/controls/CheckBox.h"
#include "framework/controls/EditBox.h"
#include "framework/controls/ExtButton.h"
#include "framework/controls/IPAddressBox.h"
#include "framework/controls/ListBox.h"
#include "framework/controls/RadioButton.h"
#include "framework/controls/TreeControl.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/testsupport/ScriptTest.h"
#include "framework/windows/ControlTemplate.h"
#include "framework/windows/ControlType.h"

namespace {

using Sections = std::vector<std::string>;

// Pages made by the factory from templates of the application, under a frame.
class ChildWindowTest : public guitest::ScriptedTest {
  protected:
    void SetUp() override {
        ScriptedTest::SetUp();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Pages", wxDefaultPosition, wxSize(500, 400));
    }

    // A template of the type and name at (10, 10), 100 by 25.
    static ControlTemplate Control(uint32_t type, const char* name, ControlData* data = nullptr) {
        return Template(type, name, wxRect(10, 10, 100, 25), data);
    }

    // The page of the name made by the factory under the frame, with its controls.
    ChildWindow* MakePage(const char* name, const std::vector<ControlTemplate>& controls = {}) {
        // The templates must be stored first, because the page looks its list up by name while it
        // is being constructed.
        SetTemplates(name, controls);
        const ControlTemplate page = PageTemplate(name, wxRect(0, 0, 400, 300));
        // The cast gives null when the factory made no page, so each caller asserts before using
        // the result.
        return dynamic_cast<ChildWindow*>(page.CreateControl(frame_, &App()));
    }

    // Sends a command event of the type from the window of the id, as a control of the page does.
    static void Send(wxWindow& page, wxEventType type, int id) {
        wxCommandEvent event(type, id);
        // ProcessEvent works at once, so the sections have run when Send returns. The id alone
        // tells the page which control is meant.
        page.GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame_ = nullptr;
};

TEST_F(ChildWindowTest, InitRunsOnceAfterTheControlsExist) {
    // Page.Load exists too, so the single entry expected below shows that making a page does not
    // run it.
    ASSERT_TRUE(UseSections({"Page.Init", "Page.Load"}));
    bool controlsThere = false;
    // This runs while the page is still being constructed and MakePage has not returned, so the
    // controls can only be looked up by name in the registry. The first line of each section is
    // its own name.
    driver_.onParse = [&](const std::vector<CStdStr>& lines) {
        if (lines.front() == "Page.Init") {
            controlsThere = WindowRegistry::FindWindow("Bar") != nullptr &&
                            WindowRegistry::FindWindow("Box") != nullptr;
        }
    };
    ChildWindow* page = MakePage("Page", {Control(10, "Bar"), Control(19, "Box")});
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TakeRan(), Sections{"Page.Init"});
    EXPECT_TRUE(controlsThere);
    EXPECT_EQ(page->GetWindowName(), "Page");
    ASSERT_EQ(page->GetControlCount(), 2u);
    // The places follow the order of the templates.
    EXPECT_EQ(page->GetControl(0), WindowRegistry::FindWindow("Bar"));
}

TEST_F(ChildWindowTest, EveryShowingRunsLoadAndEnableControlsAndHidingNothing) {
    ASSERT_TRUE(UseSections({"Page.Load", "Page.EnableControls"}));
    ChildWindow* page = MakePage("Page");
    ASSERT_NE(page, nullptr);
    page->Hide();
    EXPECT_TRUE(TakeRan().empty());
    page->Show();
    // Show does not ask whether the page is shown already, so the second call runs both sections
    // again.
    page->Show();
    EXPECT_EQ(TakeRan(),
              (Sections{"Page.Load", "Page.EnableControls", "Page.Load", "Page.EnableControls"}));
    EXPECT_TRUE(page->IsShown());
    page->Show(false);
    EXPECT_TRUE(TakeRan().empty());
    EXPECT_FALSE(page->IsShown());
}

TEST_F(ChildWindowTest, AShowThatDestroysThePageEndsSafely) {
    // Load is the only section, so the lambda below deletes the page just once.
    ASSERT_TRUE(UseSections({"Page.Load"}));
    ChildWindow* page = MakePage("Page");
    ASSERT_NE(page, nullptr);
    page->Hide();
    // Deletes the page from within its own Show call. The pointer dangles from then on, which is
    // why only the return value and the registry are checked.
    driver_.onParse = [&](const std::vector<CStdStr>&) { delete page; };
    EXPECT_FALSE(page->Show());
    EXPECT_EQ(WindowRegistry::FindWindow("Page"), nullptr);
}

TEST_F(ChildWindowTest, APageTakesItsDataOrTheSystemsWindowColours) {
    auto* data = NewData<WindowData>();
    data->SetWindowName("Coloured");
    data->SetCaption("Welcome");
    data->SetBackgroundColour(wxColour(10, 20, 30));
    data->SetTextColour(wxColour(200, 210, 220));
    // A page on the stack is destroyed at the end of the test body, before the frame, so the frame
    // never tries to delete it.
    ChildWindow coloured(frame_, data, &App());
    EXPECT_EQ(coloured.GetBackgroundColour(), wxColour(10, 20, 30));
    EXPECT_EQ(coloured.GetForegroundColour(), wxColour(200, 210, 220));
    EXPECT_EQ(coloured.GetLabel(), "Welcome");

    // Null data leads to the fallback data, whose colours are the system's.
    ChildWindow plain(frame_, nullptr, &App());
    EXPECT_EQ(plain.GetBackgroundColour(), SystemColour(platform::kColorWindow));
    EXPECT_EQ(plain.GetForegroundColour(), SystemColour(platform::kColorWindowText));
    EXPECT_EQ(plain.GetWindowName(), "");
    // Masked, because the window may carry further style bits.
    EXPECT_EQ(plain.GetWindowStyleFlag() & ChildWindow::kDefaultStyle, ChildWindow::kDefaultStyle);
}

TEST_F(ChildWindowTest, ABackgroundBitmapGivesItsSizeWhenTheTemplateGivesNone) {
    auto* data = NewData<WindowData>();
    data->SetBitmap(std::make_unique<wxBitmap>(40, 30));
    ChildWindow sized(frame_, data, &App(), wxPoint(0, 0), wxDefaultSize);
    EXPECT_EQ(sized.GetSize(), wxSize(40, 30));
    // The same data serves both pages, since a page only points to the bitmap. Here the given size
    // wins over 40 by 30.
    ChildWindow kept(frame_, data, &App(), wxPoint(0, 0), wxSize(200, 100));
    EXPECT_EQ(kept.GetSize(), wxSize(200, 100));
}

TEST_F(ChildWindowTest, ADestroyedPageLeavesNoRegistryEntryOfItsOwnOrItsControls) {
    ChildWindow* page = MakePage("Page", {Control(10, "Bar"), Control(14, "Nothing")});
    ASSERT_NE(page, nullptr);
    // The weak reference tells whether the control itself is gone; the registry alone would only
    // show that its name is.
    const wxWeakRef<wxWindow> bar(WindowRegistry::FindWindow("Bar"));
    ASSERT_TRUE(bar);
    // An entry that does not belong to the page. It must survive with its id, so the page may not
    // clear the registry as a whole.
    const int kept = WindowRegistry::Register("Kept");
    delete page;
    EXPECT_FALSE(bar);
    // -1 is the answer for a name that is not registered.
    EXPECT_EQ(WindowRegistry::GetId("Page"), -1);
    EXPECT_EQ(WindowRegistry::GetId("Bar"), -1);
    EXPECT_EQ(WindowRegistry::GetId("Kept"), kept);
}

TEST_F(ChildWindowTest, AClickRunsTheControlsSectionThenEnableControlsWhileThePageIsShown) {
    ASSERT_TRUE(UseSections({"Main.Next.ButtonClick", "Main.EnableControls"}));
    ChildWindow* page = MakePage("Main", {Control(2, "Next", NewData<ButtonData>())});
    ASSERT_NE(page, nullptr);
    auto* next = dynamic_cast<ExtButton*>(WindowRegistry::FindWindow("Next"));
    ASSERT_NE(next, nullptr);
    // Goes through the button itself, so this also covers the way of the event from the control up
    // to the page.
    next->Click();
    EXPECT_EQ(TakeRan(), (Sections{"Main.Next.ButtonClick", "Main.EnableControls"}));

    // A hidden page still answers the click, but EnableControls is left to its next showing.
    page->Hide();
    next->Click();
    EXPECT_EQ(TakeRan(), Sections{"Main.Next.ButtonClick"});
}

TEST_F(ChildWindowTest, AnEventOfAnIdWithoutEntryRunsASectionWithoutControlName) {
    ASSERT_TRUE(UseSections({"Main..ButtonClick", "Main.EnableControls"}));
    ChildWindow* page = MakePage("Main");
    ASSERT_NE(page, nullptr);
    // Within the bound range of 100 to 999, but no control was registered under it.
    const int unknown = 555;
    Send(*page, wxEVT_BUTTON, unknown);
    EXPECT_EQ(TakeRan(), (Sections{"Main..ButtonClick", "Main.EnableControls"}));
    EXPECT_EQ(WindowRegistry::GetName(unknown), "");
    // The entry is there now, empty.
    EXPECT_EQ(WindowRegistry::GetWindow(unknown), nullptr);
}

TEST_F(ChildWindowTest, EventsOfInnerWindowsOutsideTheControlIdsReachNoScript) {
    // The sections with an empty control name exist on purpose: an event that slipped through
    // would run one of them and show up in the record.
    ASSERT_TRUE(UseSections({"Page..EditChange", "Page..ButtonClick", "Page.EnableControls"}));
    ChildWindow* page = MakePage("Page");
    ASSERT_NE(page, nullptr);
    // The fields of an IP-address box have ids 2001 to 2009.
    Send(*page, wxEVT_TEXT, 2004);
    // One below the first control id, so it tests the lower bound; 2004 above tests the upper
    // side.
    Send(*page, wxEVT_BUTTON, 99);
    EXPECT_TRUE(TakeRan().empty());
}

struct StoredAddressCase {
    const char* text;
    const char* stored;
};

// In order: a missing part becomes 0; 300 is kept and letters give 0; the empty text gives four
// zeros; leading zeros are read as decimal; blanks before digits are skipped and a fifth part is
// dropped; blanks after digits are ignored and a blank last part is 0.
const StoredAddressCase kStoredAddresses[] = {
    {"10.1.2", "10.1.2.0"},
    {"300.x.1.2", "300.0.1.2"},
    {"", "0.0.0.0"},
    {"192.168.001.005", "192.168.1.5"},
    {" 7. 8.9.10.11", "7.8.9.10"},
    {"10 .1  .2  .   ", "10.1.2.0"},
};

TEST_F(ChildWindowTest, AnEditBoxStoresItsTextAndAnAddressBoxItsFourNumbers) {
    ASSERT_TRUE(UseSections({"Page.Address.EditChange", "Page.Name.EditChange"}));
    ControlTemplate address = Control(8, "Address");
    // The format makes this box an address box, whose text is normalised. The box called Name has
    // none and stores "300.x" just as it was set.
    address.format = "IPADDRESS";
    ControlTemplate name = Control(8, "Name");
    name.y = 50;
    ChildWindow* page = MakePage("Page", {address, name});
    ASSERT_NE(page, nullptr);
    auto* box = dynamic_cast<EditBox*>(WindowRegistry::FindWindow("Address"));
    ASSERT_NE(box, nullptr);
    for (const StoredAddressCase& c : kStoredAddresses) {
        // Drops what the making of the page or the previous case ran, so each case sees only its
        // own section.
        TakeRan();
        box->wxTextCtrl::SetValue(c.text);  // the raw text, with its change event
        EXPECT_EQ(WindowRegistry::GetText(box->GetId()), c.stored) << c.text;
        EXPECT_EQ(TakeRan(), Sections{"Page.Address.EditChange"}) << c.text;
    }
    auto* plain = dynamic_cast<EditBox*>(WindowRegistry::FindWindow("Name"));
    ASSERT_NE(plain, nullptr);
    plain->SetValue("300.x");
    EXPECT_EQ(WindowRegistry::GetText(plain->GetId()), "300.x");
}

// The pages of ChildWindowTest in the language of the parameter: "en", or "he", which reads from
// right to left.
class ChildWindowLanguageTest : public ChildWindowTest,
                                public testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        ChildWindowTest::SetUp();
        NlsFile::LoadFile(CStdStr("C:\\Config\\nls\\") + GetParam() + ".nls", GetParam());
    }
};

TEST_P(ChildWindowLanguageTest, AListStoresTheFirstFieldsOfItsSelectedRowsJoinedByLineFeeds) {
    ASSERT_TRUE(UseSections({"Page.Printers.ListboxChange"}));
    auto* data = NewData<BoxData>();
    data->AddColumn({"Name", 100});
    data->AddColumn({"Port", 80});
    data->SetSkipHighlight(true);
    for (int row = 0; row < 7; ++row) {
        // The bar separates the columns: row 2 is "Printer 2" under Name and "LPT2" under Port.
        // Only the first field is expected in the stored text.
        data->AddItem("Printer " + std::to_string(row) + "|LPT" + std::to_string(row));
    }
    // A report list that takes several rows.
    ControlTemplate printers =
        Template(control_type::kListBox, "Printers", wxRect(0, 0, 300, 200), data);
    printers.style = wxLC_REPORT;
    ChildWindow* page = MakePage("Page", {printers});
    ASSERT_NE(page, nullptr);
    const int id = WindowRegistry::GetId("Printers");
    auto* list = dynamic_cast<ListBox*>(WindowRegistry::GetWindow(id));
    ASSERT_NE(list, nullptr);
    const auto select = [&](long row) {
        // Changing the state is enough, since the control sends its selection event by itself.
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    };
    const auto change = [&] {
        wxListEvent event(wxEVT_LIST_ITEM_SELECTED, id);
        list->GetEventHandler()->ProcessEvent(event);
    };
    // Nothing is selected yet, so the page finds no row, stores the empty text and still runs the
    // section.
    change();
    EXPECT_EQ(WindowRegistry::GetText(id), "");
    EXPECT_EQ(TakeRan(), Sections{"Page.Printers.ListboxChange"});
    // Each selection is an event of its own.
    select(5);
    select(2);
    EXPECT_EQ(WindowRegistry::GetText(id), "Printer 2\nPrinter 5");
    EXPECT_EQ(TakeRan(), (Sections{"Page.Printers.ListboxChange", "Page.Printers.ListboxChange"}));
}

INSTANTIATE_TEST_SUITE_P(Languages, ChildWindowLanguageTest, testing::Values("en", "he"));

TEST_F(ChildWindowTest, ALinkOrFinishedDataRunsItsSectionOnlyForAControlAndStoresNothing) {
    // The variants without a control name are there to catch a section run for an id that has no
    // window.
    ASSERT_TRUE(UseSections({"Page.Text.LinkClicked", "Page.Text.DataFinished", "Page..LinkClicked",
                             "Page..DataFinished"}));
    ChildWindow* page = MakePage("Page", {Control(21, "Text")});
    ASSERT_NE(page, nullptr);
    const int id = WindowRegistry::GetId("Text");
    // A marker: if either handler stored a value, this text would be overwritten.
    WindowRegistry::SetText(id, "kept");
    Send(*page, kEvtLinkClicked, id);
    Send(*page, kEvtDataFinished, id);
    EXPECT_EQ(TakeRan(), (Sections{"Page.Text.LinkClicked", "Page.Text.DataFinished"}));
    EXPECT_EQ(WindowRegistry::GetText(id), "kept");
    // An id without a window runs nothing.
    Send(*page, kEvtLinkClicked, 777);
    Send(*page, kEvtDataFinished, 777);
    EXPECT_TRUE(TakeRan().empty());
}

TEST_F(ChildWindowTest, AnIpChangeOfAnotherWindowStoresTheEmptyText) {
    ASSERT_TRUE(UseSections({"Page.Bar.IPChange"}));
    ChildWindow* page = MakePage("Page", {Control(10, "Bar")});
    ASSERT_NE(page, nullptr);
    const int id = WindowRegistry::GetId("Bar");
    // The old text makes the overwriting visible; a text that was empty from the start would prove
    // nothing.
    WindowRegistry::SetText(id, "old");
    Send(*page, kEvtIpChange, id);
    EXPECT_EQ(WindowRegistry::GetText(id), "");
    EXPECT_EQ(TakeRan(), Sections{"Page.Bar.IPChange"});
}

TEST_F(ChildWindowTest, FocusMovingBetweenTwoBoxesRunsOnFocusEachTimeButNotForTheSameWindow) {
    ASSERT_TRUE(UseSections({"Page.First.OnFocus", "Page.Second.OnFocus"}));
    ControlTemplate second = Control(8, "Second");
    // Moved down so that the two boxes do not cover each other.
    second.y = 50;
    ChildWindow* page = MakePage("Page", {Control(8, "First"), second});
    ASSERT_NE(page, nullptr);
    // This test moves the real focus, which needs a window that is on the screen and ready.
    frame_->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
    // Showing the frame may already have given a control the focus and run its section.
    TakeRan();
    wxWindow* first = WindowRegistry::FindWindow("First");
    wxWindow* other = WindowRegistry::FindWindow("Second");
    const auto focusOn = [](wxWindow* window) {
        window->SetFocus();
        // The focus may arrive some time after SetFocus, so the test waits until the window really
        // has it.
        ASSERT_TRUE(guitest::RunUntil([&] { return window->HasFocus(); }, "the focus"));
    };
    // Begins with Second, because First may already hold the focus after the showing, and focusing
    // it again would run nothing.
    focusOn(other);
    focusOn(first);
    focusOn(other);
    EXPECT_EQ(TakeRan(),
              (Sections{"Page.Second.OnFocus", "Page.First.OnFocus", "Page.Second.OnFocus"}));
    EXPECT_EQ(ChildWindow::GetLastFocused(), other);
    // The same window again runs nothing.
    wxFocusEvent again(wxEVT_SET_FOCUS, other->GetId());
    other->GetEventHandler()->ProcessEvent(again);
    EXPECT_TRUE(TakeRan().empty());
}

TEST_F(ChildWindowTest, TheActiveDefaultButtonIsHighlightedUnlessTheFocusIsOnAButtonBesideIt) {
    auto* data = NewData<ButtonData>();
    data->SetDefault(true);
    ControlTemplate other = Control(2, "Other", NewData<ButtonData>());
    other.y = 50;
    ControlTemplate box = Control(8, "Box");
    box.y = 90;
    ChildWindow* page = MakePage("Page", {Control(2, "Ok", data), other, box});
    ASSERT_NE(page, nullptr);
    auto* ok = dynamic_cast<ExtButton*>(WindowRegistry::FindWindow("Ok"));
    ASSERT_NE(ok, nullptr);
    // Guards the rest of the test: the highlight is changed only on the button that the registry
    // calls active.
    ASSERT_EQ(WindowRegistry::FindActiveButton(), ok);
    const auto focus = [](const char* name) {
        wxWindow* window = WindowRegistry::FindWindow(name);
        // An event made by hand will do here, as the highlight depends on the window of the id and
        // not on the real focus. The frame is therefore never shown.
        wxFocusEvent event(wxEVT_SET_FOCUS, window->GetId());
        window->GetEventHandler()->ProcessEvent(event);
    };
    focus("Box");
    EXPECT_TRUE(ok->IsHighlighted());
    // Other is an ExtButton on the same page, so Ok gives up its highlight.
    focus("Other");
    EXPECT_FALSE(ok->IsHighlighted());
    focus("Box");
    EXPECT_TRUE(ok->IsHighlighted());
    // Ok is an ExtButton with the same parent as itself, so the rule for a button beside it holds
    // for it too.
    focus("Ok");
    EXPECT_FALSE(ok->IsHighlighted());
}

TEST_F(ChildWindowTest, ItTakesTheFocusWhenShownEnabledAndAChildTakesIt) {
    ChildWindow* empty = MakePage("Empty");
    ASSERT_NE(empty, nullptr);
    // A page without controls has no child that could take the focus.
    EXPECT_FALSE(empty->AcceptsFocus());
    ChildWindow* page = MakePage("Page", {Control(8, "Box")});
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->AcceptsFocus());
    // Only the page is disabled; the box on it was not touched.
    page->Disable();
    EXPECT_FALSE(page->AcceptsFocus());
}

// Runs the events that the controls queued on their parents.
void RunQueuedEvents() {
    // Handles the posted events right here, without an event loop.
    wxTheApp->ProcessPendingEvents();
}

TEST_F(ChildWindowTest, ARadioSelectionStoresTheStatesOfItsGroupOnly) {
    ASSERT_TRUE(UseSections({"Page.R3.RadioSelect", "Page.A2.RadioSelect"}));
    // The ids follow the order of this list: Bar, R1 to R5, Box, A1, A2. Bar and Box are no radio
    // buttons and so bound the runs, which gives the groups R1 to R3, R4 to R5 and A1 to A2.
    std::vector<ControlTemplate> controls = {Control(10, "Bar")};
    for (const char* name : {"R1", "R2", "R3", "R4", "R5"}) {
        controls.push_back(Control(17, name));
    }
    // Bar is at index 0, so R1 is at 1 and R4 at 4.
    controls[1].style = 0x4;  // R1 starts a group
    controls[4].style = 0x4;  // R4 starts the next
    controls.push_back(Control(19, "Box"));
    controls.push_back(Control(17, "A1"));
    controls.push_back(Control(17, "A2"));
    ChildWindow* page = MakePage("Page", controls);
    ASSERT_NE(page, nullptr);
    // Events queued while the page was made must be handled before the marker texts are set, or
    // they could overwrite them later.
    RunQueuedEvents();
    TakeRan();
    using Texts = std::vector<std::string>;
    const auto texts = [](std::initializer_list<const char*> names) {
        Texts stored;
        for (const char* name : names) {
            stored.emplace_back(WindowRegistry::GetText(WindowRegistry::GetId(name)));
        }
        return stored;
    };
    const auto select = [](const char* name) {
        auto* radio = dynamic_cast<RadioButton*>(WindowRegistry::FindWindow(name));
        ASSERT_NE(radio, nullptr);
        // The value is set before the click, because the page asks each member of the group for
        // its state when the event arrives.
        radio->SetValue(true);
        radio->Click();
        RunQueuedEvents();
    };
    for (const char* name : {"R4", "R5", "Bar", "A1", "A2"}) {
        // A marker on controls that the first selection must leave alone: a text that is still "x"
        // was not written.
        WindowRegistry::SetText(WindowRegistry::GetId(name), "x");
    }

    select("R3");
    EXPECT_EQ(TakeRan(), Sections{"Page.R3.RadioSelect"});
    // From R3 the page walks back to R1, which starts the group, and then forward until R4 starts
    // the next one. Three texts are written and the others keep their marker.
    EXPECT_EQ(texts({"Bar", "R1", "R2", "R3", "R4", "R5"}),
              (Texts{"x", "false", "false", "true", "x", "x"}));
    // Without a group start the group begins after the id that is no radio button.
    select("A2");
    EXPECT_EQ(TakeRan(), Sections{"Page.A2.RadioSelect"});
    // The walk back from A2 ends at Box, so A1 is the first member. R3 belongs to another group
    // and keeps the text stored before.
    EXPECT_EQ(texts({"A1", "A2", "R3"}), (Texts{"false", "true", "true"}));
}

TEST_F(ChildWindowTest, ACheckBoxStoresItsStateAndAnImageListItsValue) {
    // Page.Bar.ImageListChange exists so that a section run for the wrong kind of window would be
    // noticed.
    ASSERT_TRUE(UseSections(
        {"Page.Check.CheckboxCheck", "Page.Images.ImageListChange", "Page.Bar.ImageListChange"}));
    ControlTemplate images = Control(12, "Images");
    images.y = 50;
    ChildWindow* page = MakePage("Page", {Control(3, "Check"), images, Control(10, "Bar")});
    ASSERT_NE(page, nullptr);
    auto* check = dynamic_cast<CheckBox*>(WindowRegistry::FindWindow("Check"));
    ASSERT_NE(check, nullptr);
    // The new check box tells its first value.
    RunQueuedEvents();
    EXPECT_EQ(TakeRan(), Sections{"Page.Check.CheckboxCheck"});
    EXPECT_EQ(WindowRegistry::GetText(check->GetId()), "false");
    // Setting the value posts the event as well; no click is needed.
    check->SetValue(true);
    RunQueuedEvents();
    EXPECT_EQ(TakeRan(), Sections{"Page.Check.CheckboxCheck"});
    EXPECT_EQ(WindowRegistry::GetText(check->GetId()), "true");

    const int imagesId = WindowRegistry::GetId("Images");
    // Differs from the expected empty text, so the check below proves that a value was stored.
    WindowRegistry::SetText(imagesId, "old");
    Send(*page, kEvtImageListChange, imagesId);
    EXPECT_EQ(TakeRan(), Sections{"Page.Images.ImageListChange"});
    EXPECT_EQ(WindowRegistry::GetText(imagesId), "");  // no picture is chosen
    // Another window's event runs nothing.
    Send(*page, kEvtImageListChange, WindowRegistry::GetId("Bar"));
    EXPECT_TRUE(TakeRan().empty());
}

TEST_F(ChildWindowTest, AnAddressBoxStoresItsAddressAndItsFieldsReachNoScript) {
    // Page..EditChange would run if a text change in one of the inner fields reached the page as
    // an event of its own.
    ASSERT_TRUE(UseSections({"Page.Address.IPChange", "Page..EditChange"}));
    ChildWindow* page = MakePage("Page", {Control(7, "Address")});
    ASSERT_NE(page, nullptr);
    auto* box = dynamic_cast<IPAddressBox*>(WindowRegistry::FindWindow("Address"));
    ASSERT_NE(box, nullptr);
    // Clears away what the new box posted while it was made, so that the silence after SetValue
    // can be tested.
    RunQueuedEvents();
    TakeRan();
    box->SetValue("10.1");
    RunQueuedEvents();
    // Setting the address tells the script nothing; the event is posted only by PostChange below.
    EXPECT_TRUE(TakeRan().empty());
    box->PostChange();
    RunQueuedEvents();
    EXPECT_EQ(TakeRan(), Sections{"Page.Address.IPChange"});
    // The two missing parts are filled with 0.
    EXPECT_EQ(WindowRegistry::GetText(box->GetId()), "10.1.0.0");
}

TEST_F(ChildWindowTest, ATreeSelectionRunsTreeChangingThenTreeChangeOnlyForAnotherNode) {
    ASSERT_TRUE(
        UseSections({"Page.Tree.TreeChanging", "Page.Tree.TreeChange", "Page.Tree.TreeChecked",
                     "Page.Menu.MenuClick", "Page.Bar.TreeChecked", "Page.Bar.MenuClick"}));
    ControlTemplate menu = Control(15, "Menu");
    menu.x = 300;
    ChildWindow* page = MakePage("Page", {Control(22, "Tree"), menu, Control(10, "Bar")});
    ASSERT_NE(page, nullptr);
    auto* tree = dynamic_cast<TreeControl*>(WindowRegistry::FindWindow("Tree"));
    ASSERT_NE(tree, nullptr);
    const wxTreeItemId printers = tree->AddItem("Printers", "Printers", "", true, false, false);
    const wxTreeItemId drivers = tree->AddItem("Drivers", "Drivers", "", true, false, false);
    // Adding nodes may cause events too; they are handled and dropped before the recording starts.
    RunQueuedEvents();
    TakeRan();
    const int id = tree->GetId();
    std::vector<std::string> seen;
    // Notes the tree's stored text at the moment each section runs, which shows whether the key
    // was stored before or after it.
    driver_.onParse = [&](const std::vector<CStdStr>&) {
        seen.push_back(std::string(WindowRegistry::GetText(id)));
    };

    // The first selection stores its key before TreeChanging.
    tree->SelectItem(printers);
    RunQueuedEvents();
    EXPECT_EQ(TakeRan(), (Sections{"Page.Tree.TreeChanging", "Page.Tree.TreeChange"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"Printers", "Printers"}));
    // The same node again runs nothing.
    wxTreeEvent again(wxEVT_TREE_SEL_CHANGED, tree, printers);
    // The key of this node equals the stored text, so neither section may run although the event
    // reaches the page.
    page->GetEventHandler()->ProcessEvent(again);
    EXPECT_TRUE(TakeRan().empty());
    // Another node: TreeChanging still sees the previous key.
    seen.clear();
    tree->SelectItem(drivers);
    RunQueuedEvents();
    EXPECT_EQ(TakeRan(), (Sections{"Page.Tree.TreeChanging", "Page.Tree.TreeChange"}));
    // The new key is stored between the two sections, so TreeChanging can still read "Printers"
    // and TreeChange reads "Drivers".
    EXPECT_EQ(seen, (std::vector<std::string>{"Printers", "Drivers"}));
    // The recording ends here; the checks below compare only the names of the sections.
    driver_.onParse = nullptr;

    // A tree's checks and a menu's choice run their sections, another window's nothing.
    const int bar = WindowRegistry::GetId("Bar");
    Send(*page, kEvtTreeChecked, id);
    Send(*page, kEvtTreeChecked, bar);
    Send(*page, kEvtMenuClick, WindowRegistry::GetId("Menu"));
    Send(*page, kEvtMenuClick, bar);
    EXPECT_EQ(TakeRan(), (Sections{"Page.Tree.TreeChecked", "Page.Menu.MenuClick"}));
}

}  // namespace
