/*
 * Builds a popup menu from the data's items and turns a choice into a stored value and an event
 * for the parent. A fill either runs at once or goes to a background thread, whose finish event
 * leads back here to build the entries. The map from entry id to value links building and
 * choosing, so it is renewed with each build.
 */
#include "framework/controls/DropdownMenu.h"

#include <vector>

#include "framework/base/CustomEvents.h"
#include "framework/base/WxBridge.h"
#include "framework/controldata/BoxData.h"
#include "framework/controls/WindowRegistry.h"

DropdownMenu::DropdownMenu(wxWindow* parent, wxWindowID id, ControlData* data,
                           const wxPoint& position, const wxSize& size, long style)
    : wxWindow(parent, id, position, size, style, "Window"),
      popupPosition_(position),
      menu_(std::make_unique<wxMenu>()),
      data_(dynamic_cast<BoxData*>(data)) {
    Disable();
    Bind(wxEVT_MENU, &DropdownMenu::OnMenuSelect, this);
    Bind(kEvtDataFinished, &DropdownMenu::onDataFinished, this);
    // Runs after the binds, so that the handler is in place when a background fill reports its
    // end.
    FillMenu(*menu_, false, false);
}

DropdownMenu::~DropdownMenu() = default;

void DropdownMenu::FillMenu(wxMenu& menu, bool atOnce, bool loadFirst) {
    if (fill_.IsActive()) {
        return;
    }
    if (atOnce) {
        if (data_ != nullptr && loadFirst) {
            data_->Fill();
        }
        BuildMenu(menu);
        return;
    }
    // When the thread is not needed or Start gives false, control falls through and the data is
    // filled right here.
    if (data_ == nullptr || (data_->NeedsThread() && fill_.Start(*data_))) {
        return;
    }
    data_->Fill();
    BuildMenu(menu);
}

void DropdownMenu::BuildMenu(wxMenu& menu) {
    while (menu.GetMenuItemCount() > 0) {
        menu.Destroy(menu.FindItemByPosition(0));
    }
    // The ids start again at 400 with each build, so old values would answer for new entries.
    values_.clear();
    if (data_ == nullptr) {
        return;
    }
    int id = kFirstEntryId;
    // The items "a|One", "|" and "b" give entry 400 "One", a separator and entry 401 "b".
    for (const CStdStr& item : data_->GetItems()) {
        const std::vector<CStdStr> parts = SplitItemFields(item);
        if (parts.empty() || parts[0].empty()) {
            menu.AppendSeparator();
            continue;
        }
        // An entry without a label shows its value.
        const bool labelled = parts.size() > 1 && !parts[1].empty();
        menu.Append(id, ToWxString(labelled ? parts[1] : parts[0]));
        values_[id] = parts[0];
        ++id;
    }
}

void DropdownMenu::ShowMenu() {
    PopupMenu(menu_.get(), popupPosition_);
}

void DropdownMenu::OnMenuSelect(wxCommandEvent& event) {
    const auto entry = values_.find(event.GetId());
    if (entry == values_.end()) {
        event.Skip();
        return;
    }
    // Stored before the event is posted, so that its handler reads the new value.
    WindowRegistry::SetText(GetId(), entry->second);
    PostToParent(*this, kEvtMenuClick);
}

CStdStr DropdownMenu::GetEntryValue(int id) const {
    const auto entry = values_.find(id);
    return entry != values_.end() ? entry->second : CStdStr();
}

void DropdownMenu::onDataFinished(wxCommandEvent& event) {
    // Only id 0 is the fill thread's event; one with a control's own id goes on.
    if (event.GetId() != 0) {
        event.Skip();
        return;
    }
    if (fill_.Complete(event)) {
        BuildMenu(*menu_);
        PostToParent(*this, kEvtDataFinished);
    }
}
