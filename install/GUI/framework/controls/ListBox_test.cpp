/*
 * Puts a real ListBox on a page window and checks the columns, cells, images and selection that
 * the toolkit's list then holds. The data and any image files are prepared first, because
 * constructing the list already fills it and loads its images. One fixture adds row images and
 * simulated clicks and keys; another holds the data's fill at a gate, so that a test can look at
 * the list while its thread runs. A script counter, the page's record of seen events and the
 * window registry show what reaches the outside.
 */
#include "framework/controls/ListBox.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>
#include <vector>

#include "core/NlsFile.h"
#include "core/SystemPath.h"
#include "framework/base/WxBridge.h"
#include "framework/controldata/BoxData.h"
#include "framework/controldata/testsupport/TestBoxData.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/ScriptExtension.h"
#include "framework/scripts/testsupport/ScriptedControlTest.h"

namespace {

using guitest::TestBoxData;

// Resolves language keys and system variables, and gives a reference to a control a value of its
// own, so that what was resolved shows.
class ResolvingExtension : public ScriptExtension {
  public:
    int RunScript(const CStdStr&, const std::vector<CStdStr>&) override { return 2; }
    bool ResolveScriptString(const CStdStr& input, CStdStr& output) override {
        // An input that starts with "#" gets a text in front: "#List1" gives "value of #List1".
        // For other inputs the system variables are replaced first and the language keys in the
        // result after that. The test for empty comes first because input[0] is read next.
        output = !input.empty() && input[0] == '#'
                     ? CStdStr("value of ") + input
                     : NlsFile::Resolve(SystemPath::ResolveVariables(input));
        // True makes CellText show the output; with false it would fall back to the field as it
        // stands.
        return true;
    }
};

// Gives the tests a script that counts the DataFinished events of "List1", a way to make that
// list, and readers of what the toolkit's list shows.
class ListBoxTest : public guitest::ScriptedControlTest {
  protected:
    void SetUp() override {
        ScriptedControlTest::SetUp();
        // The section is found by window and list name, so it runs just for the control that Add
        // registers as "List1".
        UseScript("[Main.List1.DataFinished]\nfinished = finished + 1;\n", {"List1"});
        // Set before a list exists, so that the counter holds the number of DataFinished runs
        // since the start of the test.
        Run("finished = 0;");
    }

    // A list as the control factory makes it.
    ListBox* Add(ControlData* data, bool mirrored = false, long style = ListBox::kDefaultStyle) {
        // The id has to exist before the constructor runs: the constructor fills the list, and the
        // fill stores the first value in the registry under that id.
        auto* list =
            new ListBox(page_, Register("List1"), data, wxPoint(10, 10), wxSize(300, 150), style);
        // The constructor has filled the list left to right by now, unless a thread is at it, so
        // SetMirrored lays the columns out a second time.
        if (mirrored) {
            list->SetLayoutDirection(wxLayout_RightToLeft);
            list->SetMirrored(true);
        }
        return Registered(list);
    }

    // Each column as its heading and width.
    static std::vector<std::string> Columns(const ListBox& list) {
        // The toolkit's own count is asked for. ListBox's GetColumnCount gives 0 while a fill runs
        // and for data without columns, though a column is there in both cases.
        std::vector<std::string> columns;
        for (int i = 0; i < list.wxListCtrl::GetColumnCount(); ++i) {
            wxListItem column;
            // The mask tells GetColumn which members to fill in; without it heading and width
            // would not be read.
            column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
            list.GetColumn(i, column);
            columns.push_back(column.GetText().utf8_string() + " " +
                              std::to_string(column.GetWidth()));
        }
        return columns;
    }

    // What each row shows, its cells joined by "/".
    static std::vector<std::string> Rows(const ListBox& list) {
        // Counts with the toolkit's functions too, so that a wait text standing as a row is seen.
        // With three columns, a row that has just its first field reads "Inkjet//".
        std::vector<std::string> rows;
        for (long row = 0; row < list.wxListCtrl::GetItemCount(); ++row) {
            std::string cells;
            for (int column = 0; column < list.wxListCtrl::GetColumnCount(); ++column) {
                cells += (column > 0 ? "/" : "") + list.GetItemText(row, column).utf8_string();
            }
            rows.push_back(cells);
        }
        return rows;
    }

