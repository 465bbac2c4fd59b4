/*
 * Carries out the built-in actions of line-based scripts: Run looks the name of a call up in
 * kActions, ignoring case, and calls the handler found there. A typical handler checks the number
 * of arguments, resolves script strings, finds its control in WindowRegistry and acts on it. Bad
 * input ends in a log line or in nothing at all, and still gives kNext, so the script carries on.
 * Only Break, and RunSection when its nested run was stopped, give kStop. Tree actions share one
 * handler that passes them to LineTreeHooks.
 */
#include "framework/scripts/ScriptActions.h"

#include <wx/window.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "actions/Launcher.h"
#include "actions/RunProgramAction.h"
#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/LanguageTable.h"
#include "core/NlsFile.h"
#include "core/PathObject.h"
#include "core/RebootFlag.h"
#include "core/SystemPath.h"
#include "core/Tokenizer.h"
#include "core/WindowsUtilities.h"
#include "framework/base/ExtendedStyle.h"
#include "framework/base/MessageDialog.h"
#include "framework/base/StyleNameTable.h"
#include "framework/controldata/BoxData.h"
#include "framework/controldata/GridData.h"
#include "framework/controls/CheckBox.h"
#include "framework/controls/ComboBox.h"
#include "framework/controls/DropdownMenu.h"
#include "framework/controls/GridControl.h"
#include "framework/controls/IPAddressBox.h"
#include "framework/controls/ListBox.h"
#include "framework/controls/PrintTestPage.h"
#include "framework/controls/RadioButton.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/ControlValues.h"
#include "framework/scripts/LineTreeHooks.h"
#include "framework/scripts/ScriptControl.h"
#include "framework/windows/BaseApp.h"
#include "framework/windows/ChildWindow.h"
#include "framework/windows/PopupWindow.h"
#include "platform/AsciiText.h"
#include "platform/FileIo.h"
#include "platform/Process.h"
#include "platform/Shell.h"
#include "platform/Spooler.h"
#include "platform/Token.h"
#include "printing/PrinterOp.h"

