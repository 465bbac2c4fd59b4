// FrameWindow: the program's main window. It holds a page without data (a ChildWindow, whose
// sections are those of the empty window name) and on it the main control made from the main
// template (the splitter "mainSplitter" of the uninstaller), which it owns.
//
// Closing: while the application is exiting (BaseApp::IsClosing, set by ExitApp) the frame closes
// only when the application's cancel confirmation agrees (BaseApp::ConfirmCancel). Otherwise the
// first pane of the splitter "mainSplitter" (SplitterWindow::GetFirstPane, falling back to the only
// pane of a mirrored splitter), when it is a page, runs its Close sections (ChildWindow::RunClose):
// when they succeed the frame stays open and the script decides what happens; else, and without
// such a page, the cancel confirmation decides. A frame without an application closes at once; a
// close that cannot be refused always closes. The menu command 1 asks the frame to close. Closing
// destroys the frame.
//
// In a right-to-left language the frame has the right-to-left layout (SetRightToLeftLayout).
//
// GUI thread only.
#pragma once

#include <wx/frame.h>
#include <wx/weakref.h>

#include <cstdint>

#include "core/CStdStr.h"

class BaseApp;
class ChildWindow;
struct ControlTemplate;

class FrameWindow : public wxFrame {
  public:
    // The menu command that asks the frame to close.
    static constexpr int kCloseCommand = 1;

    // What the size given to the constructor measures.
    enum class SizeOf {
        kFrame,   // the whole frame, its border and caption included
        kInside,  // the frame's inside (client area)
    };

    // The frame, centred on the screen: title, position and size as given, the template's style
    // (StyleTranslation). application and mainTemplate may be null. The frame has its size before
    // the main control is made, whose scripts (MAIN.Init) may show the frame at once.
    FrameWindow(BaseApp* application, const ControlTemplate* mainTemplate, const CStdStr& title,
                const wxPoint& position, const wxSize& size, uint32_t style,
                SizeOf sizeOf = SizeOf::kFrame);
    ~FrameWindow() override;

    // The page that holds the main control.
    ChildWindow* GetHost() const { return host_; }
    // The main control; null when the template made none (or it is gone).
    wxWindow* GetMainControl() const { return mainControl_.get(); }

  private:
    void onClose(wxCloseEvent& event);
    // Whether the frame may close now (see above).
    bool mayClose();

    BaseApp* application_;
    ChildWindow* host_ = nullptr;
    wxWeakRef<wxWindow> mainControl_;
};
