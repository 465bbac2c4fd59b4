#include "framework/base/StyleTranslation.h"

#include <wx/defs.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/splitter.h>
#include <wx/toplevel.h>

namespace {

// The template bits (the toolkit's 2.4 numbers) that mean something else today.
constexpr uint32_t kNo3d = 0x800000;
constexpr uint32_t kSystemMenu = 0x800;
constexpr uint32_t kSplitterBorder = 0x20;
constexpr uint32_t kSplitterFullSash = 0x400;
constexpr uint32_t kFileOpen = 0x01;
constexpr uint32_t kFileSave = 0x02;
constexpr uint32_t kFileOverwritePrompt = 0x04;
constexpr uint32_t kFileMustExist = 0x10;

// How a kind treats the bits that its rows do not name, and the bits it always has.
struct KindRule {
    StyleKind kind;
    bool keepsOtherBits;
    long always;
};

constexpr KindRule kKinds[] = {
    {StyleKind::kWindow, true, 0},
    {StyleKind::kTopLevel, true, 0},
    {StyleKind::kSplitter, true, 0},
    {StyleKind::kFileDialog, false, 0},
    {StyleKind::kDirDialog, false, wxDD_DEFAULT_STYLE},
};

// One template bit of a kind of window and the toolkit's bits it becomes (0: dropped). The rows
// of kWindow hold for every kind that keeps the other bits.
struct Translation {
    StyleKind kind;
    uint32_t templateBit;
    long bits;
};

constexpr Translation kTranslations[] = {
    {StyleKind::kWindow, kNo3d, 0},
    {StyleKind::kTopLevel, kSystemMenu, wxSYSTEM_MENU | wxCLOSE_BOX},
    {StyleKind::kSplitter, kSplitterBorder, wxSP_BORDER},
    {StyleKind::kSplitter, kSplitterFullSash, 0},
    {StyleKind::kFileDialog, kFileOpen, wxFD_OPEN},
    {StyleKind::kFileDialog, kFileSave, wxFD_SAVE},
    {StyleKind::kFileDialog, kFileOverwritePrompt, wxFD_OVERWRITE_PROMPT},
    {StyleKind::kFileDialog, kFileMustExist, wxFD_FILE_MUST_EXIST},
};

const KindRule& RuleOf(StyleKind kind) {
    for (const KindRule& rule : kKinds) {
        if (rule.kind == kind) {
            return rule;
        }
    }
    return kKinds[0];
}

const Translation* FindTranslation(const KindRule& rule, uint32_t bit) {
    for (const Translation& translation : kTranslations) {
        const bool applies = translation.kind == rule.kind ||
                             (rule.keepsOtherBits && translation.kind == StyleKind::kWindow);
        if (applies && translation.templateBit == bit) {
            return &translation;
        }
    }
    return nullptr;
}

}  // namespace

long TranslateStyle(StyleKind kind, uint32_t style) {
    const KindRule& rule = RuleOf(kind);
    uint32_t bits = static_cast<uint32_t>(rule.always);
    for (uint32_t bit = 1; bit != 0; bit <<= 1) {
        if ((style & bit) == 0) {
            continue;
        }
        if (const Translation* translation = FindTranslation(rule, bit)) {
            bits |= static_cast<uint32_t>(translation->bits);
        } else if (rule.keepsOtherBits) {
            bits |= bit;
        }
    }
    // The toolkit's styles are 32 bits held sign-extended (its vertical scroll bar is negative).
    return static_cast<long>(static_cast<int32_t>(bits));
}
