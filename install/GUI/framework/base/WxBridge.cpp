/*
 * Texts and paths are converted by the platform layer, with the empty cases mostly answered
 * beforehand, and a window's handle is its address as a number. The way back never turns a handle
 * into a pointer: WindowOfHandle walks the window trees that exist now and compares each address
 * with the number, so the handle of a deleted window is compared but not dereferenced.
 */
#include "framework/base/WxBridge.h"

#include <wx/toplevel.h>
#include <wx/window.h>

#include <cstdint>
#include <string>

#include "platform/CodePage.h"
#include "platform/Machine.h"

wxString ToWxString(const CStdStr& text) {
    if (text.empty()) {
        return wxString();
    }
    // The length goes along with the data, so that a null character inside the text does not end
    // the string.
    const std::wstring wide = platform::AnsiToWide(text);
    return wxString(wide.data(), wide.size());
}

CStdStr FromWxString(const wxString& text) {
    if (text.empty()) {
        return CStdStr();
    }
    return CStdStr(platform::WideToAnsi(text.ToStdWstring()));
}

wxString ToWxPath(const CStdStr& windowsPath) {
    const std::string host = platform::HostPath(windowsPath);
    // FromUTF8 gives an empty string when the bytes are not valid UTF-8.
    return wxString::FromUTF8(host.data(), host.size());
}

CStdStr FromWxPath(const wxString& hostPath) {
    if (hostPath.empty()) {
        return CStdStr();
    }
    return CStdStr(platform::WindowsPath(hostPath.utf8_string()));
}

platform::WindowHandle HandleOf(const wxWindow* window) {
    return static_cast<platform::WindowHandle>(reinterpret_cast<std::uintptr_t>(window));
}

namespace {

// The window among window and its descendants whose handle is the one wanted; null when none.
wxWindow* FindByHandle(wxWindow* window, platform::WindowHandle wanted) {
    // The window itself is tested before its children, so a top-level window's own handle is found
    // without a descent.
    if (HandleOf(window) == wanted) {
        return window;
    }
    for (wxWindow* child : window->GetChildren()) {
        if (wxWindow* found = FindByHandle(child, wanted)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

wxWindow* WindowOfHandle(platform::WindowHandle handle) {
    if (handle == 0) {
        return nullptr;
    }
    for (wxWindow* top : wxTopLevelWindows) {
        if (wxWindow* found = FindByHandle(top, handle)) {
            return found;
        }
    }
    return nullptr;
}
