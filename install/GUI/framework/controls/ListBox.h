// ListBox: the multi-column report list of the templates, showing the items of its BoxData, one
// row per item and one field per column (SplitItemFields). A row may carry an image that the user
// switches between on and off.
//
// Columns: the data's, left-aligned, with their headings and widths. Mirrored (right-to-left
// languages, set by the control factory) the columns come in reverse order, headings, widths and
// cells alike, so that the first column stands on the right (the toolkit does not mirror the
// rows of a list). Data without columns gives one column as wide as the list, without heading,
// showing the first field. A refill shows only the data's columns again. A row whose item has
// fewer fields than there are columns shows empty cells.
//
// Cell texts: a field of an item that the template wrote has its references and language keys
// resolved (ScriptControl::ResolveScriptString); an item added at run time (by a source, a user,
// a script) is shown as it is.
//
// Filling (FillItems): at once, or, when the data asks for it, in a background thread
// (BoxDataWaitThread): the list then shows the data's wait text as the heading of its only column
// (as its only row in a list without a header row, LC_NO_HEADER, where no heading shows) and the
// wait cursor, and returns; when the thread's DataFinished event (7000, id 0) arrives the list
// shows the rows and queues DataFinished with its own id to its parent, whose script section
// "<window>.<list>.DataFinished" runs. While a fill runs, further refills do nothing, and the
// list has no rows for the scripts (GetItemCount) and none the user can select; whatever changes
// the data calls FinishFill first, which ends the fill at once (see there). A list being
// destroyed waits for its thread.
//
// After a fill, when there are rows and none is selected, the first row is selected and the cell
// of its first field stored as the control's value in the window registry, unless the data skips
// the highlight and there is more than one row.
//
// Row images (from the data's item images "Off", "On", "DisableOff", "DisableOn", BMP files,
// white transparent): a click on the image of an enabled row, or Space on the selected enabled
// row, switches it between on and off; a disabled row does not change. Neither raises an event
// nor changes the registry; scripts read the state (GetRowImage). A click below the rows does
// nothing.
//
// The toolkit's kind test finds it as a wxListCtrl. GUI thread only.
#pragma once

#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include <memory>

#include "core/CStdStr.h"
#include "framework/controldata/BoxDataWaitThread.h"

class BoxData;
class ControlData;

class ListBox : public wxListCtrl {
  public:
    // The style when the template gives none: report view, single selection.
    static constexpr long kDefaultStyle = wxLC_REPORT | wxLC_SINGLE_SEL;

    // The row images.
    enum RowImage {
        kOff = 0,
        kOn = 1,
        kDisabledOff = 2,
        kDisabledOn = 3,
        kRowImageCount = 4,
    };
    // The size of a row image.
    static constexpr int kImageWidth = 12;
    static constexpr int kImageHeight = 16;

    // A list named "wxListCtrl", not mirrored; SetData, then the row images (LoadRowImages).
    // data: not owned.
    ListBox(wxWindow* parent, wxWindowID id, ControlData* data, const wxPoint& position,
            const wxSize& size, long style, const wxValidator& validator = wxDefaultValidator);
    // Waits for a fill thread that still runs.
    ~ListBox() override;

    // The data becomes the ControlData when it is a BoxData, else none; then FillItems(false).
    // A background fill of the data it replaces is waited for and its rows dropped.
    void SetData(ControlData* data);
    BoxData* GetData() const { return data_; }

    // Whether the column headings come in reverse order; the columns of a list that shows its
    // rows are laid out again.
    void SetMirrored(bool mirrored);
    bool IsMirrored() const { return mirrored_; }

    // Refills the list; nothing while a fill is in progress. now: the data is filled at once and
    // the rows shown again, keeping the images of the rows that stay. Otherwise the list is
    // emptied and, with data, filled in the background when the data asks for it, else at once.
    void FillItems(bool now);
    // Shows the data's items as the rows (see the top of this file).
    void FillRows();
    // Ends a fill in progress at once: waits for the thread, shows the rows, restores the cursor
    // and queues DataFinished to the parent; the thread's own event is then dropped. False,
    // doing nothing, when no fill is in progress. Call it before changing the data.
    bool FinishFill();
    // Whether a background fill is in progress.
    bool IsFilling() const { return fill_.IsActive(); }

    // The number of rows once the list was filled; 0 before, and while a fill is in progress.
    int GetItemCount() const override;
    // The number of the data's columns once the list was filled; 0 before.
    int GetColumnCount() const override;
    // The field (from 0) of the data's item of the row. False for a row the list does not have
    // and a field the item does not have.
    bool GetItemText(long row, int field, CStdStr& text) const;
    using wxListCtrl::GetItemText;

    // The row's image (RowImage), -1 for a row the list does not have.
    int GetRowImage(long row) const;
    bool IsRowOn(long row) const { return GetRowImage(row) == kOn; }
    // True also for a row the list does not have.
    bool IsRowEnabled(long row) const { return GetRowImage(row) < kDisabledOff; }
    void SetRowImage(long row, int image);
    void SetRowState(long row, bool on, bool enabled);
    void SetRowOn(long row, bool on) { SetRowState(row, on, IsRowEnabled(row)); }

    // The data's item images become the row images, when it has any (see the top of this file).
    void LoadRowImages();

  private:
    // Shows the data's wait text while a fill runs (see the top of this file).
    void showWaitText();
    // The end of a background fill: the wait text goes, the rows show, and DataFinished is queued
    // to the parent.
    void showFilledRows();
    // Switches an enabled row between on and off.
    void toggle(long row);
    // The first selected row; -1 when none is.
    long firstSelected() const;

    void onMouse(wxMouseEvent& event);
    void onChar(wxKeyEvent& event);
    void onSelected(wxListEvent& event);
    void onDataFinished(wxCommandEvent& event);

    BoxData* data_ = nullptr;
    bool filled_ = false;
    bool mirrored_ = false;
    std::unique_ptr<wxImageList> rowImages_;
    BackgroundFill fill_{*this};
};

// The text that the row of the list shows of its item's first field: the cell of its first
// column, of its last one in a mirrored ListBox.
CStdStr FirstFieldText(const wxListCtrl& list, long row);
// The first row whose first field shows the text (FirstFieldText), ignoring case as the toolkit's
// own search does; -1 when none does, for the empty text, and while a ListBox has no rows for the
// scripts (GetItemCount).
long FindListRow(const wxListCtrl& list, const CStdStr& text);
