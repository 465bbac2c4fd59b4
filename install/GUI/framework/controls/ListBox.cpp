#include "framework/controls/ListBox.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <array>
#include <vector>

#include "core/DebugLog.h"
#include "framework/base/CustomEvents.h"
#include "framework/base/WindowScripts.h"
#include "framework/base/WxBridge.h"
#include "framework/controldata/BoxData.h"
#include "framework/controls/WindowRegistry.h"
#include "platform/AsciiText.h"

namespace {

// The names of the row images, in RowImage order.
constexpr std::array<const char*, ListBox::kRowImageCount> kImageNames = {"Off", "On", "DisableOff",
                                                                          "DisableOn"};

// The mask colour of the row images.
const wxColour kMaskColour(255, 255, 255);

// What a cell shows of an item's field: an item the template wrote has its references and
// language keys resolved; any other is shown as it is.
CStdStr CellText(const std::vector<CStdStr>& fields, size_t column, bool fromTemplate) {
    if (column >= fields.size()) {
        return CStdStr();
    }
    CStdStr resolved;
    if (fromTemplate && WindowScripts::Get().ResolveScriptString(fields[column], resolved)) {
        return resolved;
    }
    return fields[column];
}

// The cell of the row that shows the first field of its item (see FirstFieldText).
wxString FirstFieldCell(const wxListCtrl& list, long row) {
    const auto* ours = dynamic_cast<const ListBox*>(&list);
    const int column =
        ours != nullptr && ours->IsMirrored() ? list.wxListCtrl::GetColumnCount() - 1 : 0;
    return list.GetItemText(row, std::max(column, 0));
}

}  // namespace

ListBox::ListBox(wxWindow* parent, wxWindowID id, ControlData* data, const wxPoint& position,
                 const wxSize& size, long style, const wxValidator& validator)
    : wxListCtrl(parent, id, position, size, style, validator, "wxListCtrl") {
    // The rows live in the list's main window, which hands its mouse and key events on to the
    // list with positions of its own: the images are handled there first. NOTE: the toolkit's
    // list makes that window first, before its header.
    wxWindow* rows = GetChildren().GetFirst()->GetData();
    rows->Bind(wxEVT_LEFT_DOWN, &ListBox::onMouse, this);
    rows->Bind(wxEVT_LEFT_DCLICK, &ListBox::onMouse, this);
    rows->Bind(wxEVT_RIGHT_DOWN, &ListBox::onMouse, this);
    rows->Bind(wxEVT_RIGHT_DCLICK, &ListBox::onMouse, this);
    rows->Bind(wxEVT_CHAR, &ListBox::onChar, this);
    Bind(wxEVT_LIST_ITEM_SELECTED, &ListBox::onSelected, this);
    Bind(kEvtDataFinished, &ListBox::onDataFinished, this);
    SetData(data);
    rowImages_ = std::make_unique<wxImageList>(kImageWidth, kImageHeight, true, 1);
    LoadRowImages();
}

ListBox::~ListBox() {
    SetImageList(nullptr, wxIMAGE_LIST_SMALL);
}

void ListBox::SetData(ControlData* data) {
    // A fill of the data that is replaced ends first; its rows are not shown.
    fill_.Finish();
    data_ = dynamic_cast<BoxData*>(data);
    FillItems(false);
}

void ListBox::SetMirrored(bool mirrored) {
    if (mirrored == mirrored_) {
        return;
    }
    mirrored_ = mirrored;
    if (filled_ && !fill_.IsActive()) {
        FillRows();
    }
}

void ListBox::FillItems(bool now) {
    if (fill_.IsActive()) {
        return;
    }
    if (now) {
        if (data_ != nullptr) {
            data_->Fill();
            FillRows();
        }
        return;
    }
    DeleteAllItems();
    DeleteAllColumns();
    if (data_ == nullptr) {
        return;
    }
    if (data_->NeedsThread()) {
        filled_ = false;
        showWaitText();
        if (fill_.Start(*data_)) {
            return;
        }
        // No thread: the list fills at once, and the wait text goes.
        DeleteAllItems();
    }
    data_->Fill();
    FillRows();
}

