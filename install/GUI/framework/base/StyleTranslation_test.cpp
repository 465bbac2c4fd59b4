#include "framework/base/StyleTranslation.h"

#include <gtest/gtest.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/html/htmlwin.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

namespace {

struct TranslationCase {
    StyleKind kind;
    uint32_t templateStyle;
    long toolkitStyle;
};

const TranslationCase kTranslations[] = {
    // Bits of the same meaning pass unchanged, the top bit (vertical scroll bar) too.
    {StyleKind::kWindow, 0xc0080000, wxVSCROLL | wxHSCROLL | wxTAB_TRAVERSAL},
    {StyleKind::kWindow, 0x2000020, wxBORDER_SIMPLE | wxGA_SMOOTH},
    {StyleKind::kWindow, 0x200032,
     wxBORDER_NONE | wxTE_MULTILINE | wxTE_READONLY | wxTE_NO_VSCROLL},
    {StyleKind::kWindow, 0x2, wxHW_SCROLLBAR_NEVER},
    {StyleKind::kWindow, 0, 0},
    // NO_3D is dropped for every kind.
    {StyleKind::kWindow, 0x800000 | 0x80000, wxTAB_TRAVERSAL},
    {StyleKind::kSplitter, 0x800000, 0},
    // A top-level window's system menu brings its close box.
    {StyleKind::kTopLevel, 0x20000800, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX},
    {StyleKind::kTopLevel, 0x20000e40,
     wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER},
    {StyleKind::kWindow, 0x800, 0x800},
    // A splitter's border moved; its full sash is gone; no sash and live update stay.
    {StyleKind::kSplitter, 0x20, wxSP_BORDER},
    {StyleKind::kSplitter, 0x400 | 0x80 | 0x10, wxSP_LIVE_UPDATE | wxSP_NOSASH},
    {StyleKind::kSplitter, 0x300, wxSP_3D},
    // A file dialog keeps open, save, overwrite prompt and must exist; the template's hide
    // read-only 8, multiple 32 and change the current folder 64 are dropped, and so is every bit
    // the era did not have.
    {StyleKind::kFileDialog, 65, wxFD_OPEN},
    {StyleKind::kFileDialog, 8 | 16 | 1, wxFD_OPEN | wxFD_FILE_MUST_EXIST},
    {StyleKind::kFileDialog, 2 | 4 | 64, wxFD_SAVE | wxFD_OVERWRITE_PROMPT},
    {StyleKind::kFileDialog, 32 | 1, wxFD_OPEN},
    {StyleKind::kFileDialog, 0x80000100, 0},
    // A folder dialog has the toolkit's default style whatever the template says.
    {StyleKind::kDirDialog, 128, wxDD_DEFAULT_STYLE},
    {StyleKind::kDirDialog, 0, wxDD_DEFAULT_STYLE},
    {StyleKind::kDirDialog, 0xffff, wxDD_DEFAULT_STYLE},
};

TEST(StyleTranslationTest, TemplateStylesBecomeTheToolkitsByKind) {
    for (const TranslationCase& c : kTranslations) {
        EXPECT_EQ(TranslateStyle(c.kind, c.templateStyle), c.toolkitStyle)
            << static_cast<int>(c.kind) << " " << std::hex << c.templateStyle;
    }
}

}  // namespace
