#include "framework/StyleTranslation.h"

#include <wx/defs.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/splitter.h>

namespace {

// The template numbers (the toolkit's 2.4 bits) that mean something else today.
constexpr uint32_t kNo3d = 0x800000;
constexpr uint32_t kSystemMenu = 0x800;
constexpr uint32_t kTextNumber = 0x1;
constexpr uint32_t kSplitterBorder = 0x20;
constexpr uint32_t kSplitterFullSash = 0x400;
constexpr uint32_t kFileOpen = 0x1;
constexpr uint32_t kFileSave = 0x2;
constexpr uint32_t kFileOverwritePrompt = 0x4;
constexpr uint32_t kFileHideReadOnly = 0x8;
constexpr uint32_t kFileMustExist = 0x10;
constexpr uint32_t kFileMultiple = 0x20;
constexpr uint32_t kFileChangeDir = 0x40;
constexpr uint32_t kDirNewDirButton = 0x80;

// One template bit of a kind of window and the toolkit's bits it becomes (0: dropped). The rows of
// kWindow hold for every kind whose other bits pass.
struct Translation {
    StyleKind kind;
    uint32_t templateBit;
    long bits;
};

constexpr Translation kTranslations[] = {
    {StyleKind::kWindow, kNo3d, 0},
    {StyleKind::kTopLevel, kSystemMenu, wxSYSTEM_MENU | wxCLOSE_BOX},
    {StyleKind::kText, kTextNumber, 0},
    {StyleKind::kSplitter, kSplitterBorder, wxSP_BORDER},
    {StyleKind::kSplitter, kSplitterFullSash, 0},
    {StyleKind::kFileDialog, kFileOpen, wxFD_OPEN},
    {StyleKind::kFileDialog, kFileSave, wxFD_SAVE},
    {StyleKind::kFileDialog, kFileOverwritePrompt, wxFD_OVERWRITE_PROMPT},
    {StyleKind::kFileDialog, kFileHideReadOnly, 0},
    {StyleKind::kFileDialog, kFileMustExist, wxFD_FILE_MUST_EXIST},
    {StyleKind::kFileDialog, kFileMultiple, wxFD_MULTIPLE},
    {StyleKind::kFileDialog, kFileChangeDir, 0},
    {StyleKind::kDirDialog, kDirNewDirButton, wxDD_DEFAULT_STYLE},
};

const Translation* FindTranslation(StyleKind kind, uint32_t bit) {
    for (const Translation& translation : kTranslations) {
        if (translation.kind == kind && translation.templateBit == bit) {
            return &translation;
        }
    }
    return nullptr;
}

// The dialogs know only the bits of their rows; every window passes the bits it has no row for.
bool OtherBitsPass(StyleKind kind) {
    return kind != StyleKind::kFileDialog && kind != StyleKind::kDirDialog;
}

}  // namespace

long TranslateStyle(StyleKind kind, uint32_t style) {
    if (static_cast<int32_t>(style) < 0) {
        return static_cast<int32_t>(style);
    }
    const bool othersPass = OtherBitsPass(kind);
    long bits = 0;
    for (uint32_t bit = 1; bit != 0 && bit <= style; bit <<= 1) {
        if ((style & bit) == 0) {
            continue;
        }
        const Translation* translation = FindTranslation(kind, bit);
        if (translation == nullptr && othersPass) {
            translation = FindTranslation(StyleKind::kWindow, bit);
        }
        if (translation != nullptr) {
            bits |= translation->bits;
        } else if (othersPass) {
            bits |= bit;
        }
    }
    return bits;
}
