/*
 * Fills a drop-down list from its data and ties each entry to a heap copy of its whole item
 * through the entry's client data. Setting the data leads straight to a fill, which drops the old
 * entries before their copies. Reading a field goes from the shown entry through that pointer back
 * to the item.
 */
#include "framework/controls/ComboBox.h"

#include <vector>

#include "framework/base/WxBridge.h"
#include "framework/controldata/BoxData.h"
#include "framework/controls/WindowRegistry.h"

ComboBox::ComboBox(wxWindow* parent, wxWindowID id, ControlData* data, const wxPoint& position,
                   const wxSize& size, long style, const wxValidator& validator)
    : wxComboBox(parent, id, wxEmptyString, position, size, 0, nullptr, style, validator,
                 "ComboBox") {
    SetData(data);
}

ComboBox::~ComboBox() {
    // The entries point at the copies: they go first.
    Clear();
    ClearValues();
}

void ComboBox::SetData(ControlData* data) {
    // Null or another kind of data gives null here, and the fill then only empties the list.
    data_ = dynamic_cast<BoxData*>(data);
    FillItems();
}

void ComboBox::FillItems() {
    Clear();
    if (data_ == nullptr) {
        return;
    }
    ClearValues();
    data_->Fill();
    const std::vector<CStdStr> items = data_->GetItems();
    for (size_t i = 0; i < items.size(); ++i) {
        const std::vector<CStdStr> fields = SplitItemFields(items[i]);
        auto& copy = values_[static_cast<int>(i)];
        copy = std::make_unique<CStdStr>(items[i]);
        // Sorting may place the entry elsewhere than at i, but the pointer travels with it.
        Append(ToWxString(fields.empty() ? CStdStr() : fields[0]), copy.get());
    }
    if (!items.empty()) {
        SetSelection(0);
        WindowRegistry::SetText(GetId(), FromWxString(GetString(0)));
    }
}

bool ComboBox::GetItemField(int index, int field, CStdStr& text) const {
    if (index < 0 || index >= static_cast<int>(GetCount()) || field < 0) {
        return false;
    }
    const auto* item = static_cast<const CStdStr*>(GetClientData(index));
    if (item == nullptr) {
        return false;
    }
    const std::vector<CStdStr> fields = SplitItemFields(*item);
    if (field >= static_cast<int>(fields.size())) {
        return false;
    }
    text = fields[field];
    return true;
}

void ComboBox::ClearValues() {
    // Detached first, so that no entry is left pointing at a freed copy.
    for (unsigned int i = 0; i < GetCount(); ++i) {
        SetClientData(i, nullptr);
    }
    values_.clear();
}
