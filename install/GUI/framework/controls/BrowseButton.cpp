/*
 * Looks up the edit box once, at construction, through the data's edit-box id and the window
 * registry, and later copies a dialog's answer into both that box and its registry entry.
 */
#include "framework/controls/BrowseButton.h"

#include "framework/controldata/BrowseButtonData.h"
#include "framework/controls/WindowRegistry.h"

namespace {

EditBox* FindEditBox(const ControlData* data) {
    // The cast gives null for null data too, so that case needs no test of its own.
    const auto* browse = dynamic_cast<const BrowseButtonData*>(data);
    if (browse == nullptr) {
        return nullptr;
    }
    return dynamic_cast<EditBox*>(WindowRegistry::FindWindow(browse->GetEditBoxId()));
}

}  // namespace

BrowseButton::BrowseButton(wxWindow* parent, wxWindowID id, ControlData* data, const CStdStr& title,
                           const wxPoint& position, const wxSize& size)
    : ExtButton(parent, id, data, position, size, kDefaultStyle),
      editBox_(FindEditBox(data)),
      title_(title) {}

void BrowseButton::WriteChoice(const std::optional<std::string>& chosen) {
    EditBox* box = editBox_.get();
    if (box == nullptr) {
        return;
    }
    // A cancel clears the stored path but leaves the box's text and registry value as they were.
    chosenPath_ = chosen.value_or("");
    if (!chosenPath_.empty()) {
        box->SetText(chosenPath_);
        WindowRegistry::SetText(box->GetId(), chosenPath_);
    }
}