    // The RowImage value of each row from top to bottom; it includes rows that GetItemCount hides
    // during a fill.
    static std::vector<int> Images(const ListBox& list) {
        std::vector<int> images;
        for (long row = 0; row < list.wxListCtrl::GetItemCount(); ++row) {
            images.push_back(list.GetRowImage(row));
        }
        return images;
    }

    // The window of the rows, which shows the list's cursor.
    static wxWindow& RowsOf(const ListBox& list) {
        // Relies on the main window being the list's first child, as the ListBox constructor does
        // when it binds its mouse and key handlers.
        return *list.GetChildren().GetFirst()->GetData();
    }
    // Tells whether the rows' window has a cursor set, not which one; the tests expect none once a
    // fill has ended.
    static bool ShowsWaitCursor(const ListBox& list) { return RowsOf(list).GetCursor().IsOk(); }

    // The same search as ListBox's private firstSelected: -1 when no row is selected. The default
    // style allows a single selection, so the first one found is the selection.
    static long Selected(const ListBox& list) {
        return list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    }

    // Needed before simulated input and before a comparison with the screen, since both work on
    // what is really displayed.
    void ShowFrame() {
        frame_->Show();
        ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
    }

    // Writes the four row images as 12x16 BMP files and names them in the data.
    static void AddRowImages(BoxData& data) {
        // The names have to match those LoadRowImages looks for; the order here does not matter to
        // it. The four colours differ so that a mixed-up image shows in the screen comparison.
        const struct {
            const char* name;
            wxColour colour;
        } kImages[] = {{"Off", wxColour(0, 128, 0)},
                       {"On", wxColour(0, 0, 255)},
                       {"DisableOff", wxColour(160, 160, 160)},
                       {"DisableOn", wxColour(96, 96, 96)}};
        for (const auto& image : kImages) {
            const CStdStr file = CStdStr("C:\\Config\\Image\\") + image.name + ".bmp";
            wxImage picture(ListBox::kImageWidth, ListBox::kImageHeight);
            // White is the mask colour, so what the square leaves free becomes transparent. The
            // square covers x 1 to 10 and y 3 to 12 of the 12x16 picture: one column stays free on
            // either side, three rows above and below.
            picture.SetRGB(wxRect(0, 0, ListBox::kImageWidth, ListBox::kImageHeight), 255, 255,
                           255);
            picture.SetRGB(wxRect(1, 3, 10, 10), image.colour.Red(), image.colour.Green(),
                           image.colour.Blue());
            // Runs again for every image, so it has to succeed for a directory that exists
            // already.
            ASSERT_TRUE(MakeDirs("C:\\Config\\Image"));
            ASSERT_TRUE(picture.SaveFile(ToWxPath(file), wxBITMAP_TYPE_BMP));
            data.AddItemImage({image.name, file});
        }
    }

    // Returns the data it was given, so that the call can stand inside Add. The widths differ,
    // which lets a test see that each width moves with its heading when the columns are reversed.
    static TestBoxData& WithColumns(TestBoxData& data) {
        data.AddColumn({"Name", 120});
        data.AddColumn({"Port", 80});
        data.AddColumn({"Share", 60});
        return data;
    }
};

// ---- Columns and rows ----

TEST_F(ListBoxTest, DataWithoutColumnsGivesOneFullWidthColumnWithoutHeading) {
    TestBoxData data;
    data.AddItem("a|x");
    data.AddItem("b");
    ListBox* list = Add(&data);
    // The heading is empty, so the text begins with the space that Columns puts before the width.
    EXPECT_EQ(Columns(*list),
              std::vector<std::string>{" " + std::to_string(list->GetClientSize().x)});
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"a", "b"}));
    // Counts the data's columns, of which there are none, although the toolkit's list has the one
    // column that FillRows put in.
    EXPECT_EQ(list->GetColumnCount(), 0);
    EXPECT_EQ(list->GetItemCount(), 2);
}

