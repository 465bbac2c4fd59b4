/*
 * Carries out the script operations on named controls and finds and closes the new-device wizard
 * of Windows. Most control operations look the name up through KindOf, change the control's data
 * first and then have the control filled again from it; a list's running fill is finished before
 * its data is touched. LoadCtrl builds on AddCtrlItem and RefreshCtrl, and SetCtrlValue hands over
 * to ApplyControlValue. The wizard functions share one pair of titles: GetFNHWTitle reads them,
 * IsFNHWActive reads them anew and looks for the window, and KillFNHW uses what was read last.
 */
#include "framework/scripts/Control.h"

#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/DebugLog.h"
#include "core/DebugLogger.h"
#include "core/FileOp.h"
#include "core/OSInfo.h"
#include "core/PathObject.h"
#include "core/SystemPath.h"
#include "core/TextFile.h"
#include "core/Tokenizer.h"
#include "framework/base/ExtendedStyle.h"
#include "framework/base/StyleNameTable.h"
#include "framework/controldata/BoxData.h"
#include "framework/controldata/GridData.h"
#include "framework/controls/CheckBox.h"
#include "framework/controls/ComboBox.h"
#include "framework/controls/GridControl.h"
#include "framework/controls/ListBox.h"
#include "framework/controls/RadioButton.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/ControlValues.h"
#include "platform/AsciiText.h"
#include "platform/MessageBox.h"
#include "platform/MessageQueue.h"
#include "platform/ResourceStrings.h"
#include "platform/SystemLibraries.h"
#include "platform/TestReset.h"
#include "platform/Toolhelp.h"

