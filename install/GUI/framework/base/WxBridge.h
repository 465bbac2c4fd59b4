// WxBridge: the one place where texts, Windows paths and window handles cross between the
// system and the toolkit.
//
// - Texts: the system's texts are 8-bit in the machine's ANSI code page (UTF-8 unless the machine
//   profile names another), the toolkit's are Unicode. Every text bound for a window, a control
//   or a message box passes through ToWxString, and every text read back from one through
//   FromWxString; both convert with the code page, a byte sequence the code page does not hold
//   becoming U+FFFD and a character it cannot hold "?".
// - Paths: a Windows path handed to the toolkit (a bitmap, a file dialog's folder) is resolved
//   through the machine folder first (ToWxPath); a path the toolkit hands back becomes a Windows
//   path again (FromWxPath).
// - Window handles: a toolkit window is known to the platform layer (a message box's owner) by a
//   handle of its own, and found again from it only while it exists.
//
// GUI thread only for the window handles; the conversions may be used from any thread.
#pragma once

#include <wx/string.h>

#include "core/CStdStr.h"
#include "platform/WindowMessages.h"

class wxWindow;

// The text converted from the ANSI code page; an empty text gives an empty string.
wxString ToWxString(const CStdStr& text);
// The string converted to the ANSI code page.
CStdStr FromWxString(const wxString& text);

// The host path of a Windows path (platform path resolution), as the toolkit takes it; empty
// when the path cannot be mapped.
wxString ToWxPath(const CStdStr& windowsPath);
// The Windows path of a host path that the toolkit gives (a file chosen in its dialog): a file of
// the machine folder as "C:\...", any other as the host path with backslashes; empty for an
// empty path.
CStdStr FromWxPath(const wxString& hostPath);

// The handle of a window; 0 for null. NOTE: never one of the handles that the platform layer
// counts for its own message windows (small even numbers).
platform::WindowHandle HandleOf(const wxWindow* window);
// The window of a handle while it exists: a top-level window or one of its descendants; null for
// 0 and for a handle whose window is gone.
wxWindow* WindowOfHandle(platform::WindowHandle handle);
