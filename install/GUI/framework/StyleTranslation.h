// StyleTranslation: the one place where the style numbers of templates and scripts become the
// style bits of the toolkit in use.
//
// Templates name styles by words whose numbers are those of the toolkit the templates were
// written for, its version 2.4 (StyleNameTable.h). Most of them mean the same in version 3.2 and
// pass unchanged. The others translate, and which they are depends on the kind of window, since
// one bit means different things to different kinds:
// - every window: NO_3D (0x800000) is dropped: the look is the desktop's, and the bit now means
//   "always show the scroll bars";
// - top-level windows (frames, dialogs): SYSTEM_MENU (0x800) brought its close box with it, which
//   is a bit of its own now (CLOSE_BOX, 0x1000), so DEFAULT_FRAME_STYLE becomes today's default
//   frame style;
// - text controls: TE_NUMBER (0x1) is the program's own bit (the edit box reads it from the
//   template's style), not the toolkit's: it is dropped, since the bit now means "wrap at words";
// - splitters: SP_BORDER (0x20) is SP_BORDER (0x200) now, and SP_FULLSASH (0x400) is gone (the bit
//   now means "no XP theme");
// - the file dialog of a browse button knows only its own bits: open 1, save 2, overwrite
//   prompt 4, file must exist 0x10 pass, multiple 0x20 becomes 0x200, hide read-only 8 is gone,
//   and "change the current folder" (0x40) is dropped: the process's current folder never moves;
// - the folder dialog of a browse button: its only bit, the new-folder button (0x80), gives
//   today's default folder dialog, which has that button; other bits are dropped.
//
// A style whose sign bit is set, read as int32_t (the templates' -1, "no style given"), is no set
// of bits: it comes back as that negative number, which the maker of the window takes for the
// kind's default.
//
// Any thread.
#pragma once

#include <cstdint>

// The kinds of windows whose style bits are read by kind.
enum class StyleKind {
    kWindow,       // any window or control without a kind of its own below
    kTopLevel,     // frames and dialogs
    kText,         // text controls and edit boxes
    kGauge,        // progress gauges
    kList,         // list controls
    kComboBox,     // combo boxes
    kTree,         // tree controls
    kRadioButton,  // radio buttons
    kHtml,         // HTML text windows
    kSplitter,     // splitter windows
    kFileDialog,   // the file dialog of a file browse button
    kDirDialog,    // the folder dialog of a folder browse button
};

// The toolkit's style bits (as its constructors take them) of the template's style for that kind
// of window (see above).
long TranslateStyle(StyleKind kind, uint32_t style);
