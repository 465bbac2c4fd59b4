/*
 * Builds a page from its window data and template list and connects its controls to the script.
 * The constructor takes over the look, binds the handlers, makes the controls and only then runs
 * Init. Afterwards a control event enters its handler, which stores the control's value in
 * WindowRegistry where it has one and then calls RunEventSection, so the script finds the new
 * value there. Running a section collects lines that RunScript executes; since they may destroy
 * the page, code that needs it afterwards holds a weak reference and a copy of the name. Pages
 * share the fallback data and the last focused window.
 */
#include "framework/windows/ChildWindow.h"

#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include <cstdlib>
#include <memory>

#include "core/Tokenizer.h"
#include "framework/base/CustomEvents.h"
#include "framework/base/ExtendedStyle.h"
#include "framework/base/WindowScripts.h"
#include "framework/base/WxBridge.h"
#include "framework/controldata/WindowData.h"
#include "framework/controls/BitmapListBox.h"
#include "framework/controls/CheckBox.h"
#include "framework/controls/DropdownMenu.h"
#include "framework/controls/EditBox.h"
#include "framework/controls/ExtButton.h"
#include "framework/controls/FocusHandler.h"
#include "framework/controls/IPAddressBox.h"
#include "framework/controls/ListBox.h"
#include "framework/controls/RadioButton.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/windows/BaseApp.h"
#include "framework/windows/ControlTemplate.h"
#include "framework/windows/TreeEvents.h"
#include "platform/TestReset.h"

namespace {

// The ids of the controls whose toolkit events reach the scripts; the inner windows of composite
// controls have ids outside them.
constexpr int kFirstControlId = 100;
constexpr int kLastControlId = 999;
constexpr int kScrollRate = 10;
constexpr int kIpFields = 4;

// Shared by the pages of the process. The weak reference turns null when the focused window is
// destroyed, so a later comparison never meets a dangling pointer.
struct PageState {
    std::unique_ptr<WindowData> defaultData;
    wxWeakRef<wxWindow> lastFocused;
};

PageState& State() {
    static auto* state = new PageState();  // used until the toolkit ends; never destroyed
    // The initialiser of a local static runs once, so the reset is registered at the first use and
    // not again.
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&ChildWindow::ResetForTests);
    return *state;
}

const WindowData& DefaultWindowData() {
    std::unique_ptr<WindowData>& data = State().defaultData;
    // Made on demand, so the first page without data after a reset gets a fresh object.
    if (data == nullptr) {
        data = std::make_unique<WindowData>();
    }
    return *data;
}

// An address text as four numbers "%d.%d.%d.%d": its first four parts between dots, each read as
// atoi reads it after leading blanks (0 without leading digits); missing parts are 0.
CStdStr NormalisedAddress(const CStdStr& text) {
    std::vector<CStdStr> parts;
    Tokenizer(text.c_str(), '.', Tokenizer::kSkipLeadingSpace).GetAllTokens(parts);
    int numbers[kIpFields] = {0, 0, 0, 0};
    for (size_t i = 0; i < parts.size() && i < kIpFields; ++i) {
        numbers[i] = std::atoi(parts[i].c_str());
    }
    CStdStr value;
    value.Format("%d.%d.%d.%d", numbers[0], numbers[1], numbers[2], numbers[3]);
    return value;
}

}  // namespace