TEST_F(ListBoxTest, EachColumnShowsItsFieldAndMissingFieldsShowEmptyCells) {
    TestBoxData data;
    // The quotes keep the "|" inside a field: the second field is LPT1:|COM1:, and "extra" is a
    // fourth one for which there is no column.
    data.AddItem("Laser|'LPT1:|COM1:'|yes|extra");
    data.AddItem("Inkjet");
    ListBox* list = Add(&WithColumns(data));
    EXPECT_EQ(Columns(*list), (std::vector<std::string>{"Name 120", "Port 80", "Share 60"}));
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"Laser/LPT1:|COM1:/yes", "Inkjet//"}));
    EXPECT_EQ(list->GetColumnCount(), 3);
    // The texts of the scripts come from the data's fields.
    CStdStr text = "untouched";
    // Field 3 is not shown in any column but can still be read, because GetItemText splits the
    // data's item and does not look at the cells.
    EXPECT_TRUE(list->GetItemText(0, 3, text));
    EXPECT_EQ(text, "extra");
    // Item 1 has a single field, and rows 2 and -1 do not exist. GetItemText returns before it
    // assigns, so the text keeps its earlier value.
    EXPECT_FALSE(list->GetItemText(1, 1, text));
    EXPECT_FALSE(list->GetItemText(2, 0, text));
    EXPECT_FALSE(list->GetItemText(-1, 0, text));
    EXPECT_EQ(text, "extra");
}

TEST_F(ListBoxTest, MirroredTheColumnsComeInReverseOrder) {
    TestBoxData data;
    data.AddItem("Laser|LPT1:|yes");
    data.AddItem("Inkjet|USB001");
    ListBox* list = Add(&WithColumns(data), true);
    EXPECT_EQ(Columns(*list), (std::vector<std::string>{"Share 60", "Port 80", "Name 120"}));
    // With three columns, list column 0 shows field 2, column 1 field 1 and column 2 field 0. The
    // second item has no field 2, so its empty cell comes first.
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"yes/LPT1:/Laser", "/USB001/Inkjet"}));
    // The value is the first field, and the fields the scripts read are the data's.
    EXPECT_EQ(WindowRegistry::GetText(list->GetId()), "Laser");
    CStdStr text;
    EXPECT_TRUE(list->GetItemText(0, 0, text));
    EXPECT_EQ(text, "Laser");
    // Back to left to right.
    list->SetMirrored(false);
    // The list is filled and no thread runs, so SetMirrored lays it out at once, writing the cells
    // of the existing rows anew.
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"Laser/LPT1:/yes", "Inkjet/USB001/"}));
}

TEST_F(ListBoxTest, RefillsShowOnlyTheDataColumnsAndTheRowsOfTheItemsThatRemain) {
    TestBoxData data;
    // The items come from a source here, so that a later SetSource followed by a refill changes
    // what the list shows.
    data.SetSource({"a|1", "b|2", "c|3"});
    WithColumns(data);
    AddRowImages(data);
    ListBox* list = Add(&data);
    // Row 0 gets 0 + 1, kOn, and row 1 gets 2 + 0, kDisabledOff. Row 2 keeps the kOff with which
    // the fill inserted it.
    list->SetRowState(0, true, true);
    list->SetRowState(1, false, false);

    // Done twice to show that columns do not pile up. FillRows reads the images before it deletes
    // the columns and sets them again with the cells.
    list->FillItems(true);
    list->FillItems(true);
    EXPECT_EQ(Columns(*list), (std::vector<std::string>{"Name 120", "Port 80", "Share 60"}));
    EXPECT_EQ(Images(*list),
              (std::vector<int>{ListBox::kOn, ListBox::kDisabledOff, ListBox::kOff}));

    // A refill at once keeps the images of the rows that stay; the rows of items that are gone
    // go too.
    data.SetSource({"a|10", "b|20"});
    // Three rows meet two items, so the last row is deleted. Images stay with the row number, not
    // with the text: row 0 keeps kOn although its item is now "a|10".
    list->FillItems(true);
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"a/10/", "b/20/"}));
    EXPECT_EQ(Images(*list), (std::vector<int>{ListBox::kOn, ListBox::kDisabledOff}));
    EXPECT_EQ(list->GetItemCount(), 2);

    // A refill that is not at once starts again from nothing.
    list->FillItems(false);
    // Here the rows were deleted before the fill, so FillRows finds none to keep and inserts them
    // all with kOff.
    EXPECT_EQ(Columns(*list), (std::vector<std::string>{"Name 120", "Port 80", "Share 60"}));
    EXPECT_EQ(Images(*list), (std::vector<int>{ListBox::kOff, ListBox::kOff}));
}

