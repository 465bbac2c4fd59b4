/*
 * Fills a map from style words to numbers and reads it, one word at a time or as a "|" list. Build
 * detects the running system, enters the extended styles under its family's prefix, then the fixed
 * list. Find looks up one exact name; ScriptStyle splits its text, raises each word to upper case
 * and combines what Find gives. Build must run before the lookups, since an unfilled table knows
 * no name.
 */
#include "framework/base/StyleNameTable.h"

#include <vector>

#include "core/OSInfo.h"
#include "core/Tokenizer.h"

namespace {

// A number means something only for its kind of window: 0x10 is TE_READONLY, GA_PROGRESSBAR,
// LC_LIST and CB_READONLY alike, so a number cannot be turned back into one name.
struct StyleName {
    const char* name;
    int32_t value;
};

// The Windows extended styles, entered with the prefix of the running family.
constexpr StyleName kExtendedStyles[] = {
    {"WS_EX_LEFTSCROLLBAR", 0x4000}, {"WS_EX_RTLREADING", 0x2000},        {"WS_EX_RIGHT", 0x1000},
    {"WS_EX_LAYOUTRTL", 0x400000},   {"WS_EX_NOINHERITLAYOUT", 0x100000},
};

// The toolkit's styles by their 2.4 numbers, the splitter modes, the image types and TE_NUMBER,
// in the order they are entered.
constexpr StyleName kStyles[] = {
    {"DEFAULT_FRAME_STYLE", 0x20400E40},
    {"ICONIZE", 0x4000},
    {"TE_MULTILINE", 0x20},
    {"TE_READONLY", 0x10},
    {"TE_PASSWORD", 0x800},
    {"SIMPLE_BORDER", 0x2000000},
    {"GA_PROGRESSBAR", 0x10},
    {"GA_SMOOTH", 0x20},
    // The program's own: an edit box that takes only digits and control characters.
    {"TE_NUMBER", 0x1},
    {"TE_LINEWRAP", 0x4000},
    {"LC_LIST", 0x10},
    {"LC_REPORT", 0x20},
    {"LC_ICON", 0x4},
    {"LC_SMALL_ICON", 0x8},
    {"LC_ALIGN_LEFT", 0x80},
    {"LC_ALIGN_TOP", 0x40},
    {"LC_ALIGN_TOP", 0x40},
    {"LC_AUTOARRANGE", 0x100},
    {"LC_EDIT_LABELS", 0x400},
    {"LC_NO_HEADER", 0x800},
    {"LC_SINGLE_SEL", 0x2000},
    {"LC_SORT_ASCENDING", 0x4000},
    {"LC_SORT_DESCENDING", 0x8000},
    {"LC_HRULES", 0x2},
    {"LC_VRULES", 0x1},
    {"DOUBLE_BORDER", 0x10000000},
    {"SUNKEN_BORDER", 0x8000000},
    {"RAISED_BORDER", 0x4000000},
    {"SIMPLE_BORDER", 0x2000000},
    {"STATIC_BORDER", 0x1000000},
    {"NO_BORDER", 0x200000},
    {"NO_3D", 0x800000},
    {"STAY_ONTOP", 0x8000},
    {"CAPTION", 0x20000000},
    {"SYSTEM_MENU", 0x800},
    {"MINIMIZE_BOX", 0x400},
    {"MAXIMIZE_BOX", 0x200},
    // Splitter modes.
    {"SPLIT_VERTICAL", 2},
    {"SPLIT_HORIZONTAL", 1},
    {"SP_3D", 0x300},
    {"SP_3DSASH", 0x100},
    {"SP_3DBORDER", 0x200},
    {"SP_FULLSASH", 0x400},
    {"SP_BORDER", 0x20},
    {"SP_NOBORDER", 0},
    {"SP_NOSASH", 0x10},
    {"SP_PERMIT_UNSPLIT", 0x40},
    {"SP_LIVE_UPDATE", 0x80},
    // Image types.
    {"BMP", 1},
    {"JPG", 17},
    {"RB_GROUP", 0x4},
    {"CB_READONLY", 0x10},
    {"CB_SORT", 0x8},
    {"CB_DROPDOWN", 0x20},
    {"CB_SIMPLE", 0x4},
    {"TR_NO_BUTTONS", 0},
    {"TR_HAS_BUTTONS", 0x1},
    {"TR_NO_LINES", 0x4},
    {"TR_HIDE_ROOT", 0x800},
    {"TR_LINES_AT_ROOT", 0x8},
    {"TR_ROW_LINES", 0x400},
    {"TR_SINGLE", 0},
    {"TR_MULTIPLE", 0x20},
    {"HW_SCROLLBAR_AUTO", 0x4},
    {"HW_SCROLLBAR_NEVER", 0x2},
};

// The prefix of the extended-style names on the running system; null when its family has none.
const char* FamilyPrefix(const OSInfo& os) {
    if (os.Is9x()) {
        return "9X_";
    }
    if (os.Is2000OrLater()) {
        return "XP2K_";
    }
    if (os.GetType() == OSInfo::kWinNT4) {
        return "NT_";
    }
    // The caller then enters no extended style at all.
    return nullptr;
}

}  // namespace

void StyleNameTable::Build(StyleNameTable& table) {
    const OSInfo os;
    if (const char* prefix = FamilyPrefix(os)) {
        for (const StyleName& style : kExtendedStyles) {
            // With the prefix "NT_", WS_EX_RIGHT is entered as "NT_WS_EX_RIGHT" with 0x1000; the
            // bare name is never entered.
            table.names_.emplace(CStdStr(prefix) + style.name, style.value);
        }
    }
    for (const StyleName& style : kStyles) {
        // emplace leaves an existing entry alone, so the second LC_ALIGN_TOP and SIMPLE_BORDER
        // change nothing and Size counts each once.
        table.names_.emplace(style.name, style.value);
    }
}

std::optional<int32_t> StyleNameTable::Find(std::string_view upperName) const {
    const auto found = names_.find(upperName);
    if (found == names_.end()) {
        return std::nullopt;
    }
    return found->second;
}

// "te_multiline| bogus|TE_READONLY" starts with 0x20, skips the unknown word and ORs in 0x10, for
// 0x30. No words at all give none, as the loop never runs.
std::optional<int32_t> StyleNameTable::ScriptStyle(const CStdStr& names) const {
    std::vector<CStdStr> words;
    Tokenizer(names.c_str(), '|', Tokenizer::kSkipLeadingSpace).GetAllTokens(words);
    std::optional<int32_t> style;
    for (size_t i = 0; i < words.size(); ++i) {
        words[i].MakeUpper();
        const std::optional<int32_t> bits = Find(words[i]);
        if (i == 0 && !bits.has_value()) {
            return std::nullopt;
        }
        if (bits.has_value()) {
            // A name with the number 0, such as SP_NOBORDER, still makes a style: 0, which differs
            // from none.
            style = style.value_or(0) | *bits;
        }
    }
    return style;
}