ChildWindow::ChildWindow(wxWindow* parent, ControlData* data, BaseApp* application,
                         const wxPoint& position, const wxSize& size, long style) {
    // dynamic_cast of a null pointer gives null, so missing data and data of another class take
    // the same path to the fallback.
    const auto* windowData = dynamic_cast<const WindowData*>(data);
    if (windowData == nullptr) {
        windowData = &DefaultWindowData();
    }
    backgroundBitmap_ = windowData->GetBitmap();
    wxSize made = size;
    // Only a size that is default in both directions gives way to the bitmap; one with a single
    // default part is passed on as it is.
    if (size == wxDefaultSize && backgroundBitmap_ != nullptr) {
        made = backgroundBitmap_->GetSize();
    }
    // The base was default-constructed, so the window itself comes into being here, once its size
    // is known. Calls that need a real window must follow this line.
    Create(parent, wxID_ANY, position, made, style, "panel");
    // The toolkit takes the size a window is made with as its smallest; a page is as small as
    // its place makes it (a splitter's sash may cut it).
    SetMinSize(wxDefaultSize);
    FollowParentLayout(*this);
    SetVirtualSize(made);
    SetScrollRate(kScrollRate, kScrollRate);
    SetForegroundColour(windowData->GetTextColour());
    SetBackgroundColour(windowData->GetBackgroundColour());
    windowName_ = windowData->GetWindowName();
    SetLabel(ToWxString(windowData->GetCaption()));

    Bind(wxEVT_SET_FOCUS, &ChildWindow::onFocus, this);
    // Command events climb from a child to its parents, so those of nested windows arrive here as
    // well; the id range, both ends included, sorts them out.
    Bind(wxEVT_BUTTON, &ChildWindow::onButtonClick, this, kFirstControlId, kLastControlId);
    Bind(wxEVT_LIST_ITEM_SELECTED, &ChildWindow::onListboxChange, this, kFirstControlId,
         kLastControlId);
    Bind(wxEVT_COMBOBOX, &ChildWindow::onComboboxChange, this, kFirstControlId, kLastControlId);
    Bind(wxEVT_TEXT, &ChildWindow::onEditChange, this, kFirstControlId, kLastControlId);
    Bind(kEvtIpChange, &ChildWindow::onIpChange, this, kFirstControlId, kLastControlId);
    Bind(wxEVT_TREE_SEL_CHANGED, &ChildWindow::onTreeChange, this, kFirstControlId, kLastControlId);
    Bind(kEvtMenuClick, &ChildWindow::onMenuClick, this);
    Bind(kEvtTreeChecked, &ChildWindow::onTreeChecked, this);
    Bind(kEvtDataFinished, &ChildWindow::onDataFinished, this);
    Bind(kEvtLinkClicked, &ChildWindow::onLinkClicked, this);
    Bind(kEvtImageListChange, &ChildWindow::onImageListChange, this);
    Bind(wxEVT_PAINT, &ChildWindow::onPaint, this);
    Bind(kEvtRadioSelect, &ChildWindow::onRadioSelect, this);
    Bind(kEvtCheckboxCheck, &ChildWindow::onCheckboxCheck, this);

    if (application != nullptr) {
        // A name without a stored list gives null, and the page then has no controls but still
        // runs Init.
        if (const ControlTemplateList* templates = application->GetWindowTemplate(windowName_)) {
            std::vector<wxWindow*> controls;
            templates->CreateControls(controls, this, application);
            // The factory fills plain pointers. Kept as weak references they turn null when a
            // control is destroyed before the page, and the destructor skips them.
            controls_.assign(controls.begin(), controls.end());
        }
    }
    WindowScripts& scripts = WindowScripts::Get();
    // Comes last, so that Init finds the controls registered and events it causes find their
    // handlers bound.
    scripts.RunInit(windowName_);
    scripts.RunScript(this);
}

ChildWindow::~ChildWindow() {
    // The toolkit would destroy the children by itself in the base destructor, but it knows
    // nothing of their registry entries.
    for (wxWeakRef<wxWindow>& control : controls_) {
        if (control) {
            // The id has to be read before Destroy, which deletes a child window at once.
            WindowRegistry::Unregister(control->GetId());
            control->Destroy();
        }
    }
    WindowRegistry::Unregister(GetId());
    controls_.clear();
    RemoveFocusHandlers(*this);
}

bool ChildWindow::Show(bool show) {
    if (show) {
        // The weak reference and the copied name live on the stack, so both outlast the page if a
        // section destroys it; windowName_ would be gone with it.
        const wxWeakRef<ChildWindow> alive(this);
        const CStdStr name = windowName_;
        WindowScripts& scripts = WindowScripts::Get();
        scripts.RunLoad(name);
        scripts.RunEnableControls(name);
        scripts.RunScript(this);
        // The sections may have destroyed the page.
        if (!alive) {
            // The base class also answers false when the visibility did not change, so a caller
            // cannot tell the two cases apart.
            return false;
        }
    }
    return wxScrolledWindow::Show(show);
}

bool ChildWindow::AcceptsFocus() const {
    return AcceptsFocusThroughChildren(*this);
}

