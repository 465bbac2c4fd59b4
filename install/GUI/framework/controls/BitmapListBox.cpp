/*
 * Shows a column of pictures as a scrolling list with one chosen row. Mouse and keys are turned
 * into a row number and end in Select, the one place that changes selection_; it scrolls, repaints
 * and posts the change to the parent. Row positions are kept in unscrolled pixels, a multiple of
 * the row height, and converted where they meet the window. A missing picture list counts as no
 * rows of height 0, which the methods check before they divide by it.
 */
#include "framework/controls/BitmapListBox.h"

#include <algorithm>

#include "framework/controldata/ImageListData.h"
#include "framework/controldata/LangBitmapList.h"
#include "framework/controls/FocusHandler.h"

// Gives the class its run-time name and kind-of tests but no creation by name, as there is no
// default constructor.
wxIMPLEMENT_ABSTRACT_CLASS(BitmapListBox, wxScrolledWindow);

namespace {

// The data of a box whose template gave data of another kind.
const ImageListData& DefaultImageListData() {
    // Static because a box keeps the list pointer it gets from here for its whole life.
    static const ImageListData data;
    return data;
}

// What the box adds to the height of its rows.
constexpr int kExtraHeight = 3;

const wxColour kGround(255, 255, 255);

const LangBitmapList* ListOf(const ControlData* data) {
    const auto* images = dynamic_cast<const ImageListData*>(data);
    return (images != nullptr ? *images : DefaultImageListData()).GetBitmapList();
}

int ListSizeOf(const ControlData* data) {
    const auto* images = dynamic_cast<const ImageListData*>(data);
    return (images != nullptr ? *images : DefaultImageListData()).GetListSize();
}

// The size of the box: the widest picture, and the rows shown of the tallest.
wxSize BoxSize(const LangBitmapList* list, int rows) {
    if (list == nullptr) {
        return wxSize(0, kExtraHeight);
    }
    // Five rows of pictures 70 wide and 20 high give 70 x 103. A negative maximum counts as 0.
    return wxSize(std::max(list->GetMaxWidth(), 0),
                  rows * std::max(list->GetMaxHeight(), 0) + kExtraHeight);
}

}  // namespace

// The size is worked out by free functions on the data, because the base class is built before
// list_ has its value.
BitmapListBox::BitmapListBox(wxWindow* parent, wxWindowID id, ControlData* data,
                             const wxPoint& position, long style, const wxString& name)
    : wxScrolledWindow(parent, id, position, BoxSize(ListOf(data), ListSizeOf(data)), style, name),
      list_(ListOf(data)) {
    // The row height is the scroll step, so one step is one row and GetViewStart gives a row
    // number. Without a height there is nothing to scroll by.
    if (rowHeight() > 0) {
        SetScrollbars(0, rowHeight(), 0, GetCount(), 0, 0);
    }
    SetBackgroundColour(kGround);

    Bind(wxEVT_LEFT_DOWN, &BitmapListBox::onMouse, this);
    Bind(wxEVT_MOTION, &BitmapListBox::onMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &BitmapListBox::onDoubleClick, this);
    Bind(wxEVT_CHAR, &BitmapListBox::onChar, this);
    Bind(wxEVT_SET_FOCUS, &BitmapListBox::onFocus, this);
    Bind(wxEVT_KILL_FOCUS, &BitmapListBox::onFocus, this);
}

BitmapListBox::~BitmapListBox() {
    RemoveFocusHandlers(*this);
}

int BitmapListBox::GetCount() const {
    return list_ != nullptr ? list_->GetCount() : 0;
}

int BitmapListBox::rowWidth() const {
    return list_ != nullptr ? std::max(list_->GetMaxWidth(), 0) : 0;
}

int BitmapListBox::rowHeight() const {
    return list_ != nullptr ? std::max(list_->GetMaxHeight(), 0) : 0;
}

void BitmapListBox::Select(int index) {
    if (index == selection_) {
        return;
    }
    const int before = selection_;
    selection_ = index;
    // Scrolls before the repaints, since refreshRow places its rectangle by the current scroll
    // position. The old row may be -1 here, which refreshRow ignores.
    bringIntoView(index);
    refreshRow(before);
    refreshRow(index);
    PostToParent(*this, kEvtImageListChange);
}

int BitmapListBox::FindItem(const CStdStr& name) const {
    return list_ != nullptr ? list_->FindName(name) : -1;
}

CStdStr BitmapListBox::GetValue() const {
    return list_ != nullptr ? list_->GetName(selection_) : CStdStr();
}

int BitmapListBox::HitTest(const wxPoint& point) const {
    // The right edge counts as inside: with width 70, x 70 hits and 71 does not. Negative y is
    // caught here because the division rounds towards zero: -1 / 20 would be row 0.
    if (point.x < 0 || point.x > rowWidth() || point.y < 0 || rowHeight() == 0) {
        return -1;
    }
    const int row = point.y / rowHeight();
    return row < GetCount() ? row : -1;
}

void BitmapListBox::OnDraw(wxDC& dc) {
    const bool focused = HasFocus();
    for (int row = 0; row < GetCount(); ++row) {
        list_->DrawItem(row, dc, 0, row * rowHeight(), row == selection_, focused);
    }
}

void BitmapListBox::bringIntoView(int index) {
    if (index < 0 || rowHeight() == 0) {
        return;
    }
    const int top = GetViewStart().y;
    // Counts whole rows. With 4 of them and the view at row 0, choosing row 6 moves the view to
    // row 2, while row 4 leaves it in place. The -1 given to Scroll keeps the horizontal position.
    const int shown = GetClientSize().y / rowHeight();
    if (index < top) {
        Scroll(-1, index);
    } else if (index > top + shown) {
        Scroll(-1, index - shown);
    }
}

void BitmapListBox::refreshRow(int index) {
    if (index < 0 || index >= GetCount()) {
        return;
    }
    const wxPoint corner = CalcScrolledPosition(wxPoint(0, index * rowHeight()));
    RefreshRect(wxRect(corner, wxSize(rowWidth(), rowHeight())), false);
}

void BitmapListBox::onMouse(wxMouseEvent& event) {
    // Lets the toolkit go on with its own handling of the button, such as giving the box the
    // focus.
    event.Skip();
    if (event.GetEventType() == wxEVT_MOTION && !event.LeftIsDown()) {
        return;
    }
    const int row = HitTest(CalcUnscrolledPosition(event.GetPosition()));
    // A point beside the rows keeps the present choice. Dragging within a row calls Select again
    // and again, which returns early for the chosen row.
    if (row >= 0) {
        Select(row);
    }
}

void BitmapListBox::onDoubleClick(wxMouseEvent& /*event*/) {
    // Posted whether or not a row is chosen, so a handler may find GetSelection at -1.
    PostToParent(*this, kEvtBitmapListActivate);
}

void BitmapListBox::onChar(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            PostToParent(*this, kEvtBitmapListActivate);
            break;
        case WXK_UP:
            if (selection_ > 0) {
                Select(selection_ - 1);
            }
            break;
        case WXK_DOWN:
            // With no choice yet, -1 + 1 is row 0, so Down takes the first row; in an empty list 0
            // < 0 fails and nothing is chosen.
            if (selection_ + 1 < GetCount()) {
                Select(selection_ + 1);
            }
            break;
        default:
            // Other keys stay with the toolkit, for example for scrolling or moving the focus.
            event.Skip();
            break;
    }
}

void BitmapListBox::onFocus(wxFocusEvent& event) {
    // The chosen row changes its colours.
    Refresh(false);
    // The toolkit needs to see focus events too, for its own focus handling.
    event.Skip();
}