namespace Control {

namespace {

// The size of the wizard's title buffers, and of the language resource file's path.
constexpr int kTitleBuffer = 1024;
constexpr uint32_t kPathBuffer = 260;
// The wizard's window class: a dialog box.
constexpr char kDialogClass[] = "#32770";
// The programs that show the wizard, in the system folder.
constexpr const char* kWizardPrograms[] = {"rundll32.exe", "newdev.exe"};
constexpr char kNewDeviceLibrary[] = "newdev.dll";
// The wizard's command that follows IDCANCEL.
constexpr uint64_t kWizardCloseCommand = 16;
// Where LoadCtrl reports a missing file in the script log.
constexpr int kLoadCtrlLine = 680;

// Written by GetFNHWTitle and read by KillFNHW. A title "Wizard." is kept as "Wizard." and
// "Wizard"; a title "Wizard" leaves the second text empty, which tells KillFNHW that there is no
// other form to try.
struct WizardTitles {
    CStdStr title;
    // The title without its final full stop; empty when it has none.
    CStdStr withoutStop;
};

WizardTitles& Titles() {
    static WizardTitles titles;
    // Initialised once, on the first call, so the reset is registered as soon as there are titles
    // to forget and not a second time.
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&Control::ResetForTests);
    return titles;
}

// The system folder's file of that name.
CStdStr SystemFile(const char* name) {
    PathObject path = SystemPath(SystemPath::kSystemFolder);
    path.SetName(name);
    return path.GetFullPath();
}

// Whether the window's program is one that shows the wizard.
bool IsWizardProgram(platform::WindowHandle window) {
    uint32_t processId = 0;
    // A window may vanish between being found and being asked. A failed query here or below counts
    // as "not the wizard".
    if (platform::GetWindowThreadProcessId(window, &processId) == 0) {
        return false;
    }
    std::string image;
    if (!platform::QueryFullProcessImageName(processId, &image)) {
        return false;
    }
    for (const char* program : kWizardPrograms) {
        // Compares full paths, not bare file names, so a program called rundll32.exe in another
        // folder does not match. Case is ignored, as Windows paths do not depend on it.
        if (platform::EqualIgnoringCase(image, SystemFile(program))) {
            return true;
        }
    }
    return false;
}

// The wizard's window of that title (see IsFNHWActive); 0 when none shows.
platform::WindowHandle FindWizard(const CStdStr& title) {
    platform::WindowHandle window = platform::kNullWindow;
    // The window found last is handed back as the place to go on from. Starting again from null
    // would return the same non-matching window for ever.
    while ((window = platform::FindWindowExA(platform::kNullWindow, window, kDialogClass,
                                             title.c_str())) != platform::kNullWindow) {
        if (IsWizardProgram(window)) {
            return window;
        }
    }
    return platform::kNullWindow;
}

// The module holding the wizard's title and the title's number; no module when it is missing.
platform::ResourceModule LoadWizardTexts(uint32_t& id) {
    // Before Vista the title lies in the library itself; from Vista on it lies in a separate
    // language file, whose path must be asked for first. The number is set on both ways, before
    // anything can fail.
    if (!OSInfo().IsVista()) {
        id = platform::kNewDeviceWizardTitle;
        return platform::LoadResourceLibrary(kNewDeviceLibrary);
    }
    id = platform::kNewDeviceWizardTitleVista;
    platform::KernelLibrary kernel;
    // Looked up at run time because Windows before Vista lacks the function, and a direct import
    // would keep the program from starting there.
    const auto getMuiPath = kernel.Get<platform::GetFileMuiPathFunction>("GetFileMUIPath");
    if (getMuiPath == nullptr) {
        return platform::kNullResourceModule;
    }
    char mui[kPathBuffer] = {};
    // Goes in as the room in the buffer and is overwritten by the call, so it has to be a variable
    // and not the constant.
    uint32_t length = kPathBuffer;
    if (!getMuiPath(0, SystemFile(kNewDeviceLibrary).c_str(), nullptr, nullptr, mui, &length,
                    nullptr)) {
        return platform::kNullResourceModule;
    }
    return platform::LoadResourceLibrary(mui);
}

// The window's kind among the lists: a combo box, a list or a grid of the program's own; a window
// that the toolkit takes for a combo box or a list but that is none of the program's is neither
// (it is left alone), nor any other kind.
struct Kind {
    // Set for a window of whatever kind, so callers can tell an unknown name (null here) from a
    // window that is no list, combo box or grid. At most one of the three pointers below is set.
    wxWindow* window = nullptr;
    ComboBox* combo = nullptr;
    ListBox* list = nullptr;
    GridControl* grid = nullptr;
    // True when the toolkit's class fits but the program's own does not. Without it such a window
    // would look like a plain one and be cleared or repainted.
    bool foreignList = false;
};

// Asks for the toolkit's class first and the program's class second; the difference between the
// two answers gives foreignList. An unknown name yields a null window, on which the casts give
// null, so the result keeps its defaults.
Kind KindOf(const CStdStr& name) {
    Kind kind;
    kind.window = WindowRegistry::FindWindow(name);
    if (dynamic_cast<wxComboBox*>(kind.window) != nullptr) {
        kind.combo = dynamic_cast<ComboBox*>(kind.window);
        kind.foreignList = kind.combo == nullptr;
    } else if (dynamic_cast<wxListCtrl*>(kind.window) != nullptr) {
        kind.list = dynamic_cast<ListBox*>(kind.window);
        kind.foreignList = kind.list == nullptr;
    } else {
        kind.grid = dynamic_cast<GridControl*>(kind.window);
    }
    return kind;
}

// A list's data, its fill in progress finished first; null without data.
BoxData* ListData(ListBox& list) {
    // Must come before the data is handed out, as callers go on to read or replace its items while
    // a fill would still be using them.
    list.FinishFill();
    return list.GetData();
}

// The index a script gives, read as atol does.
long IndexOf(const CStdStr& index) {
    // "2x" reads as 2, "-1" as -1, and a word or an empty text as 0, so a word addresses the first
    // item instead of being refused.
    return std::atol(index.c_str());
}

// The items with the one at the index replaced by the text; false, unchanged, for an index
// outside them.
bool ReplaceItem(std::vector<CStdStr>& items, long index, const CStdStr& text) {
    // The sign is tested before the cast to size_t, which would turn -1 into a huge index. With
    // three items, 0 to 2 pass and 3 is refused.
    if (index < 0 || index >= static_cast<long>(items.size())) {
        return false;
    }
    items[static_cast<size_t>(index)] = text;
    return true;
}

}  // namespace

