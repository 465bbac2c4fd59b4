// ComboBox: the drop-down list of the templates, showing the items of its BoxData.
//
// Each item shows its first field (SplitItemFields); the combo box keeps a copy of every whole
// item, which each entry points at (its client data), so that the fields of the entry chosen can
// be read however the entries are sorted (GetItemField; the cell references of the scripts). A
// fill always runs at once, on the GUI thread: it selects the first entry and stores its text as
// the control's value in the window registry.
//
// The toolkit's kind test finds it as a wxComboBox. GUI thread only.
#pragma once

#include <wx/combobox.h>

#include <map>
#include <memory>

#include "core/CStdStr.h"

class BoxData;
class ControlData;

class ComboBox : public wxComboBox {
  public:
    // The style when the template gives none: sorted, read-only (no free text).
    static constexpr long kDefaultStyle = wxCB_SORT | wxCB_READONLY;

    // An empty combo box named "ComboBox", then SetData. data: not owned.
    ComboBox(wxWindow* parent, wxWindowID id, ControlData* data, const wxPoint& position,
             const wxSize& size, long style, const wxValidator& validator = wxDefaultValidator);
    ~ComboBox() override;

    // The data becomes the ControlData when it is a BoxData, else none; then FillItems.
    void SetData(ControlData* data);
    BoxData* GetData() const { return data_; }

    // Removes every entry; with data, fills the data at once (BoxData::Fill) and shows its items
    // in order, then selects the first entry and stores its text in the window registry under
    // the control's id.
    void FillItems();

    // The field (from 0) of the whole item behind the entry of the index. False for -1, an entry
    // without an item, and a field the item does not have.
    bool GetItemField(int index, int field, CStdStr& text) const;

    // Forgets every item copy; the entries keep pointing at nothing until the next fill.
    void ClearValues();

  private:
    BoxData* data_ = nullptr;
    // The whole item of each data index.
    std::map<int, std::unique_ptr<CStdStr>> values_;
};
