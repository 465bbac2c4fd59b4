// DropdownMenu: the MENU element of the templates, an inconspicuous window that owns a popup
// menu of the items of its BoxData. A script pops it up (ShowMenu); the entry the user chooses is
// stored as the control's value in the window registry and announced to the window by a MenuClick
// event (7040), which runs "<window>.<menu>.MenuClick".
//
// Each item is an entry "value|label" (SplitItemFields: a quoted value may hold "|"); an item
// with an empty value is a separator, one without a label shows its value. The entries get the ids
// 400, 401, ... in order, separators none. Data that fills in the background (BoxData::NeedsThread)
// gives a menu without entries until the fill thread's DataFinished event (7000, id 0) arrives: the
// menu then builds its entries and queues DataFinished with its own id to its parent, so that
// "<window>.<menu>.DataFinished" runs as a list's does. A menu being destroyed waits for its
// thread.
//
// The window is disabled (it takes no input of its own) and named "Window". GUI thread only.
#pragma once

#include <wx/menu.h>
#include <wx/window.h>

#include <map>
#include <memory>

#include "core/CStdStr.h"
#include "framework/controldata/BoxDataWaitThread.h"

class BoxData;
class ControlData;

class DropdownMenu : public wxWindow {
  public:
    // The id of the first entry.
    static constexpr int kFirstEntryId = 400;

    // position: also where the menu pops up, in the control's own coordinates. data: not owned;
    // anything but a BoxData means a menu without entries. Fills the menu (FillMenu, both flags
    // clear).
    DropdownMenu(wxWindow* parent, wxWindowID id, ControlData* data, const wxPoint& position,
                 const wxSize& size, long style);
    // Waits for a fill thread that still runs.
    ~DropdownMenu() override;

    // atOnce: the entries are built now, after the data's Fill when loadFirst. Otherwise, with
    // data, the data is filled in the background when it asks for it (the entries come with the
    // thread's event), else at once. Nothing while a background fill is in progress.
    void FillMenu(wxMenu& menu, bool atOnce, bool loadFirst);
    // Makes the menu's entries those of the data's items, replacing what it held.
    void BuildMenu(wxMenu& menu);

    // Pops the menu up at the popup position; returns when it is closed.
    virtual void ShowMenu();
    // The choice of an entry: stores its value and queues MenuClick to the parent. An id that is
    // no entry goes on to the other handlers.
    virtual void OnMenuSelect(wxCommandEvent& event);

    wxMenu& GetMenu() const { return *menu_; }
    // The value of the entry; empty for an id that is no entry.
    CStdStr GetEntryValue(int id) const;
    // Whether a background fill is in progress.
    bool IsFilling() const { return fill_.IsActive(); }

  private:
    void onDataFinished(wxCommandEvent& event);

    wxPoint popupPosition_;
    std::unique_ptr<wxMenu> menu_;
    BoxData* data_ = nullptr;
    std::map<int, CStdStr> values_;
    BackgroundFill fill_{*this};
};
