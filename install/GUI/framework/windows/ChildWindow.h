// ChildWindow: a page, the scrolled panel that holds the controls of one window template and runs
// that window's script sections.
//
// Made from a WindowData (any other data, or none, means one process-wide default WindowData: the
// system's window colours, no name, no bitmap): the page takes the data's colours, its caption as
// label (GetLabel: a popup that shows the page takes it as its title) and its name as window name;
// its size is the background bitmap's when the size asked for is the toolkit's default; it scrolls
// by 10 pixels over a virtual area of its size. It makes the controls of the template list of its
// name (BaseApp::GetWindowTemplate) through the factory and, once they all exist, runs
// "<name>.Init" and the collected script lines. A page with a background bitmap paints it at its
// top-left corner and nothing else.
//
// Every showing runs "<name>.Load" and "<name>.EnableControls" (and the collected lines) before the
// page shows; hiding runs nothing.
//
// Events of its controls end here (the program's own types of CustomEvents.h, and the toolkit's
// events of the controls with ids 100 to 999, which keeps out the inner windows of composite
// controls): the page stores the control's new value as its registry text and runs
// "<page>.<control>.<event>" (RunEventSection), then, while shown, "<page>.EnableControls".
//
//   event                     value stored                                section
//   focus set (any id)        -                                           OnFocus, when another
//                                                                         window than before
//   button clicked            -                                           ButtonClick
//   list item selected        the first fields of the selected rows       ListboxChange
//                             (FirstFieldText), ascending, joined by "\n"
//   combo box selection       the selected item's text                    ComboboxChange
//   text updated              an EditBox's text; an IP-masked box's as    EditChange
//                             "%d.%d.%d.%d"
//   kEvtIpChange              an IPAddressBox's address as "%d.%d.%d.%d", IPChange
//                             for another window the empty text
//   tree selection changed    the selected node's key (see below)         TreeChanging,
//                                                                         TreeChange
//   kEvtMenuClick             - (the DropdownMenu stored its value)       MenuClick, for a menu
//   kEvtTreeChecked           -                                           TreeChecked, for a tree
//   kEvtDataFinished,         - (only for an id with a window)            DataFinished,
//   kEvtLinkClicked                                                       LinkClicked
//   kEvtImageListChange       a BitmapListBox's value (only for one)      ImageListChange
//   kEvtRadioSelect           "true" or "false" for each radio button     RadioSelect
//                             of the group (see below)
//   kEvtCheckboxCheck         a CheckBox's "true" or "false"              CheckboxCheck
//
// The trees are a Tree's for a line-based script, a TreeControl's for a CGF script. A selection
// whose node's key equals the stored text (any case) runs nothing; else the first ever stores the
// key first, TreeChanging runs (seeing the previous key otherwise), then the key is stored and
// TreeChange runs. A radio group is a run of consecutive ids of radio buttons that begins at one
// with the group style (or at the first of the run) and ends before the next such one.
//
// A focus event also tells the active default button (WindowRegistry::FindActiveButton) whether
// to draw itself as the default: not while the focus is on an ExtButton of the same parent.
//
// Destroying a page destroys the controls it made and removes their registry entries and its own.
// The toolkit knows the class as a wxScrolledWindow. GUI thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/scrolwin.h>
#include <wx/weakref.h>

#include <vector>

#include "core/CStdStr.h"

class BaseApp;
class ControlData;
class wxListEvent;
class wxTreeEvent;

class ChildWindow : public wxScrolledWindow {
  public:
    // The factory's style when the template gives none: both scroll bars and tab traversal.
    static constexpr long kDefaultStyle = wxVSCROLL | wxHSCROLL | wxTAB_TRAVERSAL;

    // data: the page's WindowData, not owned (see above); application: may be null.
    ChildWindow(wxWindow* parent, ControlData* data, BaseApp* application,
                const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = kDefaultStyle);
    ~ChildWindow() override;

    // Runs the window's Load and EnableControls sections when it shows (see above), then shows or
    // hides it.
    bool Show(bool show = true) override;
    // Whether the page takes the focus: a shown and enabled page with a child that takes it.
    bool AcceptsFocus() const override;

    // "<page>.<control>.<event>" for the control of the id, the collected script lines, and while
    // the page is shown "<page>.EnableControls" with the lines again.
    void RunEventSection(int id, const CStdStr& event);
    // Runs "<page>.Close" (ScriptControl::RunClose); when that succeeds, the collected lines, and
    // true. False otherwise.
    bool RunClose();

    // The window data's name; the page's sections begin with it.
    const CStdStr& GetWindowName() const { return windowName_; }
    // The controls made from the template list, one place per template, null where none was made
    // or the control is gone.
    size_t GetControlCount() const { return controls_.size(); }
    wxWindow* GetControl(size_t index) const { return controls_[index].get(); }

    // The window that last reached a page's OnFocus (forgotten when destroyed); null at start.
    static wxWindow* GetLastFocused();
    // Forgets the default window data and the last focused window (part of the library's reset
    // for tests).
    static void ResetForTests();

  private:
    void onPaint(wxPaintEvent& event);
    void onFocus(wxFocusEvent& event);
    void onButtonClick(wxCommandEvent& event);
    void onListboxChange(wxListEvent& event);
    void onComboboxChange(wxCommandEvent& event);
    void onEditChange(wxCommandEvent& event);
    void onIpChange(wxCommandEvent& event);
    void onTreeChange(wxTreeEvent& event);
    void onMenuClick(wxCommandEvent& event);
    void onTreeChecked(wxCommandEvent& event);
    void onImageListChange(wxCommandEvent& event);
    void onRadioSelect(wxCommandEvent& event);
    void onCheckboxCheck(wxCommandEvent& event);
    void onDataFinished(wxCommandEvent& event);
    void onLinkClicked(wxCommandEvent& event);

    CStdStr windowName_;
    std::vector<wxWeakRef<wxWindow>> controls_;
    // The window data's; not owned.
    const wxBitmap* backgroundBitmap_ = nullptr;
};