namespace ScriptActions {

namespace {

using Handler = Outcome (*)(const ActionCall& call);

// One row of kActions. Several names may share a handler, as the tree actions do; such a handler
// has to tell them apart by call.name.
struct Action {
    const char* name;
    Handler run;
};

// The message box styles of ShowMessage: wxCANCEL, wxICON_EXCLAMATION, wxOK; and the error box of
// RunProgram, wxICON_ERROR.
constexpr long kCancelStyle = 16;
constexpr long kErrorStyle = 256;
constexpr long kOkStyle = 4;
constexpr long kErrorIconStyle = 512;

// There is no bounds check, so a handler must compare Count before it asks for an index. The
// reference points into the arguments of the call and lives no longer than they do.
const CStdStr& Argument(const ActionCall& call, size_t index) {
    return call.arguments[index];
}

size_t Count(const ActionCall& call) {
    return call.arguments.size();
}

// Logs "ScriptControl::RunScript:<action>: <text>".
void Log(const char* action, const CStdStr& text) {
    GetDebugLog() << "ScriptControl::RunScript:" << action << ": " << text << std::endl;
}

// The argument resolved by the application (references, variables, language texts); false
// when it cannot be.
bool Resolve(const CStdStr& argument, CStdStr& value) {
    return ScriptControl::ResolveScriptString(argument, value);
}

bool Is(const CStdStr& argument, const char* word) {
    return platform::EqualIgnoringCase(argument, word);
}

// ---- The application and its windows ----

Outcome ExitApp(const ActionCall& call) {
    if (Count(call) < 1 || Count(call) > 2) {
        return Outcome::kNext;
    }
    // The flag is settled before the application is told to exit. Any call without "reboot" as its
    // second argument lowers it, so a flag raised earlier does not survive a plain exit.
    if (Count(call) == 2 && Is(Argument(call, 1), "reboot")) {
        RebootFlag::Raise();
    } else {
        RebootFlag::Lower();
    }
    if (BaseApp* application = ScriptControl::GetApplication(); application != nullptr) {
        application->ExitApp(Is(Argument(call, 0), "prompt"));
    }
    return Outcome::kNext;
}

Outcome ShowMessage(const ActionCall& call) {
    if (Count(call) != 3) {
        Log("ShowMessage", "Invalid parameters.");
        return Outcome::kNext;
    }
    CStdStr text;
    if (!Resolve(Argument(call, 0), text)) {
        return Outcome::kNext;
    }
    const CStdStr& kind = Argument(call, 2);
    // Any kind other than "Cancel" or "Error", a misspelt one included, gives the box with the OK
    // style. The answer of the box is dropped, so the button pressed does not change how the
    // script continues.
    const long style = Is(kind, "Cancel")  ? kCancelStyle
                       : Is(kind, "Error") ? kErrorStyle
                                           : kOkStyle;
    MessageDialog(nullptr, text, NlsFile::Resolve(Argument(call, 1)), style).ShowModal();
    return Outcome::kNext;
}

Outcome SetValue(const ActionCall& call) {
    if (Count(call) < 1) {
        Log("SetValue", "Invalid parameters.");
        return Outcome::kNext;
    }
    // A missing second argument counts as empty text and takes the same way through Resolve, so a
    // call with the control's name alone sets an empty value.
    const CStdStr given = Count(call) > 1 ? Argument(call, 1) : CStdStr();
    CStdStr value;
    if (!Resolve(given, value)) {
        Log("SetValue", "Unable to resolve script string : " + given);
        return Outcome::kNext;
    }
    SetControlValue(Argument(call, 0), value);
    return Outcome::kNext;
}

// The application's top window; null without application or top window.
wxWindow* MainFrame() {
    BaseApp* application = ScriptControl::GetApplication();
    return application != nullptr ? application->GetTopWindow() : nullptr;
}

// The style-name table of the SetStyle action, built on first use.
const StyleNameTable& StyleNames() {
    static StyleNameTable table;
    if (table.IsEmpty()) {
        StyleNameTable::Build(table);
    }
    return table;
}

Outcome SetStyle(const ActionCall& call) {
    if (Count(call) != 2) {
        Log("SetStyle", "Invalid parameters passed");
        return Outcome::kNext;
    }
    // "MainFrame" is a reserved word here: it is tested before the registry, so a control
    // registered under that name cannot be reached by this action.
    wxWindow* window = Is(Argument(call, 0), "MainFrame")
                           ? MainFrame()
                           : WindowRegistry::FindWindow(Argument(call, 0));
    CStdStr names;
    if (window == nullptr || !Resolve(Argument(call, 1), names)) {
        return Outcome::kNext;
    }
    // Names that yield no style leave the window as it is. The cast keeps the bits: a style with
    // the top bit set is negative as int32_t, and -2147483648 arrives as 0x80000000.
    if (const std::optional<int32_t> style = StyleNames().ScriptStyle(names); style.has_value()) {
        ReplaceWindowStyle(*window, static_cast<uint32_t>(*style));
    }
    return Outcome::kNext;
}

Outcome SetCaption(const ActionCall& call) {
    if (Count(call) != 2) {
        Log("SetCaption", "Invalid parameters passed");
        return Outcome::kNext;
    }
    CStdStr caption;
    if (!Resolve(Argument(call, 1), caption)) {
        return Outcome::kNext;
    }
    wxWindow* window = WindowRegistry::FindWindow(Argument(call, 0));
    // Only radio buttons and check boxes take a caption here. A name that finds no window gives
    // null, which both casts pass on as null, so it is ignored like any other kind of control.
    if (auto* radio = dynamic_cast<RadioButton*>(window); radio != nullptr) {
        radio->SetCaption(caption);
    } else if (auto* check = dynamic_cast<CheckBox*>(window); check != nullptr) {
        check->SetCaption(caption);
    }
    return Outcome::kNext;
}

Outcome SetMaxSize(const ActionCall& call) {
    CStdStr size;
    if (Count(call) == 2 && Resolve(Argument(call, 1), size)) {
        SetControlMaxSize(Argument(call, 0), size);
    }
    return Outcome::kNext;
}

// The text split at "|" (every part kept, empty ones too).
std::vector<CStdStr> SplitAtBars(const CStdStr& text) {
    std::vector<CStdStr> parts;
    // Keeping empty parts preserves positions: "a||b" gives "a", "" and "b", so a value can be
    // left blank without moving those after it.
    Tokenizer(text.c_str(), '|', 0).GetAllTokens(parts);
    return parts;
}

// The argument resolved, or as written when it cannot be.
CStdStr ResolvedOrAsWritten(const CStdStr& argument) {
    CStdStr value;
    return Resolve(argument, value) ? value : argument;
}

Outcome SetBoxParameters(const ActionCall& call) {
    CStdStr text;
    if (Count(call) != 3 || !Resolve(Argument(call, 1), text)) {
        return Outcome::kNext;
    }
    // The text is resolved as a whole before it is split, and each part is resolved again
    // afterwards. A reference that stands for "a|b" therefore gives two parameters, while a bar
    // that appears only in the second step stays inside its parameter.
    std::vector<CStdStr> parameters = SplitAtBars(text);
    for (CStdStr& parameter : parameters) {
        parameter = ResolvedOrAsWritten(parameter);
    }
    const CStdStr& refresh = Argument(call, 2);
    wxWindow* window = WindowRegistry::FindWindow(Argument(call, 0));
    if (auto* combo = dynamic_cast<ComboBox*>(window);
        combo != nullptr && combo->GetData() != nullptr) {
        // The new parameters are stored in any case; without a refresh word the items shown stay
        // the old ones until something else fills the control. For a combo box both refresh words
        // do the same.
        combo->GetData()->SetParameters(parameters);
        if (Is(refresh, "refresh") || Is(refresh, "softRefresh")) {
            combo->FillItems();
        }
    } else if (auto* list = dynamic_cast<ListBox*>(window); list != nullptr) {
        // A list may still be filling in the background, so that is brought to an end before its
        // data is looked at or its parameters change.
        list->FinishFill();
        if (list->GetData() == nullptr) {
            return Outcome::kNext;
        }
        list->GetData()->SetParameters(parameters);
        if (Is(refresh, "refresh") || Is(refresh, "softRefresh")) {
            // A refresh may fill in the background; a soft one fills at once.
            list->FillItems(Is(refresh, "softRefresh"));
        }
    }
    return Outcome::kNext;
}

// Refills a grid's data and rows; the grid's data may be any grid data.
Outcome RefreshGrid(const ActionCall& call) {
    if (Count(call) < 1) {
        return Outcome::kNext;
    }
    // The mode is optional. Only an empty one or "LangMismatch" refreshes the grid; any other word
    // makes the action do nothing.
    const CStdStr mode = Count(call) > 1 ? Argument(call, 1) : CStdStr();
    auto* grid = dynamic_cast<GridControl*>(WindowRegistry::FindWindow(Argument(call, 0)));
    if (grid == nullptr || grid->GetData() == nullptr ||
        !(mode.empty() || Is(mode, "LangMismatch"))) {
        return Outcome::kNext;
    }
    // The data comes first because the rows are rebuilt from it; in the other order the grid would
    // show the content from before the refresh.
    grid->GetData()->Fill();
    grid->RefillRows();
    return Outcome::kNext;
}

Outcome ClearControlAction(const ActionCall& call) {
    if (Count(call) != 1) {
        Log("ClearControl", "Invalid parameters.");
        return Outcome::kNext;
    }
    ClearControl(Argument(call, 0));
    return Outcome::kNext;
}

Outcome RemoveData(const ActionCall& call) {
    if (Count(call) != 2) {
        Log("RemoveData", "Invalid parameters.");
        return Outcome::kNext;
    }
    CStdStr row;
    if (Resolve(Argument(call, 1), row)) {
        RemoveControlData(Argument(call, 0), row, false);
    }
    return Outcome::kNext;
}

// The first and last index of a row or column argument: "*" all of the count, else the number
// alone. False for a number below 0.
bool IndexRange(const CStdStr& argument, long count, long& first, long& last) {
    // With a count of 0 this gives first 0 and last -1 and still returns true, so the caller has
    // to reject a negative last index itself.
    if (argument == "*") {
        first = 0;
        last = count - 1;
        return true;
    }
    // Text without a leading number counts as index 0, because atol returns 0 for it. The count is
    // not consulted for a single number; the caller must compare the index with its own limits.
    first = last = std::atol(argument.c_str());
    return first >= 0;
}

// Where field n of an item's text stands: its start and length. Fields are separated by "|"; a
// field that begins with a double or single quote runs to the matching quote, "|" inside it
// included. False when the text has fewer fields.
bool FieldSpan(const CStdStr& item, size_t field, size_t& start, size_t& length) {
    // Example: in a|'b|c'|d field 1 starts at 2. Its quote closes at 6, so the search for the next
    // bar begins at 7 and finds one there, giving start 2 and length 5. The quotes belong to the
    // span.
    size_t at = 0;
    for (size_t n = 0;; ++n) {
        size_t end = at;
        // Only a quote at the very start of a field counts; one further inside is ordinary text.
        // The size test covers an empty last field, where there is no character to look at.
        if (end < item.size() && (item[end] == '"' || item[end] == '\'')) {
            const size_t close = item.find(item[end], end + 1);
            end = close == CStdStr::npos ? item.size() : close + 1;
        }
        // Without a further bar find gives npos, the largest possible value, and min turns that
        // into the end of the text.
        end = std::min(item.find('|', end), item.size());
        if (n == field) {
            start = at;
            length = end - at;
            return true;
        }
        // The end of the text was reached without a bar, so this was the last field. A bar as the
        // last character does open one more: "a|" has an empty field 1 with start 2 and length 0,
        // and empty text has just field 0.
        if (end >= item.size()) {
            return false;
        }
        at = end + 1;
    }
}

// Replaces field n of the item's text, adding empty fields first where the item has fewer.
void ReplaceField(CStdStr& item, size_t field, const CStdStr& value) {
    size_t start = 0;
    size_t length = 0;
    while (!FieldSpan(item, field, start, length)) {
        item += '|';
    }
    // The span includes any quotes, so a quoted field loses them unless the new value brings its
    // own.
    item.replace(start, length, value);
}

Outcome UpdateListValue(const ActionCall& call) {
    if (Count(call) != 4) {
        Log("UpdateListValue", "Invalid parameters.");
        return Outcome::kNext;
    }
    auto* list = dynamic_cast<ListBox*>(WindowRegistry::FindWindow(Argument(call, 0)));
    CStdStr rows;
    CStdStr columns;
    CStdStr text;
    if (list == nullptr || !Resolve(Argument(call, 1), rows) ||
        !Resolve(Argument(call, 2), columns) || !Resolve(Argument(call, 3), text)) {
        return Outcome::kNext;
    }
    list->FinishFill();
    BoxData* data = list->GetData();
    if (data == nullptr) {
        return Outcome::kNext;
    }
    // The work is done on a copy, which goes back through SetItems at the end; a call rejected
    // further down leaves the list's data unchanged.
    std::vector<CStdStr> items = data->GetItems();
    // The first item stands for all rows: its number of fields is the limit for the column index,
    // even where other rows have more or fewer.
    const long fieldCount =
        items.empty() ? 0 : static_cast<long>(SplitItemFields(items.front()).size());
    // "*" for the columns means the columns of the control, or the fields of the first item where
    // the control reports none.
    const long columnCount = list->GetColumnCount() > 0 ? list->GetColumnCount() : fieldCount;
    long firstRow = 0;
    long lastRow = 0;
    long firstColumn = 0;
    long lastColumn = 0;
    const std::vector<CStdStr> values = SplitAtBars(text);
    // Testing the last index against the limits is enough: for a single number first and last are
    // equal, and for "*" first is 0. An empty list fails both ways, as "*" gives -1 and any number
    // is at least the size 0.
    if (!IndexRange(rows, static_cast<long>(items.size()), firstRow, lastRow) ||
        !IndexRange(columns, columnCount, firstColumn, lastColumn) || values.empty() ||
        lastColumn < 0 || lastColumn >= fieldCount || lastRow < 0 ||
        lastRow >= static_cast<long>(items.size())) {
        return Outcome::kNext;
    }
    // The values run along each row and then down, and stop when they are used up. With two rows,
    // two columns and a|b|c, row 0 gets a and b, row 1 gets c in column 0 and keeps its old column
    // 1.
    size_t next = 0;
    for (long row = firstRow; row <= lastRow && next < values.size(); ++row) {
        for (long column = firstColumn; column <= lastColumn && next < values.size(); ++column) {
            ReplaceField(items[static_cast<size_t>(row)], static_cast<size_t>(column),
                         values[next++]);
        }
    }
    data->SetItems(items);
    // With true the list is filled at once and not in the background, so the next script line
    // already finds the new rows.
    list->FillItems(true);
    return Outcome::kNext;
}

Outcome AddValue(const ActionCall& call) {
    if (Count(call) < 2 || Count(call) > 4) {
        Log("AddValue", "Invalid parameters.");
        return Outcome::kNext;
    }
    const bool trimSpace = Count(call) == 4 && Is(Argument(call, 3), "trimSpace");
    CStdStr joined;
    // The split comes before resolving here, so each part is resolved by itself, and one that
    // cannot be resolved goes in as written without spoiling the others.
    const std::vector<CStdStr> parts = SplitAtBars(Argument(call, 1));
    for (size_t i = 0; i < parts.size(); ++i) {
        CStdStr part = ResolvedOrAsWritten(parts[i]);
        if (trimSpace) {
            // This takes out every space and not just those at the ends: " a b " becomes "ab".
            part.erase(std::remove(part.begin(), part.end(), ' '), part.end());
        }
        // The bar goes before each part except the first, so empty parts keep their place: "a||b"
        // is joined to "a||b" again.
        joined += (i > 0 ? "|" : "") + part;
    }
    // The word counts only in a call of exactly three arguments. The fourth argument is the place
    // of "trimSpace", so a call that trims is never a soft refresh.
    const bool softRefresh = Count(call) == 3 && Is(Argument(call, 2), "softRefresh");
    AddControlValue(Argument(call, 0), NlsFile::Resolve(joined), softRefresh);
    return Outcome::kNext;
}

Outcome ShowMenu(const ActionCall& call) {
    if (Count(call) != 1) {
        return Outcome::kNext;
    }
    auto* menu = dynamic_cast<DropdownMenu*>(WindowRegistry::FindWindow(Argument(call, 0)));
    if (menu == nullptr) {
        Log("ShowMenu", "Window is invalid : " + Argument(call, 0));
        return Outcome::kNext;
    }
    menu->ShowMenu();
    return Outcome::kNext;
}

// EnableWindow and ShowWindow: the window named by the first argument, "true" for on.
Outcome SwitchWindow(const ActionCall& call, const char* action, bool (wxWindow::*change)(bool)) {
    // The second argument is compared with "true" alone, so any other text switches the window
    // off.
    if (Count(call) != 2) {
        Log(action, "Invalid parameters.");
        return Outcome::kNext;
    }
    wxWindow* window = WindowRegistry::FindWindow(Argument(call, 0));
    if (window == nullptr) {
        Log(action, "Window is invalid : " + Argument(call, 0));
        return Outcome::kNext;
    }
    (window->*change)(Is(Argument(call, 1), "true"));
    return Outcome::kNext;
}

Outcome EnableWindow(const ActionCall& call) {
    // Enable and Show are virtual in wxWindow, so the call through the member pointer still
    // reaches the override of the actual control.
    return SwitchWindow(call, "EnableWindow", &wxWindow::Enable);
}

Outcome ShowWindow(const ActionCall& call) {
    return SwitchWindow(call, "ShowWindow", &wxWindow::Show);
}

Outcome HideMainFrame(const ActionCall&) {
    if (wxWindow* frame = MainFrame(); frame != nullptr) {
        frame->Hide();
    }
    return Outcome::kNext;
}

Outcome ShowMainFrame(const ActionCall&) {
    if (wxWindow* frame = MainFrame(); frame != nullptr) {
        frame->Show();
    }
    return Outcome::kNext;
}

Outcome PopupWindowAction(const ActionCall& call) {
    BaseApp* application = ScriptControl::GetApplication();
    // A missing application is logged with the same words as a wrong count; the popup cannot be
    // built without one.
    if (Count(call) != 1 || application == nullptr) {
        Log("PopupWindow", "Invalid parameters.");
        return Outcome::kNext;
    }
    // The popup is a local object shown modally: the script waits here until it is closed, and it
    // is destroyed when the handler returns.
    PopupWindow popup(call.runner, Argument(call, 0), application);
    popup.ShowModal();
    return Outcome::kNext;
}

Outcome ChangeWindow(const ActionCall& call) {
    if (Count(call) < 2 || Count(call) > 3) {
        Log("ChangeWindow", "Invalid parameters.");
        return Outcome::kNext;
    }
    // Only "capture" as the third argument asks for the replaced window to be remembered, which is
    // what GoBack later relies on.
    ScriptControl::ChangeWindow(call.runner, Argument(call, 0), Argument(call, 1),
                                Count(call) == 3 && Is(Argument(call, 2), "capture"));
    return Outcome::kNext;
}

// Shows again the window that the last capturing ChangeWindow replaced, in its place.
Outcome GoBack(const ActionCall& call) {
    BaseApp* application = ScriptControl::GetApplication();
    if (application == nullptr || application->GetWindowHistory().empty()) {
        return Outcome::kNext;
    }
    std::vector<CStdStr>& history = application->GetWindowHistory();
    // This has to be a copy, since pop_back destroys the element. The entry is used up even if it
    // then turns out to be malformed.
    const CStdStr entry = history.back();
    history.pop_back();
    // An entry reads window,place: in "PageA,Right" the comma is at 5, which gives "PageA" and
    // "Right". Without a comma substr takes the whole text as the window and the place stays
    // empty, which is logged below.
    const size_t comma = entry.find(',');
    const CStdStr window = entry.substr(0, comma);
    const CStdStr place = comma == CStdStr::npos ? CStdStr() : entry.substr(comma + 1);
    if (window.empty() || place.empty()) {
        Log("GoBack", "Problem with stored windows.");
        return Outcome::kNext;
    }
    // Going back captures nothing, so several GoBack calls in a row step through the history and
    // do not swing between two windows.
    ScriptControl::ChangeWindow(call.runner, window, place, false);
    return Outcome::kNext;
}

Outcome SetFocus(const ActionCall& call) {
    if (Count(call) != 1) {
        Log("SetFocus", "Invalid parameters.");
        return Outcome::kNext;
    }
    wxWindow* window = WindowRegistry::FindWindow(Argument(call, 0));
    if (window == nullptr) {
        Log("SetFocus", "Control is invalid : " + Argument(call, 0));
    } else if (auto* address = dynamic_cast<IPAddressBox*>(window); address != nullptr) {
        // An address box is made of several fields, so the focus goes to the first of them and not
        // to the box around them.
        address->FocusFirstField();
    } else {
        window->SetFocus();
    }
    return Outcome::kNext;
}

// Runs the section named by the argument (keep off) and the lines it collected; a run that Break
// stopped stops this one too.
Outcome RunSection(const ActionCall& call) {
    if (Count(call) != 1) {
        return Outcome::kNext;
    }
    ScriptControl::parseSection(Argument(call, 0), false);
    return ScriptControl::RunScript(call.runner) ? Outcome::kNext : Outcome::kStop;
}

// MoveWindow and MoveWindowEx: the window at (x, y) in its parent, keeping its size; mirrored
// for a right-to-left language when asked.
Outcome Move(const ActionCall& call, bool mirrored) {
    if (Count(call) != 3) {
        return Outcome::kNext;
    }
    wxWindow* window = WindowRegistry::FindWindow(Argument(call, 0));
    if (window == nullptr) {
        return Outcome::kNext;
    }
    // Text without a number gives 0 for the coordinate, as atoi does.
    int x = std::atoi(Argument(call, 1).c_str());
    const int y = std::atoi(Argument(call, 2).c_str());
    if (mirrored && IsRtlLanguage(NlsFile::GetLanguage())) {
        const int parentWidth =
            window->GetParent() != nullptr ? window->GetParent()->GetClientSize().x : 0;
        // The distance from the left edge becomes the distance from the right edge. In a parent
        // 400 wide, a window 100 wide with x 20 moves to 400 - 20 - 100 = 280 and so ends 20
        // before the right edge.
        x = (parentWidth != 0 ? parentWidth : x) - x - window->GetClientSize().x;
    }
    window->Move(x, y);
    return Outcome::kNext;
}

Outcome MoveWindow(const ActionCall& call) {
    return Move(call, false);
}

Outcome MoveWindowEx(const ActionCall& call) {
    return Move(call, true);
}

// A page gets that scrollable area; any other window that size at its place.
Outcome ResizeWindow(const ActionCall& call) {
    if (Count(call) != 3) {
        return Outcome::kNext;
    }
    wxWindow* window = WindowRegistry::FindWindow(Argument(call, 0));
    if (window == nullptr) {
        return Outcome::kNext;
    }
    const int width = std::atoi(Argument(call, 1).c_str());
    const int height = std::atoi(Argument(call, 2).c_str());
    if (auto* page = dynamic_cast<ChildWindow*>(window); page != nullptr) {
        page->SetVirtualSize(width, height);
    } else {
        window->SetSize(width, height);
    }
    return Outcome::kNext;
}

// ---- Printers, help, programs and folders ----

Outcome SetDefaultPrinter(const ActionCall& call) {
    CStdStr printer;
    if (Count(call) == 1 && Resolve(Argument(call, 0), printer)) {
        platform::SetDefaultPrinter(printer.c_str());
    }
    return Outcome::kNext;
}

Outcome PrintTestPage(const ActionCall& call) {
    if (Count(call) < 1 || Count(call) > 2) {
        return Outcome::kNext;
    }
    CStdStr printer;
    if (!Resolve(Argument(call, 0), printer)) {
        return Outcome::kNext;
    }
    // With the printer alone the page of PrinterOp is printed; a second argument names a picture
    // to print in its place.
    if (Count(call) == 1) {
        PrinterOp::PrintTestPage(printer);
        return Outcome::kNext;
    }
    CStdStr picture;
    // Only wxPRINTER_ERROR is logged; a print job that the user cancelled has its own result in
    // wxWidgets and passes silently.
    if (Resolve(Argument(call, 1), picture) &&
        PrintPictureTestPage(printer, picture) == wxPRINTER_ERROR) {
        GetDebugLog() << "ScriptControl::RunScript:PrintImageTestPage: Printer not setup properly"
                      << std::endl;
    }
    return Outcome::kNext;
}

Outcome OpenHelp(const ActionCall& call) {
    CStdStr file;
    if (Count(call) == 3 && Resolve(Argument(call, 0), file)) {
        OpenHelpFile(0, file, static_cast<uint32_t>(std::atoi(Argument(call, 1).c_str())),
                     std::atoi(Argument(call, 2).c_str()));
    }
    return Outcome::kNext;
}

// The answer of the shell's ShellExecute from which on a program was started.
constexpr int kShellStarted = 32;
// The error code of a start through the shell that failed.
constexpr int kShellFailed = -1;

// Opens the program file through the shell (see RunProgram); the error code, 0 when started.
int OpenThroughShell(const CStdStr& program, const CStdStr& commandLine) {
    int answer = platform::ShellExecute(0, "open", program, "", "", platform::kSwShowNormal);
    GetDebugLog() << "ScriptControl::RunScript:RunProgramShell: Real Error code '" << answer
                  << "' was returned by " << commandLine << std::endl;
    // No program is associated with this kind of file, so a second try uses the verb "openas",
    // with which Windows lets the user choose one. Its answer replaces the first, and the start
    // has failed only if this try fails too.
    if (answer == platform::kSeErrNoAssoc) {
        platform::ShellExecuteInfo info;
        info.mask = platform::kSeeMaskNoAsync;
        info.verb = "openas";
        info.file = platform::GetShortPathName(program);
        info.show = platform::kSwShowNormal;
        platform::ShellExecuteEx(&info);
        answer = info.instApp;
    }
    // The caller learns only whether it worked: an answer of 2 becomes -1, one of 42 becomes 0.
    // The number from the first try is found in the log line above.
    return answer < kShellStarted ? kShellFailed : 0;
}

// RunProgram and RunProgramAsUser: program (R), mode, parameters (R), message (L), title (L).
Outcome Run(const ActionCall& call, bool asUser) {
    if (Count(call) < 1 || Count(call) > 5) {
        return Outcome::kNext;
    }
    CStdStr program;
    if (!Resolve(Argument(call, 0), program)) {
        return Outcome::kNext;
    }
    // The path is made absolute before it is checked, so the file tested here is the same one that
    // the command line names, whatever the current folder is later.
    const CStdStr full = platform::GetFullPathName(program);
    if (!FileOp::FileExists(PathObject(full))) {
        Log("RunProgram-RunProgramAsUser", "Invalid Command Path '" + full + "'");
        return Outcome::kNext;
    }
    CStdStr parameters;
    // Parameters that are given but cannot be resolved cancel the start, so the program does not
    // run without them.
    if (Count(call) >= 3 && !Resolve(Argument(call, 2), parameters)) {
        return Outcome::kNext;
    }
    // The quotes keep a path with spaces in one piece: C:\Program Files\a.exe with the parameter
    // /s becomes "C:\Program Files\a.exe" /s.
    CStdStr commandLine = "\"" + full + "\"";
    if (!parameters.empty()) {
        commandLine += " " + parameters;
    }
    const CStdStr mode = Count(call) >= 2 ? Argument(call, 1) : CStdStr();
    int error = 0;
    if (Is(mode, "shell")) {
        error = OpenThroughShell(full, commandLine);
    } else {
        // This test stands before the token is fetched, so its early return has no handle to
        // close.
        if (!Launcher::AcceptsParameters(full, parameters)) {
            return Outcome::kNext;
        }
        // From here to CloseTokenHandle there must be no return, or the token handle would leak.
        // The null token also serves as the mark that there is nothing to close.
        const platform::TokenHandle token =
            asUser ? RunProgramAction::GetLimitedUserToken() : platform::kNullTokenHandle;
        // Any mode other than "shell" and "wait", and a missing one too, starts the program and
        // goes on with the script without waiting for it.
        if (Is(mode, "wait")) {
            // The call needs a place for the exit code, but it is not read afterwards; success is
            // judged by the call's return value alone.
            uint32_t exitCode = 0;
            error = static_cast<int>(Launcher::SpawnAndWait(commandLine.c_str(), true, exitCode,
                                                            true, token, platform::kSwShowNa,
                                                            Launcher::kActionCreationFlags, true));
        } else {
            error = static_cast<int>(Launcher::Spawn(commandLine.c_str(), true, token, 0,
                                                     Launcher::kActionCreationFlags));
        }
        if (token != platform::kNullTokenHandle) {
            platform::CloseTokenHandle(token);
        }
    }
    if (error == 0) {
        return Outcome::kNext;
    }
    Log("RunProgram-RunProgramAsUser", "Error code '" + std::to_string(error) +
                                           "' was returned when running the program " +
                                           commandLine);
    // The user sees a box only when both message and title are given; with fewer arguments the
    // failure is found in the log alone.
    if (Count(call) == 5) {
        MessageDialog(nullptr, NlsFile::Resolve(Argument(call, 3)),
                      NlsFile::Resolve(Argument(call, 4)), kErrorIconStyle)
            .ShowModal();
    }
    return Outcome::kNext;
}

Outcome RunProgram(const ActionCall& call) {
    return Run(call, false);
}

Outcome RunProgramAsUser(const ActionCall& call) {
    return Run(call, true);
}

Outcome RunShell(const ActionCall& call) {
    CStdStr document;
    // An empty document never reaches the shell. The shell's answer is not looked at, so a failure
    // to open leaves no trace here.
    if (Count(call) == 1 && Resolve(Argument(call, 0), document) && !document.empty()) {
        platform::ShellExecute(0, "open", document, "", "", platform::kSwShowNormal);
    }
    return Outcome::kNext;
}

// Whether the folder (full, without a trailing backslash) is one that DeleteDir never empties: a
// drive or share root, the Windows or system folder, Program Files (either of them) or the
// temporary folder itself.
bool IsProtectedFolder(const CStdStr& folder) {
    PathObject path;
    path.SetDir(folder);
    CStdStr root;
    CStdStr rest;
    const bool rooted = path.SplitRoot(root, rest);
    // Refused here are an empty name, a path with nothing after its root, and a path that begins
    // with two backslashes but in which SplitRoot finds no root. Calling rfind with position 0
    // tests only the start of the text.
    if (folder.empty() || rest.empty() || rest == "\\" ||
        (!rooted && folder.rfind("\\\\", 0) == 0)) {
        return true;
    }
    // SystemPath gives one Program Files folder, and the other is derived from its name. From
    // C:\Program Files the suffix is added; from C:\Program Files (x86), 22 characters, the last 6
    // are cut off, which leaves the 16 of C:\Program Files.
    const CStdStr programFiles = SystemPath(SystemPath::kProgramFilesFolder).GetDir();
    const CStdStr x86 = " (x86)";
    const CStdStr protectedFolders[] = {
        SystemPath(SystemPath::kWindowsFolder).GetDir(),
        SystemPath(SystemPath::kSystemFolder).GetDir(),
        SystemPath(SystemPath::kTempFolder).GetDir(),
        programFiles,
        programFiles + x86,
        programFiles.Right(x86.size()) == x86 ? programFiles.Left(programFiles.size() - x86.size())
                                              : programFiles,
    };
    for (const CStdStr& other : protectedFolders) {
        // Only the folder itself is compared, so a folder below one of these, such as one inside
        // the temporary folder, is not refused. The match is on text, which is why DeleteDir first
        // brings the path to its full form.
        if (platform::EqualIgnoringCase(folder, other)) {
            return true;
        }
    }
    return false;
}

Outcome DeleteDir(const ActionCall& call) {
    CStdStr given;
    if (Count(call) != 1 || !Resolve(Argument(call, 0), given)) {
        return Outcome::kNext;
    }
    // Empty text stays empty and is not turned into a full path, so that IsProtectedFolder can
    // recognise and refuse it.
    CStdStr folder = given.empty() ? CStdStr() : CStdStr(platform::GetFullPathName(given));
    while (folder.size() > 1 && folder.back() == '\\') {
        folder.pop_back();
    }
    // The check runs on the full path, so relative parts are already worked out:
    // C:\Windows\Temp\.. is compared as C:\Windows. The log shows the text as the script gave it.
    if (IsProtectedFolder(folder)) {
        Log("DeleteDir", "Refused to delete folder '" + given + "'");
        return Outcome::kNext;
    }
    PathObject path;
    path.SetDir(folder);
    WipeOutDirectory(path);
    return Outcome::kNext;
}

Outcome Break(const ActionCall&) {
    return Outcome::kStop;
}

// A tree action: the tree controls run it; without them it does nothing.
Outcome TreeAction(const ActionCall& call) {
    if (LineTreeHooks* hooks = LineTreeHooks::Get(); hooks != nullptr) {
        // The name goes along because all tree actions arrive here and RunAction chooses by it.
        // Its result is dropped: the script goes on whether or not the action was known or did
        // anything.
        hooks->RunAction(call.runner, call.name, call.arguments);
    }
    return Outcome::kNext;
}

// The actions in the order they are tried.
constexpr Action kActions[] = {
    {"Break", Break},
    {"ExitApp", ExitApp},
    {"ShowMessage", ShowMessage},
    {"SetValue", SetValue},
    {"SetStyle", SetStyle},
    {"SetCaption", SetCaption},
    {"SetMaxSize", SetMaxSize},
    {"SetBoxParameters", SetBoxParameters},
    {"RefreshGrid", RefreshGrid},
    {"ClearControl", ClearControlAction},
    {"RemoveData", RemoveData},
    {"UpdateListValue", UpdateListValue},
    {"AddValue", AddValue},
    {"EnableWindow", EnableWindow},
    {"HideMainFrame", HideMainFrame},
    {"ShowMainFrame", ShowMainFrame},
    {"ShowWindow", ShowWindow},
    {"PopupWindow", PopupWindowAction},
    {"ChangeWindow", ChangeWindow},
    {"ShowMenu", ShowMenu},
    {"GoBack", GoBack},
    {"SetFocus", SetFocus},
    {"AddTreeItem", TreeAction},
    {"ChangeTreeWindow", TreeAction},
    {"SaveTree", TreeAction},
    {"SetTreeItemText", TreeAction},
    {"DeleteTreeItem", TreeAction},
    {"EnableTreeItem", TreeAction},
    {"ExpandTreeItem", TreeAction},
    {"CheckTreeItem", TreeAction},
    {"CheckEntireTree", TreeAction},
    {"SelectTreeItem", TreeAction},
    {"RunSection", RunSection},
    {"MoveWindow", MoveWindow},
    {"MoveWindowEx", MoveWindowEx},
    {"ResizeWindow", ResizeWindow},
    {"SetDefaultPrinter", SetDefaultPrinter},
    {"PrintTestPage", PrintTestPage},
    {"OpenHelpFile", OpenHelp},
    {"RunProgram", RunProgram},
    {"RunProgramAsUser", RunProgramAsUser},
    {"RunShell", RunShell},
    {"ToggleTreeItems", TreeAction},
    {"ReparentTreeItem", TreeAction},
    {"HideTreeItem", TreeAction},
    {"SetTreeItemDep", TreeAction},
    {"DeleteDir", DeleteDir},
    {"SetTreeItemAttrib", TreeAction},
};

}  // namespace

// The outcome is written only when a name matches. On false it keeps whatever the caller put
// there, so it must not be taken as a result.
bool Run(const ActionCall& call, Outcome& outcome) {
    for (const Action& action : kActions) {
        // Whole names are compared, so "MoveWindow" does not catch "MoveWindowEx" although it
        // stands before it in the table.
        if (platform::EqualIgnoringCase(call.name, action.name)) {
            outcome = action.run(call);
            return true;
        }
    }
    return false;
}

}  // namespace ScriptActions