// Empties the data and the control separately: a control without data is still emptied, and a
// later refill does not bring the old items back.
void ClearCtrl(const CStdStr& name) {
    const Kind kind = KindOf(name);
    if (kind.combo != nullptr) {
        if (kind.combo->GetData() != nullptr) {
            kind.combo->GetData()->ClearItems();
        }
        kind.combo->Clear();
        kind.combo->ClearValues();
    } else if (kind.list != nullptr) {
        if (BoxData* data = ListData(*kind.list); data != nullptr) {
            data->ClearItems();
        }
        // ClearAll removes the columns along with the rows, unlike DeleteAllItems, which
        // ClearControl uses.
        kind.list->ClearAll();
    } else if (kind.window == nullptr || kind.foreignList) {
        return;
    } else if (auto* text = dynamic_cast<wxTextCtrl*>(kind.window); text != nullptr) {
        text->Clear();
    } else {
        // A grid has no branch of its own and ends here too; its data is not touched.
        kind.window->ClearBackground();
    }
}

void RemoveCtrlItem(const CStdStr& name, const CStdStr& index, bool fillAtOnce) {
    const Kind kind = KindOf(name);
    // The removal itself happens inside this condition. The log line follows when it reports
    // false, which covers a list without data as well as an index out of range; windows that are
    // no list are passed over silently.
    if (kind.list != nullptr && !RemoveListItem(*kind.list, IndexOf(index), fillAtOnce)) {
        GetDebugLog() << "Control::RemoveCtrlItem: " << name << " has no row " << index
                      << "; nothing removed." << std::endl;
    }
}

void RefreshCtrl(const CStdStr& name) {
    const Kind kind = KindOf(name);
    if (kind.grid != nullptr) {
        kind.grid->RefillRows();
    } else if (kind.list != nullptr) {
        // True fills the list at once, so the rows are in place when the call returns.
        kind.list->FillItems(true);
    } else if (kind.combo != nullptr) {
        kind.combo->FillItems();
    } else if (kind.window != nullptr && !kind.foreignList) {
        kind.window->Refresh(true);
    }
}

void SetCtrlFocus(const CStdStr& name) {
    if (wxWindow* window = WindowRegistry::FindWindow(name); window != nullptr) {
        window->SetFocus();
    }
}

void SetCtrlCaption(const CStdStr& name, const CStdStr& caption) {
    // An unknown name gives null, which fails both casts below, so no separate test is needed.
    wxWindow* window = WindowRegistry::FindWindow(name);
    if (auto* radio = dynamic_cast<RadioButton*>(window); radio != nullptr) {
        radio->SetCaption(caption);
    } else if (auto* check = dynamic_cast<CheckBox*>(window); check != nullptr) {
        check->SetCaption(caption);
    }
}

void UpdateCtrlItem(const CStdStr& name, const CStdStr& index, const CStdStr& text) {
    const Kind kind = KindOf(name);
    const long row = IndexOf(index);
    if (kind.combo != nullptr && kind.combo->GetData() != nullptr) {
        // Works on a copy of the items and hands it back whole. With items a, b, c, index "1" and
        // text "x" the data becomes a, x, c; an index out of range leaves both data and control as
        // they were, without a refill.
        std::vector<CStdStr> items = kind.combo->GetData()->GetItems();
        if (ReplaceItem(items, row, text)) {
            kind.combo->GetData()->SetItems(items);
            kind.combo->FillItems();
        }
    } else if (kind.list != nullptr) {
        BoxData* data = ListData(*kind.list);
        if (data == nullptr) {
            return;
        }
        std::vector<CStdStr> items = data->GetItems();
        if (ReplaceItem(items, row, text)) {
            data->SetItems(items);
            kind.list->FillItems(false);
        }
    } else if (kind.grid != nullptr && row >= 0 && row <= std::numeric_limits<int>::max()) {
        // The range test above keeps this cast from cutting off a long that does not fit an int.
        // Whether the grid has such a row is left to UpdateRow.
        kind.grid->UpdateRow(static_cast<int>(row), text);
    }
}