void ListBox::showWaitText() {
    const wxString text = ToWxString(data_->GetWaitText());
    if (HasFlag(wxLC_NO_HEADER)) {
        InsertColumn(0, wxEmptyString, wxLIST_FORMAT_LEFT, GetClientSize().x);
        InsertItem(0, text);
    } else {
        InsertColumn(0, text, wxLIST_FORMAT_LEFT, GetClientSize().x);
    }
}

void ListBox::showFilledRows() {
    DeleteAllItems();
    FillRows();
    PostToParent(*this, kEvtDataFinished);
}

void ListBox::FillRows() {
    if (data_ == nullptr) {
        return;
    }
    // The images of the rows that stay: the columns go, and with them what the rows show.
    std::vector<int> images(wxListCtrl::GetItemCount());
    for (size_t row = 0; row < images.size(); ++row) {
        images[row] = GetRowImage(static_cast<long>(row));
    }
    DeleteAllColumns();
    const std::vector<ListColumn>& columns = *data_->GetColumns();
    const size_t shown = std::max<size_t>(columns.size(), 1);
    // The data's column (the item's field) that a column of the list shows.
    const auto fieldOf = [&](size_t column) { return mirrored_ ? shown - 1 - column : column; };
    if (columns.empty()) {
        InsertColumn(0, wxEmptyString, wxLIST_FORMAT_LEFT, GetClientSize().x);
    }
    for (size_t i = 0; i < columns.size(); ++i) {
        const ListColumn& column = columns[fieldOf(i)];
        InsertColumn(static_cast<long>(i), ToWxString(column.header), wxLIST_FORMAT_LEFT,
                     column.width);
    }

    const std::vector<CStdStr> items = data_->GetItems();
    // Rows of items that are gone.
    for (long row = wxListCtrl::GetItemCount() - 1; row >= static_cast<long>(items.size()); --row) {
        DeleteItem(row);
    }
    const long existing = wxListCtrl::GetItemCount();
    CStdStr firstValue;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::vector<CStdStr> fields = SplitItemFields(items[i]);
        const bool fromTemplate = data_->IsTemplateItem(items[i]);
        const long row = static_cast<long>(i);
        for (size_t column = 0; column < shown; ++column) {
            const CStdStr text = CellText(fields, fieldOf(column), fromTemplate);
            if (i == 0 && fieldOf(column) == 0) {
                firstValue = text;
            }
            if (column > 0) {
                SetItem(row, static_cast<int>(column), ToWxString(text));
            } else if (row < existing) {
                SetItem(row, 0, ToWxString(text), images[i]);
            } else {
                InsertItem(row, ToWxString(text), kOff);
            }
        }
    }

    const long rows = wxListCtrl::GetItemCount();
    if (rows > 0 && firstSelected() < 0 && (!data_->GetSkipHighlight() || rows == 1)) {
        SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        WindowRegistry::SetText(GetId(), firstValue);
    }
    filled_ = true;
}

bool ListBox::FinishFill() {
    if (!fill_.Finish()) {
        return false;
    }
    showFilledRows();
    return true;
}

int ListBox::GetItemCount() const {
    return filled_ ? wxListCtrl::GetItemCount() : 0;
}

int ListBox::GetColumnCount() const {
    return filled_ && data_ != nullptr ? static_cast<int>(data_->GetColumns()->size()) : 0;
}

bool ListBox::GetItemText(long row, int field, CStdStr& text) const {
    if (row < 0 || row >= wxListCtrl::GetItemCount() || field < 0 || data_ == nullptr) {
        return false;
    }
    const std::vector<CStdStr> items = data_->GetItems();
    if (row >= static_cast<long>(items.size())) {
        return false;
    }
    const std::vector<CStdStr> fields = SplitItemFields(items[row]);
    if (field >= static_cast<int>(fields.size())) {
        return false;
    }
    text = fields[field];
    return true;
}