TEST_F(ListBoxTest, OnlyItemsOfTheTemplateHaveTheirReferencesResolved) {
    ASSERT_TRUE(WriteFile("C:\\Config\\nls\\en.nls", "[a]\nb=Language text\n"));
    NlsFile::LoadFile("C:\\Config\\nls\\en.nls", "en");
    ResolvingExtension extension;
    // The extension has to be in place before Add, because the cell texts are resolved while the
    // constructor fills the list.
    UseScript("", {"List1"}, &extension);
    TestBoxData data;
    // Both items carry the same kinds of reference, so that only their origin can make the
    // difference in what is shown.
    data.AddTemplateItem("%a.b%|#List1");
    data.AddItem("$x$ %a.b% #List1|#List1|%a.b%");
    data.AddColumn({"One", 150});
    data.AddColumn({"Two", 150});
    ListBox* list = Add(&data);
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"Language text/value of #List1",
                                                     "$x$ %a.b% #List1/#List1"}));
    // What the scripts read is the item as it stands.
    CStdStr text;
    EXPECT_TRUE(list->GetItemText(0, 0, text));
    EXPECT_EQ(text, "%a.b%");
}

// One fill: whether the data skip the highlight, the number of items, the row selected afterwards
// (-1 for none), and the text the registry then holds for the list.
struct HighlightCase {
    bool skip;
    int rows;
    long selected;
    const char* stored;
};

// Skipping counts from two rows on: with one row the selection is made all the same. Without rows
// there is nothing to select and no value to store.
const HighlightCase kHighlights[] = {
    {false, 3, 0, "r0"},
    {true, 3, -1, ""},
    {true, 1, 0, "r0"},
    {false, 0, -1, ""},
};

TEST_F(ListBoxTest, AFillSelectsTheFirstRowUnlessItSkipsTheHighlightOfSeveral) {
    for (const HighlightCase& c : kHighlights) {
        SCOPED_TRACE(testing::Message() << "skip " << c.skip << ", rows " << c.rows);
        TestBoxData data;
        data.SetSkipHighlight(c.skip);
        for (int i = 0; i < c.rows; ++i) {
            // The second field has no column; the stored value "r0" shows that the first field is
            // stored and not the whole item.
            data.AddItem(CStdStr("r") + std::to_string(i) + "|x");
        }
        ListBox* list = Add(&data);
        EXPECT_EQ(Selected(*list), c.selected);
        EXPECT_EQ(WindowRegistry::GetText(list->GetId()), c.stored);
        // The list keeps a plain pointer to this round's data, so it is destroyed before they go
        // out of scope.
        list->Destroy();
    }
}

// ---- Row images ----

class ListBoxImageTest : public ListBoxTest {
  protected:
    // The rows start as off, disabled on and off, with row 0 selected by the fill.
    void SetUp() override {
        ListBoxTest::SetUp();
        data_.SetSource({"Enabled|a", "Disabled|b", "Third|c"});
        WithColumns(data_);
        AddRowImages(data_);
        list_ = Add(&data_);
        list_->SetRowState(1, true, false);
        ShowFrame();
        // Replaces the "Enabled" that the fill stored, so that a later write to the registry would
        // be noticed.
        WindowRegistry::SetText(list_->GetId(), "kept");
    }