void AddCtrlItem(const CStdStr& name, const CStdStr& item, bool fillAtOnce) {
    const Kind kind = KindOf(name);
    if (kind.combo != nullptr && kind.combo->GetData() != nullptr) {
        // The item goes into the data first, since the refill that follows builds the entries from
        // there.
        kind.combo->GetData()->AddItem(item);
        kind.combo->FillItems();
    } else if (kind.list != nullptr) {
        if (BoxData* data = ListData(*kind.list); data != nullptr) {
            data->AddItem(item);
            kind.list->FillItems(fillAtOnce);
        }
    } else if (kind.grid != nullptr) {
        kind.grid->AddRow(item);
    }
}

CStdStr GetCtrlItemImageState(const CStdStr& name, const CStdStr& row) {
    const Kind kind = KindOf(name);
    if (kind.list == nullptr) {
        return CStdStr();
    }
    // Rows that a running fill has yet to add would otherwise be reported as missing.
    kind.list->FinishFill();
    return std::to_string(kind.list->GetRowImage(IndexOf(row)));
}

CStdStr GetCtrlSelectedItem(const CStdStr& name) {
    const Kind kind = KindOf(name);
    if (kind.list == nullptr) {
        return CStdStr();
    }
    // The search begins after the row given, so -1 includes row 0. The result is -1 when nothing
    // is selected, and that becomes the text "-1".
    return std::to_string(kind.list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

bool SaveCtrl(const CStdStr& name, const CStdStr& path) {
    const Kind kind = KindOf(name);
    if (kind.window == nullptr) {
        return false;
    }
    std::vector<CStdStr> items;
    // A window that is no list, or a list without data, leaves the items empty; the file is still
    // created and the result is true.
    if (kind.list != nullptr) {
        if (BoxData* data = ListData(*kind.list); data != nullptr) {
            items = data->GetItems();
        }
    }
    TextFile file;
    if (!file.Open(path, TextFile::kModeWrite, TextFile::kEncodingAnsi)) {
        return false;
    }
    bool written = true;
    for (const CStdStr& item : items) {
        // The write stands to the left of &&, so later items are still written after one has
        // failed, while the flag keeps the failure.
        written = file.WriteString(item + "\n") && written;
    }
    // Close comes first in the condition, so the file is closed whether or not the writes
    // succeeded, and a failure to close counts as a failed save.
    if (!file.Close() || !written) {
        GetDebugLog() << "Control::SaveCtrl: could not write " << path << std::endl;
        return false;
    }
    return true;
}

bool LoadCtrl(const CStdStr& name, const CStdStr& path) {
    if (WindowRegistry::FindWindow(name) == nullptr) {
        return false;
    }
    // Tested before the kind of window, so a missing file is reported and gives false for a window
    // of any kind.
    if (!FileOp::FileExists(PathObject(path))) {
        DebugLogger& logger = GetDebugLogger();
        logger.SetSource(kLoadCtrlLine, "Control", "Control::LoadCtrl");
        logger.LogMessage(0, "Cannot load control from file '%s'", path.c_str());
        return false;
    }
    if (dynamic_cast<ListBox*>(WindowRegistry::FindWindow(name)) == nullptr) {
        // A window that is no list has nothing to load: the file is left unopened and the call
        // still counts as successful.
        return true;
    }
    TextFile file;
    if (!file.Open(path, TextFile::kModeRead, TextFile::kEncodingDetect)) {
        return false;
    }
    // A line may also end at a carriage return alone.
    for (CStdStr line; file.ReadString(line);) {
        // Cuts the line at each carriage return. "a\rb\rc" adds "a" and "b" in the loop, with
        // start moving to 2 and then 4, and the rest, "c", after it. A line without one is added
        // whole.
        size_t start = 0;
        for (size_t end = line.find('\r'); end != CStdStr::npos; end = line.find('\r', start)) {
            AddCtrlItem(name, line.substr(start, end - start), false);
            start = end + 1;
        }
        AddCtrlItem(name, line.substr(start), false);
    }
    file.Close();
    // The items were added without asking for an immediate fill; this one is immediate, so the
    // list shows the whole file on return.
    RefreshCtrl(name);
    return true;
}

void SetCtrlValue(const CStdStr& name, const CStdStr& value) {
    // ApplyControlValue works on the toolkit's classes and would change a foreign list or combo
    // box, so those are kept out here.
    if (!KindOf(name).foreignList) {
        ApplyControlValue(name, value, ValueStyle::kByIndex);
    }
}

// The refill flag counts for grids and combo boxes; a list with data is filled in either case.
// Without it a combo box goes on showing its old entries until it is next refilled, for example by
// RefreshCtrl.
void SetCtrlData(const CStdStr& name, const CStdStr& parameters, bool refill) {
    const Kind kind = KindOf(name);
    std::vector<CStdStr> list;
    Tokenizer(parameters.c_str(), '|', 0).GetAllTokens(list);
    if (kind.grid != nullptr) {
        if (kind.grid->GetData() != nullptr) {
            kind.grid->GetData()->Fill();
        }
        if (refill) {
            kind.grid->RefillRows();
        }
    } else if (kind.list != nullptr) {
        if (BoxData* data = ListData(*kind.list); data != nullptr) {
            data->SetParameters(list);
            kind.list->FillItems(true);
        }
    } else if (kind.combo != nullptr && kind.combo->GetData() != nullptr) {
        kind.combo->GetData()->SetParameters(list);
        if (refill) {
            kind.combo->FillItems();
        }
    }
}

void SetCtrlStyle(const CStdStr& name, const CStdStr& styles) {
    // This unit's style-name table, built on first use.
    static StyleNameTable names;
    wxWindow* window = WindowRegistry::FindWindow(name);
    if (window != nullptr && platform::EqualIgnoringCase(name, "MainFrame")) {
        // The parent may be null, which is why the null test follows this step and not the lookup.
        window = window->GetParent();
    }
    if (window == nullptr) {
        return;
    }
    if (names.IsEmpty()) {
        StyleNameTable::Build(names);
    }
    if (const std::optional<int32_t> style = names.ScriptStyle(styles); style.has_value()) {
        // The cast keeps the bits, so a style with the top bit set, which is negative as int32_t,
        // arrives unchanged.
        ReplaceWindowStyle(*window, static_cast<uint32_t>(*style));
    }
}

bool GetFNHWTitle() {
    WizardTitles& titles = Titles();
    // Forgets the old titles before anything can fail, so no failure leaves a stale title for
    // KillFNHW.
    titles = {};
    uint32_t id = 0;
    const platform::ResourceModule module = LoadWizardTexts(id);
    if (module == platform::kNullResourceModule) {
        return false;
    }
    char title[kTitleBuffer] = {};
    const int length = platform::LoadString(module, id, title, kTitleBuffer);
    // The text has been copied into the local buffer, so the module can go before the result is
    // looked at, and both outcomes release it.
    platform::FreeResourceLibrary(module);
    if (length <= 0) {
        return false;
    }
    titles.title = CStdStr(title, static_cast<size_t>(length));
    // back() needs a title that is not empty, which the length test above ensures.
    if (titles.title.back() == '.') {
        titles.withoutStop = titles.title.substr(0, titles.title.size() - 1);
    }
    return true;
}

bool IsFNHWActive() {
    // Reads the title again on each call, which also readies it for KillFNHW. When reading fails,
    // && skips the search, as there is no title to look for.
    return GetFNHWTitle() && FindWizard(Titles().title) != platform::kNullWindow;
}

void KillFNHW() {
    const WizardTitles& titles = Titles();
    if (titles.title.empty()) {
        return;
    }
    platform::WindowHandle window = FindWizard(titles.title);
    // The shorter title is tried when the full one finds no window, and only if the title had a
    // full stop to lose.
    if (window == platform::kNullWindow && !titles.withoutStop.empty()) {
        window = FindWizard(titles.withoutStop);
    }
    if (window == platform::kNullWindow) {
        return;
    }
    // Both commands are queued to the same window in this order. Posting does not wait, so the
    // wizard may still be showing when the function returns.
    platform::PostMessage(window, platform::kWmCommand, platform::kIdCancel, 0);
    platform::PostMessage(window, platform::kWmCommand, kWizardCloseCommand, 0);
}

void ResetForTests() {
    Titles() = {};
}

}  // namespace Control
