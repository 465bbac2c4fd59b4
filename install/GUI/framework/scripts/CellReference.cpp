/*
 * Turns a reference written as text into the text of a control or of its cells. The first
 * character is dropped unread; what follows is either a control's name, or ":column:name" or
 * ":row-column:name", where "*" stands for all rows or all columns of a list. The control is
 * looked up by name in WindowRegistry, and its actual type decides whether list or combo rules
 * apply. Most failures are logged with the whole reference, and the result is then the empty text.
 */
#include "framework/scripts/CellReference.h"

#include <cstdlib>

#include "core/DebugLogger.h"
#include "framework/controls/ComboBox.h"
#include "framework/controls/ListBox.h"
#include "framework/controls/WindowRegistry.h"

namespace {

// A row or a column of a reference: a number, or all.
struct Index {
    // When set, number is 0 and does not name a row or column.
    bool all = false;
    int number = 0;
};

// Numbers count from 0. Text that does not start with a number also reads as 0, so in "-3" the
// missing row means row 0.
Index ReadIndex(const CStdStr& text) {
    if (text == "*") {
        return {true, 0};
    }
    return {false, std::atoi(text.c_str())};
}

// Logs the message of a reference that cannot be resolved; the result is the empty text.
CStdStr Unresolved(const char* format, const CStdStr& reference) {
    DebugLogger& log = GetDebugLogger();
    // The line logged is this one for every failure, so only the message tells the cases apart.
    log.SetSource(__LINE__, __FILE__, "ExprTree::ResolveStringExpr");
    log.LogMessage(0, format, reference.c_str());
    return CStdStr();
}

// Each of these formats has exactly one %s, for the whole reference; Unresolved passes no other
// argument.
constexpr char kNoControl[] = "%s does not have a valid control name. Empty string is its result.";
constexpr char kBadFormat[] = "%s has an incorrect format. Empty string is its result.";
constexpr char kAllCells[] = "%s[*][*] is not supported. Result of this expr is an empty string.";
constexpr char kListEmpty[] =
    "<%s> could not be resolved: listbox empty. Empty string is its result.";
constexpr char kColumnPast[] =
    "<%s> could not be resolved: column is bigger than the number available on the listbox.";
constexpr char kRowEmpty[] =
    "<%s> could not be resolved: No value on the columns of this listbox. Empty string is its "
    "result.";
constexpr char kRowPast[] =
    "<%s> could not be resolved: row is bigger than the number available on it. Empty string "
    "is its result.";

// The texts of the cells that can be read, joined by "|"; empty when none could.
template <class ReadCell>
CStdStr JoinCells(int count, ReadCell readCell, bool& any) {
    CStdStr joined;
    // Tells a list whose cells are blank, which is a valid result, from one where no cell could be
    // read.
    any = false;
    for (int i = 0; i < count; ++i) {
        CStdStr text;
        if (readCell(i, text)) {
            // Asks whether a cell was read, not whether joined has text: cells "" and "b" give
            // "|b". A cell that cannot be read leaves no gap: "a", unreadable, "c" give "a|c".
            if (any) {
                joined += "|";
            }
            joined += text;
            any = true;
        }
    }
    return joined;
}

// Without a row the selected one is used; a "*" row or column joins cells; two numbers name a
// single cell. Row and column are checked against the list's counts, so with 3 columns, column 3
// is already past the end.
CStdStr ResolveList(const ListBox& list, bool hasRow, Index row, Index column,
                    const CStdStr& reference) {
    const int rows = list.GetItemCount();
    const int columns = list.GetColumnCount();
    bool any = false;
    if (row.all && column.all) {
        return Unresolved(kAllCells, reference);
    }
    if (!hasRow) {
        long selected = -1;
        // Walks through the whole selection and keeps the last row: with rows 1 and 4 selected,
        // row 4 is used.
        for (long next = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); next >= 0;
             next = list.GetNextItem(next, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
            selected = next;
        }
        if (selected < 0) {
            // No selection is an ordinary state, not a faulty reference, so nothing is logged.
            return CStdStr();
        }
        // The row comes from the list itself and needs no check; the column is still checked
        // below.
        row = {false, static_cast<int>(selected)};
    } else if (row.all) {
        if (column.number >= columns) {
            return Unresolved(kColumnPast, reference);
        }
        const CStdStr joined = JoinCells(
            rows, [&](int r, CStdStr& text) { return list.GetItemText(r, column.number, text); },
            any);
        // A list without rows ends here too, as no cell is read.
        return any ? joined : Unresolved(kListEmpty, reference);
    } else if (column.all) {
        if (row.number >= rows) {
            return Unresolved(kRowPast, reference);
        }
        const CStdStr joined = JoinCells(
            columns, [&](int c, CStdStr& text) { return list.GetItemText(row.number, c, text); },
            any);
        return any ? joined : Unresolved(kRowEmpty, reference);
    } else if (row.number >= rows) {
        return Unresolved(kRowPast, reference);
    }
    if (column.number >= columns) {
        return Unresolved(kColumnPast, reference);
    }
    CStdStr text;
    list.GetItemText(row.number, column.number, text);
    return text;
}

// Reads a field of the selected item; a row in the reference has no effect. Failures give the
// empty text without a log entry.
CStdStr ResolveCombo(const ComboBox& combo, Index column) {
    CStdStr text;
    if (column.all || !combo.GetItemField(combo.GetSelection(), column.number, text)) {
        return CStdStr();
    }
    return text;
}

}  // namespace

CStdStr CellReference::Resolve(const CStdStr& reference) {
    // An empty reference has no first character to drop.
    const CStdStr rest = reference.substr(reference.empty() ? 0 : 1);
    if (rest.empty() || rest[0] != ':') {
        if (WindowRegistry::FindWindow(rest) == nullptr) {
            return Unresolved(kNoControl, reference);
        }
        return WindowRegistry::GetText(WindowRegistry::GetId(rest));
    }
    // The last colon separates subscript and name. In ":2-1:List1" it is at 4, so the subscript is
    // "2-1", the name "List1", the row 2 and the column 1. If the last colon is also the first,
    // there is no subscript.
    const size_t last = rest.rfind(':');
    if (last == 0) {
        return Unresolved(kBadFormat, reference);
    }
    const CStdStr subscript = rest.substr(1, last - 1);
    const CStdStr name = rest.substr(last + 1);
    const size_t dash = subscript.find('-');
    const bool hasRow = dash != CStdStr::npos;
    const Index row = hasRow ? ReadIndex(subscript.substr(0, dash)) : Index{};
    Index column = ReadIndex(hasRow ? CStdStr(subscript.substr(dash + 1)) : subscript);
    if (!hasRow) {
        column.all = false;  // a column alone reads "*" as 0
    }

    // An unknown name gives null, which both casts pass on as null, so it ends in the same message
    // as a control that is neither list nor combo.
    wxWindow* control = WindowRegistry::FindWindow(name);
    if (const auto* list = dynamic_cast<const ListBox*>(control)) {
        return ResolveList(*list, hasRow, row, column, reference);
    }
    if (const auto* combo = dynamic_cast<const ComboBox*>(control)) {
        return ResolveCombo(*combo, column);
    }
    return Unresolved(kNoControl, reference);
}