    // The centre of the row's image on the screen, found with the hit test (the toolkit gives
    // no rectangle of the image of a report list).
    wxPoint ImageCentre(long row) const {
        wxWindow* rows = &RowsOf(*list_);
        wxRect bounds;
        EXPECT_TRUE(list_->GetItemRect(row, bounds, wxLIST_RECT_BOUNDS));
        // GetItemRect counts from the list's corner while HitTest reads positions in the rows'
        // window, so the offset of that window, which lies below the header, is taken off.
        const int y = bounds.y + bounds.height / 2 - rows->GetPosition().y;
        int first = -1;
        int last = -1;
        // Tries the x positions 0 to 39 and keeps the first and last that hit the image. If 4 to
        // 15 hit it, the centre is (4 + 15) / 2 = 9.
        for (int x = 0; x < 40; ++x) {
            int flags = 0;
            if (list_->HitTest(wxPoint(x, y), flags) == row &&
                (flags & wxLIST_HITTEST_ONITEMICON) != 0) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        EXPECT_GE(first, 0) << "no image in row " << row;
        // The input simulator moves the mouse in screen coordinates.
        return rows->ClientToScreen(wxPoint((first + last) / 2, y));
    }

    // Needs CountClicks to have been called, else the counter stays 0 and the wait fails. The
    // input arrives through the event loop, so the loop runs until the click is counted; the reset
    // readies the next call.
    void ClickAt(const wxPoint& point) {
        wxUIActionSimulator input;
        input.MouseMove(point);
        input.MouseClick();
        ASSERT_TRUE(guitest::RunUntil([this] { return clicks_ > 0; }, "the click"));
        clicks_ = 0;
    }

    // Counts the clicks that reach the rows, before the list handles them.
    void CountClicks() {
        // The release is counted because the list switches the image on the press that comes
        // before it: once counted, the press has been handled. Skip passes the event on to the
        // toolkit.
        RowsOf(*list_).Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
            ++clicks_;
            e.Skip();
        });
    }

    TestBoxData data_;
    ListBox* list_ = nullptr;
    int clicks_ = 0;
};

TEST_F(ListBoxImageTest, AClickOnTheImageOfAnEnabledRowSwitchesItSilently) {
    CountClicks();
    EXPECT_EQ(Selected(*list_), 0);
    ClickAt(ImageCentre(2));
    EXPECT_EQ(Images(*list_),
              (std::vector<int>{ListBox::kOff, ListBox::kDisabledOn, ListBox::kOn}));
    EXPECT_TRUE(list_->IsRowOn(2));
    // The click toggles only: the selection stays, no event, the registry unchanged.
    EXPECT_EQ(Selected(*list_), 0);
    // One pixel lower is still on the image. Should the toolkit report a double click, the result
    // is the same, as the list binds onMouse to that event as well.
    ClickAt(ImageCentre(2) + wxPoint(0, 1));
    EXPECT_EQ(list_->GetRowImage(2), ListBox::kOff);
    // A disabled row does not change.
    ClickAt(ImageCentre(1));
    // The image is 3, which is not below kDisabledOff, so toggle leaves the row alone.
    EXPECT_EQ(list_->GetRowImage(1), ListBox::kDisabledOn);
    EXPECT_TRUE(page_->GetSeen().empty());
    EXPECT_EQ(WindowRegistry::GetText(list_->GetId()), "kept");
}

TEST_F(ListBoxImageTest, AClickOnTheTextSelectsAndBelowTheRowsNothing) {
    CountClicks();
    wxRect rect;
    ASSERT_TRUE(list_->GetItemRect(2, rect, wxLIST_RECT_LABEL));
    // This rectangle and the conversion both use the list's own coordinates, so no offset is taken
    // off. The point does not hit the image, so onMouse skips the event and the toolkit selects
    // the row.
    ClickAt(list_->ClientToScreen(rect.GetPosition() + wxPoint(30, rect.height / 2)));
    EXPECT_EQ(Selected(*list_), 2);
    EXPECT_EQ(list_->GetRowImage(2), ListBox::kOff);
    // Row 2 is the last one. The hit test finds no row 30 pixels below it, and onMouse ends
    // without Skip, so the toolkit does not get to drop the selection.
    ClickAt(list_->ClientToScreen(wxPoint(150, rect.GetBottom() + 30)));
    EXPECT_EQ(Selected(*list_), 2);
}

