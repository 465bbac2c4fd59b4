// StyleTranslation: the one place where the style numbers of templates become the style bits of
// the toolkit in use.
//
// Templates give styles as the numbers of the toolkit they were written for, its version 2.4.
// Most bits of windows mean the same in version 3.2 and pass unchanged; the others depend on the
// kind of window, since one bit means different things to different kinds:
// - every window: NO_3D (0x800000) is dropped: the look is the desktop's, and the bit now means
//   "always show the scroll bars";
// - top-level windows (frames, dialogs): SYSTEM_MENU (0x800) brought the close box with it, which
//   is a bit of its own now (CLOSE_BOX, 0x1000), so it gives both;
// - splitters: SP_BORDER (0x20) is SP_BORDER (0x200) now, and SP_FULLSASH (0x400) is gone (the
//   bit now means "no XP theme").
// The styles of the choosers of the browse buttons keep only the bits that the table names:
// - file dialogs: open 1, save 2, overwrite prompt 4 and must exist 16 become the toolkit's bits
//   of the same meaning; hide the read-only box 8 (which the toolkit's dialog has not), multiple
//   files 32 (the button takes one path) and change the current folder 64 are dropped;
// - folder dialogs: every style (the era's 128, a button for a new folder, included) gives the
//   toolkit's default style, which has that button.
//
// The style is taken as 32 bits: a style whose top bit is set (vertical scroll bar) is a style
// like any other, and the result is the toolkit's 32 bits, sign-extended as the toolkit holds
// them. The template's "no style given" (all bits set) is the caller's to replace by the
// kind's default before it translates.
//
// Any thread.
#pragma once

#include <cstdint>

// The kinds of windows whose style bits are read by kind.
enum class StyleKind {
    kWindow,      // any window or control without a kind of its own below
    kTopLevel,    // frames and dialogs
    kSplitter,    // splitter windows
    kFileDialog,  // the file dialog of a file browse button
    kDirDialog,   // the folder dialog of a folder browse button
};

// The toolkit's style bits of the template's style for that kind of window (see above).
long TranslateStyle(StyleKind kind, uint32_t style);
