// NetworkBrowser: the chooser that the screen shows for the shell's browser of the network
// (platform::SHBrowseForFolder), and the presenter that shows it.
//
// A small modal dialog owned by the window of the call's owner handle while that exists, titled by
// the call's title, listing the items the browse offers (computers, or printers) by their display
// names, with OK and Cancel. OK, Enter and a double click choose the selected item; Cancel, Esc
// and the close button choose nothing, as does OK with nothing selected.
//
// GUI thread only.
#pragma once

#include <wx/dialog.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ShellBrowse.h"

class wxListBox;

class NetworkBrowser : public wxDialog {
  public:
    // The chooser of the call (not shown yet); owner: the window it belongs to, or null.
    NetworkBrowser(wxWindow* owner, const platform::NetworkBrowseCall& call);

    // Shows the chooser modally; the name of the chosen item, or nothing.
    std::optional<std::string> Run();

    wxListBox& GetList() const { return *list_; }

  private:
    wxListBox* list_;
    std::vector<std::string> names_;
};

// Shows a NetworkBrowser for the call and returns its choice. On another thread than the GUI
// thread, and before the toolkit runs, nothing is shown: nothing, logged.
std::optional<std::string> PresentNetworkBrowser(const platform::NetworkBrowseCall& call);

// Makes PresentNetworkBrowser the platform layer's presenter of network browses.
void InstallNetworkBrowserPresenter();