TEST_F(ListBoxImageTest, SpaceSwitchesTheSelectedEnabledRow) {
    int keys = 0;
    // The key's release comes after the character event on which the list switches the row. A
    // counter, unlike a flag, also serves the repeated presses below.
    RowsOf(*list_).Bind(wxEVT_KEY_UP, [&keys](wxKeyEvent& e) {
        ++keys;
        e.Skip();
    });
    const auto space = [&keys] {
        const int before = keys;
        guitest::PressKey(WXK_SPACE);
        ASSERT_TRUE(guitest::RunUntil([&] { return keys > before; }, "the space bar"));
    };
    // Simulated keys go to the window that has the focus, so the test waits for it before the
    // first press.
    list_->SetFocus();
    ASSERT_TRUE(guitest::RunUntil([this] { return list_->HasFocus(); }, "the focus"));

    space();
    EXPECT_EQ(Images(*list_),
              (std::vector<int>{ListBox::kOn, ListBox::kDisabledOn, ListBox::kOff}));
    space();
    EXPECT_EQ(list_->GetRowImage(0), ListBox::kOff);
    // The list allows one selected row, so this moves the selection from row 0 to row 1, which is
    // disabled and keeps its image.
    list_->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    space();
    EXPECT_EQ(list_->GetRowImage(1), ListBox::kDisabledOn);
    EXPECT_TRUE(page_->GetSeen().empty());
}

TEST_F(ListBoxTest, RowStatesAndARowTheListDoesNotHave) {
    TestBoxData data;
    data.AddItem("a");
    ListBox* list = Add(&data);
    EXPECT_EQ(list->GetRowImage(5), -1);
    // The missing row's image is -1: below kDisabledOff, hence enabled, and not kOn, hence not on.
    EXPECT_TRUE(list->IsRowEnabled(5));
    EXPECT_FALSE(list->IsRowOn(5));
    list->SetRowState(0, true, false);
    EXPECT_EQ(list->GetRowImage(0), ListBox::kDisabledOn);
    // SetRowOn reads whether the row is enabled and keeps that: the image goes from 3 to 2, not to
    // kOff.
    list->SetRowOn(0, false);
    EXPECT_EQ(list->GetRowImage(0), ListBox::kDisabledOff);
    EXPECT_FALSE(list->IsRowEnabled(0));
}

// ---- Filling in the background ----

class ListBoxFillTest : public ListBoxTest {
  protected:
    void SetUp() override {
        ListBoxTest::SetUp();
        data_.SetSource({"Laser|LPT1:", "Inkjet|USB001"});
        data_.AddColumn({"Name", 120});
        data_.AddColumn({"Port", 80});
        // Closed before a list is made, because the constructor starts the thread. The fill then
        // stops at the gate until the test opens it.
        data_.CloseGate();
    }

    // Exactly one run: a second DataFinished would make this false again.
    bool Finished() const { return Number("finished") == 1; }

    TestBoxData data_{TestBoxData::kThreaded, "Searching the network..."};
};

