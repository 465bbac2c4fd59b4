/*
 * Checks TranslateStyle with two tables: style words as templates write them, and raw numbers that
 * have no word or mix special bits. Words first pass through the style name table, which the
 * fixture builds, and are combined into one number; raw numbers go straight to the translation.
 * The expected values are mostly the toolkit's own constants, so a row follows the toolkit's
 * headers.
 */
#include "framework/StyleTranslation.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/html/htmlwin.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Tokenizer.h"
#include "framework/StyleNameTable.h"
#include "platform/testsupport/MachineTest.h"

namespace {

class StyleTranslationTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        // Must come before any use of StyleOf, which looks its words up in this table.
        StyleNameTable::Build(names_);
    }

    // The template's number of the words joined by "|", as the STYLE property reads them.
    uint32_t StyleOf(const char* words) const {
        // "NO_3D|SUNKEN_BORDER" is split into two words, and their numbers are combined with OR
        // into one style.
        std::vector<CStdStr> pieces;
        Tokenizer(words, '|', Tokenizer::kSkipLeadingSpace).GetAllTokens(pieces);
        uint32_t style = 0;
        for (const CStdStr& piece : pieces) {
            const auto value = names_.Find(piece);
            // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. An
            // unknown word fails the test and then adds no bits.
            EXPECT_TRUE(value.has_value()) << piece;
            // The cast keeps the bit pattern, so a negative number would arrive with its sign bit
            // set.
            style |= static_cast<uint32_t>(value.value_or(0));
        }
        return style;
    }

    StyleNameTable names_;
};

// The kind decides what a word's number becomes: TE_NUMBER is dropped for text controls, and
// combined with SIMPLE_BORDER it leaves the border bit alone.
struct WordsCase {
    StyleKind kind;
    const char* words;
    // A long, as TranslateStyle returns it, so the values compare without conversion.
    long expected;
};

// Every style word of the templates, by the kind of window that reads it, with the bits the
// toolkit in use takes for it.
const WordsCase kWords[] = {
    {StyleKind::kWindow, "SIMPLE_BORDER", wxSIMPLE_BORDER},
    {StyleKind::kWindow, "DOUBLE_BORDER", wxDOUBLE_BORDER},
    {StyleKind::kWindow, "SUNKEN_BORDER", wxSUNKEN_BORDER},
    {StyleKind::kWindow, "RAISED_BORDER", wxRAISED_BORDER},
    {StyleKind::kWindow, "STATIC_BORDER", wxSTATIC_BORDER},
    {StyleKind::kWindow, "NO_BORDER", wxNO_BORDER},
    {StyleKind::kWindow, "NO_3D", 0},
    {StyleKind::kList, "NO_3D|SUNKEN_BORDER|LC_REPORT", wxSUNKEN_BORDER | wxLC_REPORT},
    {StyleKind::kTopLevel, "DEFAULT_FRAME_STYLE", wxDEFAULT_FRAME_STYLE},
    {StyleKind::kTopLevel, "SYSTEM_MENU", wxSYSTEM_MENU | wxCLOSE_BOX},
    {StyleKind::kTopLevel, "CAPTION|MINIMIZE_BOX|MAXIMIZE_BOX",
     wxCAPTION | wxMINIMIZE_BOX | wxMAXIMIZE_BOX},
    {StyleKind::kTopLevel, "STAY_ONTOP|ICONIZE", wxSTAY_ON_TOP | wxICONIZE},
    {StyleKind::kText, "TE_MULTILINE|TE_READONLY", wxTE_MULTILINE | wxTE_READONLY},
    {StyleKind::kText, "TE_PASSWORD", wxTE_PASSWORD},
    {StyleKind::kText, "TE_LINEWRAP", wxTE_CHARWRAP},
    {StyleKind::kText, "TE_NUMBER", 0},
    {StyleKind::kText, "TE_NUMBER|SIMPLE_BORDER", wxSIMPLE_BORDER},
    {StyleKind::kGauge, "GA_PROGRESSBAR|GA_SMOOTH", wxGA_PROGRESS | wxGA_SMOOTH},
    {StyleKind::kList, "LC_LIST", wxLC_LIST},
    {StyleKind::kList, "LC_ICON|LC_SMALL_ICON", wxLC_ICON | wxLC_SMALL_ICON},
    {StyleKind::kList, "LC_ALIGN_LEFT|LC_ALIGN_TOP|LC_AUTOARRANGE",
     wxLC_ALIGN_LEFT | wxLC_ALIGN_TOP | wxLC_AUTOARRANGE},
    {StyleKind::kList, "LC_EDIT_LABELS|LC_NO_HEADER|LC_SINGLE_SEL",
     wxLC_EDIT_LABELS | wxLC_NO_HEADER | wxLC_SINGLE_SEL},
    {StyleKind::kList, "LC_SORT_ASCENDING", wxLC_SORT_ASCENDING},
    {StyleKind::kList, "LC_SORT_DESCENDING|LC_HRULES|LC_VRULES",
     wxLC_SORT_DESCENDING | wxLC_HRULES | wxLC_VRULES},
    {StyleKind::kComboBox, "CB_READONLY|CB_SORT", wxCB_READONLY | wxCB_SORT},
    {StyleKind::kComboBox, "CB_DROPDOWN", wxCB_DROPDOWN},
    {StyleKind::kComboBox, "CB_SIMPLE", wxCB_SIMPLE},
    {StyleKind::kTree, "TR_HAS_BUTTONS|TR_NO_LINES|TR_HIDE_ROOT",
     wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_HIDE_ROOT},
    {StyleKind::kTree, "TR_LINES_AT_ROOT|TR_ROW_LINES|TR_MULTIPLE",
     wxTR_LINES_AT_ROOT | wxTR_ROW_LINES | wxTR_MULTIPLE},
    {StyleKind::kTree, "TR_NO_BUTTONS|TR_SINGLE", wxTR_NO_BUTTONS | wxTR_SINGLE},
    {StyleKind::kRadioButton, "RB_GROUP", wxRB_GROUP},
    {StyleKind::kHtml, "HW_SCROLLBAR_AUTO", wxHW_SCROLLBAR_AUTO},
    {StyleKind::kHtml, "HW_SCROLLBAR_NEVER", wxHW_SCROLLBAR_NEVER},
    {StyleKind::kSplitter, "SP_3D", wxSP_3D},
    {StyleKind::kSplitter, "SP_3DSASH|SP_LIVE_UPDATE", wxSP_3DSASH | wxSP_LIVE_UPDATE},
    {StyleKind::kSplitter, "SP_3DBORDER|SP_PERMIT_UNSPLIT", wxSP_3DBORDER | wxSP_PERMIT_UNSPLIT},
    {StyleKind::kSplitter, "SP_BORDER", wxSP_BORDER},
    {StyleKind::kSplitter, "SP_FULLSASH|SP_NOSASH", wxSP_NOSASH},
    {StyleKind::kSplitter, "SP_NOBORDER", wxSP_NOBORDER},
};

