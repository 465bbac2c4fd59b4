// ExtendedStyle: the Windows extended style of the toolkit's windows, and their right-to-left
// layout.
//
// The platform layer keeps every window's extended style bits (platform/WindowStyles.h); the
// GUI is its host (InstallWindowStyleHost): a handle is a window while the toolkit window of that
// handle (WxBridge.h, HandleOf) exists; a window whose bits change gains or loses the toolkit's
// right-to-left layout with WS_EX_LAYOUTRTL; SetWindowPos moves and sizes the toolkit window and,
// with SWP_FRAMECHANGED, repaints it; a destroyed window's bits are forgotten.
//
// Right-to-left layout: the toolkit mirrors the children of a right-to-left window and gives that
// layout to every window made inside it. A window with WS_EX_NOINHERITLAYOUT passes its layout
// on to no window made inside it, so the windows that the program makes take their layout from
// their parent's bits (FollowParentLayout).
//
// GUI thread only.
#pragma once

#include <cstdint>

class wxWindow;

// Makes the GUI the platform layer's host of window styles (see above); BaseApp calls it.
void InstallWindowStyleHost();

// The window's extended style bits.
uint32_t GetExtendedStyle(const wxWindow& window);
// When bits is not 0: ORs them into the window's extended style and repaints the window's frame.
void AddExtendedStyle(wxWindow& window, uint32_t bits);
// Gives the window the right-to-left layout of the running Windows: mirrored layout that its
// children do not inherit (WS_EX_LAYOUTRTL, WS_EX_NOINHERITLAYOUT) on Windows 9x, 2000 and later;
// right-aligned right-to-left reading (WS_EX_RTLREADING, WS_EX_RIGHT) on Windows NT 4.0.
void SetRightToLeftLayout(wxWindow& window);

// Replaces the window's style with a template's style, translated for the window's kind (a frame
// or dialog, a splitter, any other window: TranslateStyle), and has its frame drawn again
// (SetWindowPos with SWP_FRAMECHANGED, without moving, sizing, reordering or activating it).
void ReplaceWindowStyle(wxWindow& window, uint32_t style);

// Gives a window just made inside a parent the layout that the parent passes on: right-to-left
// (with WS_EX_LAYOUTRTL) when the parent's bits mirror it and pass it on; otherwise left-to-right
// for the window and those of its descendants that are not mirrored by bits of their own.
void FollowParentLayout(wxWindow& window);
