// BaseApp: the toolkit application class of the GUI; the uninstaller's application derives from
// it and the toolkit makes the one object at program start.
//
// It holds the template store (the control templates of every window, by window name), owns
// every ControlData that the templates point at, keeps the window history of the window-change
// script functions, and offers the two hooks for leaving the application: ExitApp (a script
// closes the application) and ConfirmCancel (the main frame asks the user before it closes).
//
// The store: one ControlTemplateList per window, under the window's name in upper case (letters
// a to z); the list under "ROOT" holds the controls that stand directly under the template
// file's root, the top-level windows among them (the main window is "MAIN"). Lookups return
// pointers into the store, valid as long as the application; callers never free them.
//
// Making the object installs the presenters of message boxes (SystemMessageBox.h), file and folder
// dialogs (SystemFileDialog.h) and the network browser (NetworkBrowser.h), and the host of the
// windows' extended styles (ExtendedStyle.h); destroying it deletes the focus handlers of the
// controls (FocusHandler.h). A failed check of the toolkit is written to the debug log and the
// program goes on: a program that nobody watches never waits behind the toolkit's dialog.
// GUI thread only.
#pragma once

#include <wx/app.h>

#include <map>
#include <memory>
#include <vector>

#include "core/CStdStr.h"
#include "core/PathObject.h"
#include "framework/controldata/ControlData.h"
#include "framework/windows/ControlTemplate.h"

class BaseApp : public wxApp {
  public:
    // By upper-cased window name.
    using TemplateStore = std::map<CStdStr, std::unique_ptr<ControlTemplateList>>;

    // The key of the root list: the top-level windows and the controls beside them.
    static constexpr const char* kRootTemplate = "ROOT";

    BaseApp();
    ~BaseApp() override;

    // Sets the exit flag from prompt and asks the top window to close without forcing it. True
    // when the window took the request without refusing it; false when it refused, and when
    // there is no top window (the prompt flag is stored all the same, the closing flag is not
    // set).
    virtual bool ExitApp(bool prompt);
    // Asks the user whether to cancel (a Yes/No box, No the default, texts "%CancelRusure%" and
    // "%CancelRusureTitle%") unless the prompt flag is off. False when the user answers No; true
    // otherwise.
    virtual bool ConfirmCancel();

    // Writes the line "BaseApp::OnAssertFailure: the toolkit's check <condition> failed in
    // <function> (<file>, line <line>): <message>" to the debug log; shows nothing.
    void OnAssertFailure(const wxChar* file, int line, const wxChar* function,
                         const wxChar* condition, const wxChar* message) override;

    // Reads the template file (a Windows path) into the store: its root element must be "GUI" (any
    // case); the windows, controls and included files below it become window templates
    // (GuiElement.h) and their data the application's. False, with the line
    //   BaseApp::BuildTemplates: XML file does not exist: <full path>
    // for a missing file, or
    //   BaseApp::BuildTemplates: Invalid XmlElement.
    // for a file without such a root, the store unchanged. A file whose XML does not read to its
    // end (cut short, say) builds nothing either: false, with XmlDocument's line that says where
    // the reading stopped. False too when an element below failed, the store keeping what was
    // built before it.
    bool BuildTemplates(const PathObject& file);

    // Stores the window's list under its name in upper case, replacing and freeing a list
    // stored under that key before; a null list removes the window's entry.
    void SetWindowTemplate(const CStdStr& window, std::unique_ptr<ControlTemplateList> controls);
    // The list of the window (name in any case); null when the store has none.
    ControlTemplateList* GetWindowTemplate(const CStdStr& window) const;
    // The first template of that name in the window's list (names in any case); null when the
    // window or the control is missing. A top-level window is a control of "ROOT".
    ControlTemplate* GetControlTemplate(const CStdStr& window, const CStdStr& control) const;
    // Appends the names of the controls of every window but "ROOT", window by window in the
    // order of the upper-cased names, each window's in template order.
    void GetControlNames(std::vector<CStdStr>& names) const;
    TemplateStore& GetTemplateStore() { return templates_; }

    // Takes over the data; it lives as long as the application.
    void AdoptControlData(std::vector<std::unique_ptr<ControlData>> data);

    // One text per remembered window change: the name of the window shown in a place before the
    // change, a comma, and the place. Pushed and popped by the window-change script functions.
    std::vector<CStdStr>& GetWindowHistory() { return windowHistory_; }

    // Whether ConfirmCancel asks the user.
    bool GetPrompt() const { return prompt_; }
    // Set by ExitApp once it asked the top window to close; the main frame's close handling
    // reads it.
    bool IsClosing() const { return closing_; }

    // Empties the store, the data, the history and sets the flags back, on the application that
    // runs (part of the library's reset for tests).
    static void ResetForTests();

  private:
    void clear();

    std::vector<CStdStr> windowHistory_;
    TemplateStore templates_;
    bool prompt_ = true;
    bool closing_ = false;
    std::vector<std::unique_ptr<ControlData>> ownedData_;
};