TEST_F(StyleTranslationTest, EveryStyleWordGivesTheBitsOfTheToolkitInUse) {
    for (const WordsCase& c : kWords) {
        // Word lookup and translation are tested together: a row fails when either gives the wrong
        // number.
        EXPECT_EQ(TranslateStyle(c.kind, StyleOf(c.words)), c.expected) << c.words;
    }
}

struct NumberCase {
    StyleKind kind;
    // The template's number as it stands, unsigned so that values with the top bit set can be
    // written directly.
    uint32_t style;
    long expected;
};

// 65 is 0x40 + 0x1: the first bit has a row that drops it and the second becomes wxFD_OPEN. For
// 0x80000001 the sign bit decides before single bits are looked at: read as int32_t it is
// INT32_MIN + 1 and comes back so, although a text control would otherwise drop 0x1.
const NumberCase kNumbers[] = {
    // The browse buttons' defaults: an open-file dialog that may change the current folder, and
    // the folder dialog with its new-folder button.
    {StyleKind::kFileDialog, 65, wxFD_OPEN},
    {StyleKind::kFileDialog, 0x1 | 0x10, wxFD_OPEN | wxFD_FILE_MUST_EXIST},
    {StyleKind::kFileDialog, 0x2 | 0x4, wxFD_SAVE | wxFD_OVERWRITE_PROMPT},
    {StyleKind::kFileDialog, 0x20, wxFD_MULTIPLE},
    {StyleKind::kFileDialog, 0x8, 0},
    // A bit the dialog never had, such as today's "change the current folder", is dropped.
    {StyleKind::kFileDialog, 0x80 | 0x1, wxFD_OPEN},
    {StyleKind::kDirDialog, 128, wxDD_DEFAULT_STYLE},
    {StyleKind::kDirDialog, 0x100, 0},
    // A bit no row names passes for windows.
    {StyleKind::kWindow, 0x40000000, 0x40000000},
    {StyleKind::kWindow, 0, 0},
    // "No style": the sign bit, read as int32_t.
    {StyleKind::kWindow, 0xFFFFFFFF, -1},
    {StyleKind::kTopLevel, 0xFFFFFFFF, -1},
    {StyleKind::kFileDialog, 0xFFFFFFFF, -1},
    {StyleKind::kText, 0x80000001, INT32_MIN + 1},
};

TEST_F(StyleTranslationTest, NumbersWithoutAWordTranslateByKind) {
    for (const NumberCase& c : kNumbers) {
        // An enum class has no stream output, hence the cast. The kind is printed in decimal and
        // the style after it in hexadecimal, as the table mostly writes it.
        EXPECT_EQ(TranslateStyle(c.kind, c.style), c.expected)
            << static_cast<int>(c.kind) << " " << std::hex << c.style;
    }
}

}  // namespace