TEST_F(ListBoxFillTest, TheWaitTextShowsUntilTheDataArriveThenDataFinishedRuns) {
    ListBox* list = Add(&data_);
    // From here on the thread stands inside the fill, so the waiting state holds still while it is
    // checked.
    data_.WaitUntilAtGate();
    EXPECT_TRUE(list->IsFilling());
    const std::vector<std::string> waiting{"Searching the network... " +
                                           std::to_string(list->GetClientSize().x)};
    EXPECT_EQ(Columns(*list), waiting);
    EXPECT_TRUE(ShowsWaitCursor(*list));
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->GetColumnCount(), 0);
    // A refill while the thread runs does nothing.
    list->FillItems(true);
    list->FillItems(false);
    EXPECT_EQ(Columns(*list), waiting);

    data_.OpenGate();
    // The loop has to run here: the thread's event makes the list show the rows, and the list then
    // queues an event of its own, on which the page runs the script.
    ASSERT_TRUE(guitest::RunUntil([this] { return Finished(); }, "DataFinished"));
    EXPECT_FALSE(list->IsFilling());
    EXPECT_FALSE(ShowsWaitCursor(*list));
    EXPECT_EQ(Columns(*list), (std::vector<std::string>{"Name 120", "Port 80"}));
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"Laser/LPT1:", "Inkjet/USB001"}));
    // The thread's event has id 0 and ends in the list, so the page sees just the one that carries
    // the list's id.
    EXPECT_EQ(page_->GetSeen(),
              (std::vector<guitest::ScriptedPage::Seen>{{kEvtDataFinished, list->GetId()}}));
    EXPECT_EQ(data_.GetFillCount(), 1);
    EXPECT_TRUE(Messages().empty());
}

// A list without a header row shows the wait text as its only row; that row is no row of the
// list's: the scripts see none, and a click does not select it.
TEST_F(ListBoxFillTest, WithoutAHeaderTheWaitTextIsTheOnlyRowUntilTheDataArrive) {
    ListBox* list = Add(&data_, false, ListBox::kDefaultStyle | wxLC_NO_HEADER);
    int selections = 0;
    page_->Bind(wxEVT_LIST_ITEM_SELECTED, [&selections](wxListEvent&) { ++selections; });
    data_.WaitUntilAtGate();
    EXPECT_EQ(Rows(*list), std::vector<std::string>{"Searching the network..."});
    EXPECT_EQ(list->GetItemCount(), 0);
    ShowFrame();
    EXPECT_TRUE(guitest::MatchesScreen(*frame_, "listbox-waiting-noheader"));

    bool clicked = false;
    RowsOf(*list).Bind(wxEVT_LEFT_UP, [&clicked](wxMouseEvent& e) {
        clicked = true;
        e.Skip();
    });
    // NOTE: no ASSERT before the gate opens: the list, destroyed at the end, waits for its fill.
    wxRect rect;
    EXPECT_TRUE(list->GetItemRect(0, rect, wxLIST_RECT_LABEL));
    wxUIActionSimulator input;
    input.MouseMove(list->ClientToScreen(rect.GetPosition() + wxPoint(30, rect.height / 2)));
    input.MouseClick();
    guitest::RunUntil([&clicked] { return clicked; }, "the click");
    // The toolkit selects the clicked wait row, and onSelected clears that again. It does not skip
    // the event, so the page's handler is not called.
    EXPECT_EQ(Selected(*list), -1);
    EXPECT_EQ(selections, 0);
    EXPECT_EQ(WindowRegistry::GetText(list->GetId()), "");

    data_.OpenGate();
    ASSERT_TRUE(guitest::RunUntil([this] { return Finished(); }, "DataFinished"));
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"Laser/LPT1:", "Inkjet/USB001"}));
    // The wait row was deleted before the fill, so both rows are newly inserted with kOff and none
    // takes over the wait row's missing image.
    EXPECT_EQ(Images(*list), (std::vector<int>{ListBox::kOff, ListBox::kOff}));
    EXPECT_EQ(Selected(*list), 0);
    EXPECT_EQ(WindowRegistry::GetText(list->GetId()), "Laser");
}

