/*
 * Tests the picture list with eight language names that are drawn, saved as bitmaps and loaded
 * through LangBitmapList. The panel around the box counts the posted changes and activations, and
 * since these are queued, the tests call Drain before they look at the counts. Mouse and keyboard
 * tests mostly send simulated input to a shown frame and wait for its effect; where the pointer
 * could not reach a spot or no frame is shown, the event goes straight to the box's handler.
 */
#include "framework/controls/BitmapListBox.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/base/testsupport/GuiTest.h"
#include "framework/controldata/ImageListData.h"
#include "framework/controldata/LangBitmapList.h"

namespace {

// The languages of the list, one picture each, 20 pixels high.
const std::vector<CStdStr> kLanguages = {"ar", "cs", "de", "en", "fr", "he", "ja", "nl"};
// In the order of kLanguages, as SetUp uses one index for both.
const char* const kLanguageNames[] = {"Arabic", "Czech",  "German",   "English",
                                      "French", "Hebrew", "Japanese", "Dutch"};
constexpr int kRowHeight = 20;
constexpr int kListWidth = 70;

class BitmapListBoxTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Languages", wxDefaultPosition, wxSize(240, 160));
        panel_ = new wxPanel(frame_);
        // Bound on the panel because the box posts to its parent. The recorded id tells which box
        // sent the change.
        panel_->Bind(kEvtImageListChange,
                     [this](wxCommandEvent& event) { changes_.push_back(event.GetId()); });
        panel_->Bind(kEvtBitmapListActivate, [this](wxCommandEvent&) { ++activations_; });
        ASSERT_TRUE(MakeDirs("C:\\Images\\Lang"));
        // Each language's name, black on white, so that its glyph is the name.
        for (size_t i = 0; i < kLanguages.size(); ++i) {
            // Just the third picture has the full width of 70, the others have 60, so a box of the
            // right width must have looked for the widest.
            wxBitmap picture(i == 2 ? kListWidth : kListWidth - 10, kRowHeight);
            {
                // The DC has a block of its own: it must let go of the bitmap before the pixels
                // are read below.
                wxMemoryDC dc(picture);
                dc.SetBackground(*wxWHITE_BRUSH);
                dc.Clear();
                dc.SetTextForeground(*wxBLACK);
                dc.DrawText(kLanguageNames[i], 4, 2);
            }
            // The toolkit smooths the letters' edges: every pixel they touch becomes black.
            const wxImage glyph = picture.ConvertToImage().ConvertToMono(255, 255, 255);
            const std::string file = "C:\\Images\\Lang\\" + kLanguages[i] + ".bmp";
            ASSERT_TRUE(glyph.SaveFile(HostPath(file).string(), wxBITMAP_TYPE_BMP));
        }
        auto list = std::make_unique<LangBitmapList>();
        ASSERT_TRUE(list->LoadBitmaps("C:\\Images\\Lang", kLanguages));
        data_.SetBitmapList(std::move(list));
        // Five of the eight rows, so that the list has something to scroll.
        data_.SetListSize(5);
    }

    BitmapListBox* Add(int x, ControlData* data = nullptr) {
        // The id follows from the position: the box at x 10 has id 310, which the tests expect in
        // changes_. The panel owns the box.
        return new BitmapListBox(panel_, 300 + x, data != nullptr ? data : &data_, wxPoint(x, 10));
    }

    void ShowFrame() {
        frame_->Show();
        ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
    }

    // Handles the queued events.
    static void Drain() {
        // An empty queue also makes a check that nothing was sent meaningful, as no event can
        // still be on its way.
        guitest::RunUntil([] { return !wxTheApp->HasPendingEvents(); }, "the queued events");
    }

    // The screen point of the row's middle, a little right of the box's left edge.
    static wxPoint RowOnScreen(const BitmapListBox& box, int row) {
        // Leaves out the scroll position, so it holds while the view starts at row 0. Row 3 has
        // its middle at 3 * 20 + 10 = 70.
        return box.GetScreenPosition() + box.GetClientAreaOrigin() +
               wxPoint(10, row * kRowHeight + kRowHeight / 2);
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    ImageListData data_;
    std::vector<int> changes_;
    int activations_ = 0;
};