void ChildWindow::RunEventSection(int id, const CStdStr& event) {
    // NOTE: a section may destroy the page; what follows it needs the page alive.
    const wxWeakRef<ChildWindow> alive(this);
    const CStdStr name = windowName_;
    WindowScripts& scripts = WindowScripts::Get();
    // An id without a registry entry has an empty name: id 555 on page Main runs
    // "Main..ButtonClick".
    scripts.RunControlEvent(name, WindowRegistry::GetName(id), event);
    scripts.RunScript(alive.get());
    // Asked only after the event's own lines have run. If they hid the page, EnableControls can
    // wait, because the next Show runs it anyway.
    if (alive && alive->IsShown()) {
        scripts.RunEnableControls(name);
        scripts.RunScript(alive.get());
    }
}

bool ChildWindow::RunClose() {
    WindowScripts& scripts = WindowScripts::Get();
    if (!scripts.RunClose(windowName_)) {
        return false;
    }
    // The page is not touched after this call, and the answer is a constant.
    scripts.RunScript(this);
    return true;
}

wxWindow* ChildWindow::GetLastFocused() {
    return State().lastFocused.get();
}

void ChildWindow::ResetForTests() {
    PageState& state = State();
    state.defaultData.reset();
    state.lastFocused = nullptr;
}

void ChildWindow::onPaint(wxPaintEvent& event) {
    if (backgroundBitmap_ == nullptr || !backgroundBitmap_->IsOk()) {
        // Leaves the painting to the toolkit when there is no usable bitmap.
        event.Skip();
        return;
    }
    // The paint context is made only on the path that draws; a skipped event is painted by the
    // toolkit's handler.
    wxPaintDC dc(this);
    dc.DrawBitmap(*backgroundBitmap_, 0, 0, false);
}

void ChildWindow::onFocus(wxFocusEvent& event) {
    // The page's own focus handling (moving the focus on to a child) goes on.
    event.Skip();
    const int id = event.GetId();
    wxWindow* focused = WindowRegistry::GetWindow(id);
    ExtButton* button = WindowRegistry::FindActiveButton();
    if (focused != nullptr && button != nullptr) {
        const auto* focusedButton = dynamic_cast<const ExtButton*>(focused);
        // The active button shares its own parent, so focus on the button itself also takes its
        // highlight off. Focus on an edit box gives false here and turns the highlight on.
        const bool sameWindow =
            focusedButton != nullptr && focusedButton->GetParent() == button->GetParent();
        button->SetHighlight(!sameWindow);
    }
    PageState& state = State();
    // Stands after the highlight, which is therefore brought up to date even when the same window
    // gets the focus again. An id without a window also ends here if no last window is known, both
    // being null.
    if (focused == state.lastFocused.get()) {
        return;
    }
    // Stored before the section runs, so a focus event raised by the script is compared with the
    // new window.
    state.lastFocused = focused;
    RunEventSection(id, "OnFocus");
}

void ChildWindow::onButtonClick(wxCommandEvent& event) {
    RunEventSection(event.GetId(), "ButtonClick");
}

void ChildWindow::onListboxChange(wxListEvent& event) {
    const int id = event.GetId();
    if (auto* list = dynamic_cast<wxListCtrl*>(WindowRegistry::GetWindow(id))) {
        CStdStr value;
        // The search begins before row 0 and goes down the list, so the order of selecting does
        // not matter: rows 5 and then 2 give row 2's text first. With no selection the loop does
        // not run and the empty text is stored.
        for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
             row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
            if (!value.empty()) {
                value += "\n";
            }
            value += FirstFieldText(*list, row);
        }
        WindowRegistry::SetText(id, value);
    }
    RunEventSection(id, "ListboxChange");
}

void ChildWindow::onComboboxChange(wxCommandEvent& event) {
    const int id = event.GetId();
    if (auto* box = dynamic_cast<wxComboBox*>(WindowRegistry::GetWindow(id))) {
        const int selected = box->GetSelection();
        // GetString needs a valid index, so no selection is turned into the empty text first.
        WindowRegistry::SetText(
            id, selected == wxNOT_FOUND ? CStdStr() : FromWxString(box->GetString(selected)));
    }
    RunEventSection(id, "ComboboxChange");
}

void ChildWindow::onEditChange(wxCommandEvent& event) {
    const int id = event.GetId();
    // Other controls may send text events too, a combo box for example; their stored text stays as
    // it is, but the section still runs.
    if (auto* box = dynamic_cast<EditBox*>(WindowRegistry::GetWindow(id))) {
        const CStdStr text = box->GetText();
        WindowRegistry::SetText(id, box->IsIpMode() ? NormalisedAddress(text) : text);
    }
    RunEventSection(id, "EditChange");
}