TEST_F(ListBoxFillTest, FinishFillGivesTheRowsAtOnceAndDataFinishedRunsOnce) {
    ListBox* list = Add(&data_);
    data_.WaitUntilAtGate();
    // The gate opens before FinishFill, which blocks this thread until the fill ends; with the
    // gate closed nobody could open it any more.
    data_.OpenGate();
    EXPECT_TRUE(list->FinishFill());
    EXPECT_FALSE(list->IsFilling());
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"Laser/LPT1:", "Inkjet/USB001"}));
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_FALSE(ShowsWaitCursor(*list));
    EXPECT_FALSE(list->FinishFill());

    // The thread's own event arrives afterwards and is dropped: the rows are not filled again
    // (they would show what the data holds now), also not when a new fill runs meanwhile.
    data_.SetSource({"changed"});
    // Closed again so that the second fill is still running when the events of the first are
    // delivered.
    data_.CloseGate();
    list->FillItems(false);
    data_.WaitUntilAtGate();
    // This run comes from the event that FinishFill queued, as the second fill is held at the
    // gate.
    ASSERT_TRUE(guitest::RunUntil([this] { return Finished(); }, "DataFinished"));
    wxTheApp->ProcessPendingEvents();
    // Had the late event of the first fill been taken for the second one's, the fill would have
    // ended here and the rows would show.
    EXPECT_TRUE(list->IsFilling());
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(page_->GetSeen().size(), 1u);

    data_.OpenGate();
    // The count of 2 is one run for FinishFill and one for the second fill, with nothing from the
    // dropped event.
    ASSERT_TRUE(guitest::RunUntil([this] { return Number("finished") == 2; }, "DataFinished"));
    EXPECT_EQ(Rows(*list), std::vector<std::string>{"changed/"});
    EXPECT_EQ(page_->GetSeen().size(), 2u);
}

TEST_F(ListBoxFillTest, OtherDataEndTheFillOfTheDataTheyReplace) {
    ListBox* list = Add(&data_);
    data_.WaitUntilAtGate();
    // SetData waits for the running fill, so the gate has to be open before the call.
    data_.OpenGate();
    TestBoxData other;
    other.SetSource({"p|q"});
    other.AddColumn({"One", 50});
    list->SetData(&other);
    EXPECT_FALSE(list->IsFilling());
    // These data ask for no thread, so SetData has filled them by the time it returns.
    EXPECT_EQ(other.GetFillCount(), 1);
    EXPECT_EQ(Rows(*list), std::vector<std::string>{"p"});
    // The replaced fill's event shows nothing and runs nothing.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(Rows(*list), std::vector<std::string>{"p"});
    // Neither the fill that was cut off nor one done at once queues DataFinished to the page.
    EXPECT_TRUE(page_->GetSeen().empty());
    // The list points to the local data by now, so it goes before they do.
    list->Destroy();
}

TEST_F(ListBoxFillTest, AListDestroyedWhileItsThreadRunsWaitsForIt) {
    ListBox* list = Add(&data_);
    data_.WaitUntilAtGate();
    data_.OpenGate();
    // A child window is deleted within this call, and its destructor waits for the thread; that is
    // why the fill count can be checked right after.
    list->Destroy();
    EXPECT_EQ(data_.GetFillCount(), 1);
    // The thread's event went with the list.
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(page_->GetSeen().empty());
    EXPECT_EQ(Number("finished"), 0);
}

// ---- What the lists look like ----

class ListBoxScreenTest : public ListBoxTest, public testing::WithParamInterface<const char*> {};

TEST_P(ListBoxScreenTest, RowImagesAndTwoColumns) {
    // The parameter decides the mirroring and the name of the expected picture; the headings and
    // cells are the same for both languages.
    const bool hebrew = std::string(GetParam()) == "he";
    TestBoxData data;
    data.AddItem("Laser printer|LPT1:");
    data.AddItem("Inkjet printer|USB001");
    data.AddItem("Scanner|USB002");
    data.AddColumn({"Model", 180});
    data.AddColumn({"Port", 100});
    AddRowImages(data);
    ListBox* list = Add(&data, hebrew);
    // The rows then show on, off and disabled off, one below the other.
    list->SetRowState(0, true, true);
    list->SetRowState(2, false, false);
    ShowFrame();
    EXPECT_TRUE(guitest::MatchesScreen(*frame_, std::string("listbox-") + GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Languages, ListBoxScreenTest, testing::Values("en", "he"));

}  // namespace