int ListBox::GetRowImage(long row) const {
    wxListItem item;
    item.SetId(row);
    item.SetMask(wxLIST_MASK_IMAGE);
    if (row < 0 || row >= wxListCtrl::GetItemCount() || !GetItem(item)) {
        return -1;
    }
    return item.GetImage();
}

void ListBox::SetRowImage(long row, int image) {
    SetItemImage(row, image);
}

void ListBox::SetRowState(long row, bool on, bool enabled) {
    SetRowImage(row, (enabled ? kOff : kDisabledOff) + (on ? 1 : 0));
}

void ListBox::LoadRowImages() {
    const std::vector<ItemImage>* images = data_ != nullptr ? data_->GetItemImages() : nullptr;
    if (images == nullptr || images->empty()) {
        return;
    }
    SetImageList(rowImages_.get(), wxIMAGE_LIST_SMALL);
    std::array<CStdStr, kRowImageCount> files;
    for (const ItemImage& image : *images) {
        for (size_t i = 0; i < kImageNames.size(); ++i) {
            if (platform::EqualIgnoringCase(image.name, kImageNames[i])) {
                files[i] = image.file;
            }
        }
    }
    for (const CStdStr& file : files) {
        wxImage picture;
        {
            wxLogNull quiet;  // a missing file is logged below, not shown in a box
            picture.LoadFile(ToWxPath(file), wxBITMAP_TYPE_BMP);
        }
        if (!picture.IsOk()) {
            GetDebugLog() << "ListBox::LoadRowImages: cannot load the row image \"" << file << "\""
                          << std::endl;
            // An empty picture keeps the places of the others.
            picture = wxImage(kImageWidth, kImageHeight);
            picture.SetRGB(wxRect(0, 0, kImageWidth, kImageHeight), kMaskColour.Red(),
                           kMaskColour.Green(), kMaskColour.Blue());
        }
        rowImages_->Add(wxBitmap(picture), kMaskColour);
    }
}

void ListBox::toggle(long row) {
    if (IsRowEnabled(row)) {
        SetRowOn(row, !IsRowOn(row));
    }
}

long ListBox::firstSelected() const {
    return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void ListBox::onMouse(wxMouseEvent& event) {
    int flags = 0;
    // The position is the main window's, which is also what the hit test reads.
    const long row = HitTest(event.GetPosition(), flags);
    if (row < 0) {
        return;  // below the rows: nothing
    }
    if ((flags & wxLIST_HITTEST_ONITEMICON) != 0) {
        toggle(row);
        return;
    }
    event.Skip();
}

void ListBox::onChar(wxKeyEvent& event) {
    const long row = firstSelected();
    if (event.GetKeyCode() != WXK_SPACE || row < 0) {
        event.Skip();
        return;
    }
    toggle(row);
}

void ListBox::onDataFinished(wxCommandEvent& event) {
    if (event.GetId() != 0) {
        event.Skip();
        return;
    }
    // An event of a fill that FinishFill ended is dropped: the rows are shown already.
    if (fill_.Complete(event)) {
        showFilledRows();
    }
}

void ListBox::onSelected(wxListEvent& event) {
    if (!fill_.IsActive()) {
        event.Skip();
        return;
    }
    // The wait text is no row: it is not selected, and the window hears of nothing.
    SetItemState(event.GetIndex(), 0, wxLIST_STATE_SELECTED);
}

CStdStr FirstFieldText(const wxListCtrl& list, long row) {
    return FromWxString(FirstFieldCell(list, row));
}

long FindListRow(const wxListCtrl& list, const CStdStr& text) {
    if (text.empty()) {
        return -1;
    }
    const wxString wanted = ToWxString(text);
    for (long row = 0; row < list.GetItemCount(); ++row) {
        if (FirstFieldCell(list, row).IsSameAs(wanted, false)) {
            return row;
        }
    }
    return -1;
}