void ChildWindow::onIpChange(wxCommandEvent& event) {
    const int id = event.GetId();
    const auto* box = dynamic_cast<const IPAddressBox*>(WindowRegistry::GetWindow(id));
    WindowRegistry::SetText(id, box != nullptr ? NormalisedAddress(box->GetValue()) : CStdStr());
    RunEventSection(id, "IPChange");
}

void ChildWindow::onTreeChange(wxTreeEvent& event) {
    const int id = event.GetId();
    const wxWeakRef<ChildWindow> alive(this);
    // The callback runs one section and reports whether the page survived it, so the caller can
    // tell after TreeChanging whether there is still a page for TreeChange.
    TreeEvents::OnSelectionChanged(id, [&](const CStdStr& section) {
        RunEventSection(id, section);
        return alive.get() != nullptr;
    });
}

void ChildWindow::onMenuClick(wxCommandEvent& event) {
    if (dynamic_cast<DropdownMenu*>(WindowRegistry::GetWindow(event.GetId())) != nullptr) {
        RunEventSection(event.GetId(), "MenuClick");
    }
}

void ChildWindow::onTreeChecked(wxCommandEvent& event) {
    const int id = event.GetId();
    TreeEvents::OnChecked(id, [&](const CStdStr& section) {
        RunEventSection(id, section);
        return true;
    });
}

void ChildWindow::onImageListChange(wxCommandEvent& event) {
    const int id = event.GetId();
    if (const auto* list = dynamic_cast<const BitmapListBox*>(WindowRegistry::GetWindow(id))) {
        WindowRegistry::SetText(id, list->GetValue());
        RunEventSection(id, "ImageListChange");
    }
}

void ChildWindow::onRadioSelect(wxCommandEvent& event) {
    const int id = event.GetId();
    const auto radioOf = [](int of) {
        return dynamic_cast<RadioButton*>(WindowRegistry::GetWindow(of));
    };
    const auto startsGroup = [](const RadioButton& radio) {
        return (radio.GetWindowStyleFlag() & RadioButton::kGroupStyle) != 0;
    };
    // The group runs from the radio button that starts it, or from the first of the run of radio
    // buttons before an id that is none, up to the next group's start or the next other id.
    int start = id;
    // Walks back to the first member. With ids in the order Bar, R1 (group style), R2, R3, a click
    // on R3 passes R2 and stops at R1; without the style it would stop at Bar and leave start on
    // R1. If the id itself is no radio button, start stays on it and the next loop stores nothing.
    for (int walk = id; walk >= WindowRegistry::kFirstId; --walk) {
        const RadioButton* radio = radioOf(walk);
        if (radio == nullptr) {
            break;
        }
        start = walk;
        if (startsGroup(*radio)) {
            break;
        }
    }
    for (int member = start; member < WindowRegistry::GetNextId(); ++member) {
        const RadioButton* radio = radioOf(member);
        // The start may carry the group style itself, so only a later member with that style ends
        // the group.
        if (radio == nullptr || (member != start && startsGroup(*radio))) {
            break;
        }
        // Each member is written, not just the chosen one, because choosing one changes the state
        // of another.
        WindowRegistry::SetText(member, radio->GetValue() ? "true" : "false");
    }
    RunEventSection(id, "RadioSelect");
}

void ChildWindow::onCheckboxCheck(wxCommandEvent& event) {
    const int id = event.GetId();
    // Only the storing depends on the class; the section runs for any sender, unlike in
    // onImageListChange.
    if (const auto* box = dynamic_cast<const CheckBox*>(WindowRegistry::GetWindow(id))) {
        WindowRegistry::SetText(id, box->GetValue() ? "true" : "false");
    }
    RunEventSection(id, "CheckboxCheck");
}

void ChildWindow::onDataFinished(wxCommandEvent& event) {
    if (WindowRegistry::GetWindow(event.GetId()) != nullptr) {
        RunEventSection(event.GetId(), "DataFinished");
    }
}

void ChildWindow::onLinkClicked(wxCommandEvent& event) {
    if (WindowRegistry::GetWindow(event.GetId()) != nullptr) {
        RunEventSection(event.GetId(), "LinkClicked");
    }
}