TEST_F(BitmapListBoxTest, TheBoxShowsItsRowsAndChoosingARowBringsItIntoView) {
    BitmapListBox* box = Add(10);
    // 70 x 103: the widest picture, and five rows of 20 plus 3.
    EXPECT_EQ(box->GetSize(), wxSize(kListWidth, 5 * kRowHeight + 3));
    EXPECT_EQ(box->GetName(), "bitmapListBox");
    EXPECT_EQ(box->GetClassInfo()->GetClassName(), wxString("BitmapListBox"));
    EXPECT_EQ(box->GetSelection(), -1);
    EXPECT_EQ(box->GetValue(), "");
    ShowFrame();
    // Taken from the client area, as the border uses up part of the box's height.
    const int shown = box->GetClientSize().y / kRowHeight;

    // Row 6 comes in at the bottom.
    box->Select(box->FindItem("JA"));
    // Found by "JA" although the picture is named "ja": the search ignores case.
    EXPECT_EQ(box->GetSelection(), 6);
    EXPECT_EQ(box->GetValue(), "ja");
    EXPECT_EQ(box->GetViewStart().y, 6 - shown);
    // A row in view keeps the view; one above it comes in at the top.
    box->Select(6 - shown);
    EXPECT_EQ(box->GetViewStart().y, 6 - shown);
    box->Select(0);
    EXPECT_EQ(box->GetViewStart().y, 0);
    // The first row after the whole ones; bringIntoView scrolls for rows beyond it, so the view
    // stays at 0.
    box->Select(shown);
    EXPECT_EQ(box->GetViewStart().y, 0);

    // Choosing the chosen row again queues nothing.
    box->Select(shown);
    Drain();
    // One change each for row 6, row 6 - shown, row 0 and row shown; the repeated choice adds
    // none.
    EXPECT_EQ(changes_, std::vector<int>(4, 310));
    EXPECT_EQ(box->FindItem("xx"), -1);
}

TEST_F(BitmapListBoxTest, DraggingOverTheRowsChoosesEachOnce) {
    BitmapListBox* box = Add(10);
    ShowFrame();
    wxUIActionSimulator input;
    input.MouseMove(RowOnScreen(*box, 1));
    input.MouseDown();
    // Simulated input arrives through the event loop, so each step waits for its row before the
    // pointer moves on; otherwise moves could be merged and a row skipped.
    ASSERT_TRUE(guitest::RunUntil([&] { return box->GetSelection() == 1; }, "row 1"));
    // Still inside row 1, so it must not add a change to the three counted at the end.
    input.MouseMove(RowOnScreen(*box, 1) + wxPoint(5, 2));
    input.MouseMove(RowOnScreen(*box, 2));
    ASSERT_TRUE(guitest::RunUntil([&] { return box->GetSelection() == 2; }, "row 2"));
    input.MouseMove(RowOnScreen(*box, 3));
    ASSERT_TRUE(guitest::RunUntil([&] { return box->GetSelection() == 3; }, "row 3"));
    input.MouseUp();
    // Moving without the button chooses nothing.
    input.MouseMove(RowOnScreen(*box, 0));
    Drain();
    EXPECT_EQ(box->GetSelection(), 3);
    EXPECT_EQ(changes_.size(), 3u);
}

TEST_F(BitmapListBoxTest, UpAndDownMoveTheChoiceWithinTheListAndEnterActivates) {
    BitmapListBox* box = Add(10);
    ShowFrame();
    box->SetFocus();
    ASSERT_TRUE(guitest::RunUntil([&] { return box->HasFocus(); }, "the focus"));
    // Up with no row chosen does nothing, Down chooses the first row.
    guitest::PressKeyAndWait(WXK_UP);
    EXPECT_EQ(box->GetSelection(), -1);
    guitest::PressKeyAndWait(WXK_DOWN);
    EXPECT_EQ(box->GetSelection(), 0);
    guitest::PressKeyAndWait(WXK_UP);
    EXPECT_EQ(box->GetSelection(), 0);
    // Seven presses lead from row 0 to row 7, the last one.
    for (int row = 1; row < 8; ++row) {
        guitest::PressKeyAndWait(WXK_DOWN);
    }
    EXPECT_EQ(box->GetSelection(), 7);
    guitest::PressKeyAndWait(WXK_DOWN);
    EXPECT_EQ(box->GetSelection(), 7);
    guitest::PressKeyAndWait(WXK_RETURN);
    Drain();
    // One change for row 0 and seven for rows 1 to 7. The presses at either end of the list
    // changed nothing and so sent nothing.
    EXPECT_EQ(changes_.size(), 8u);
    EXPECT_EQ(activations_, 1);
}

struct HitCase {
    wxPoint point;  // unscrolled
    int row;
};

// Points on both sides of each edge. The lowest pixel of the last row is 8 * 20 - 1 = 159, and 159
// / 20 gives row 7; 160 would give row 8, which the list does not have.
const HitCase kHits[] = {
    {{0, 0}, 0},
    {{kListWidth, 19}, 0},
    {{5, 20}, 1},
    {{5, 8 * kRowHeight - 1}, 7},
    // Right of the widest picture, left of the list, above and below the rows: none.
    {{kListWidth + 1, 5}, -1},
    {{-1, 5}, -1},
    {{5, -1}, -1},
    {{5, 8 * kRowHeight}, -1},
};

TEST_F(BitmapListBoxTest, AClickRightOfTheWidestPictureChoosesNothing) {
    BitmapListBox* box = Add(10);
    for (const HitCase& hit : kHits) {
        EXPECT_EQ(box->HitTest(hit.point), hit.row) << hit.point.x << "," << hit.point.y;
    }
    // Handed to the box directly, because x 75 lies outside a box that is 70 wide and a simulated
    // pointer would miss it.
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetPosition(wxPoint(kListWidth + 5, 5));
    click.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(box->GetSelection(), -1);
    Drain();
    EXPECT_TRUE(changes_.empty());
}

TEST_F(BitmapListBoxTest, WithoutPicturesTheBoxIsAnEmptyList) {
    // Two ways to have no pictures: data of another kind, which makes the box use the shared
    // defaults, and image data that was given no list.
    ControlData other;
    ImageListData empty;
    for (ControlData* data :
         {static_cast<ControlData*>(&other), static_cast<ControlData*>(&empty)}) {
        BitmapListBox* box = Add(10, data);
        EXPECT_EQ(box->HitTest(wxPoint(0, 0)), -1);
        EXPECT_EQ(box->FindItem("de"), -1);
        // Down is the key that chooses row 0 from no choice, so it is the one that could choose a
        // row that is not there.
        wxKeyEvent down(wxEVT_CHAR);
        down.m_keyCode = WXK_DOWN;
        box->GetEventHandler()->ProcessEvent(down);
        EXPECT_EQ(box->GetSelection(), -1);
        EXPECT_EQ(box->GetValue(), "");
        // The next round makes a box with the same id at the same place.
        box->Destroy();
    }
    Drain();
    EXPECT_TRUE(changes_.empty());
}

TEST_F(BitmapListBoxTest, AChosenRowWithAndWithoutTheFocusLooksAsOnWindows) {
    BitmapListBox* focused = Add(10);
    BitmapListBox* unfocused = Add(100);
    // Both rows are chosen before the frame appears, and neither needs scrolling.
    focused->Select(1);
    unfocused->Select(2);
    // Holds both boxes side by side: they cover 10 to 80 and 100 to 170 across and end at 113
    // down.
    frame_->SetClientSize(190, 125);
    ShowFrame();
    focused->SetFocus();
    // The chosen row is drawn according to the focus, so the picture may be compared once the
    // focus has arrived.
    ASSERT_TRUE(guitest::RunUntil([&] { return focused->HasFocus(); }, "the focus"));
    EXPECT_TRUE(guitest::MatchesScreen(*frame_, "bitmaplistbox"));
}

}  // namespace
