// BrowseButton: what the three buttons with a chooser behind them (FileBrowse, DirBrowse,
// SHBrowse) share: the title of their chooser and the edit box that receives the choice.
//
// The edit box is the window registered under the data's edit-box name
// (BrowseButtonData::GetEditBoxId, WindowRegistry::FindWindow) when the button is made, if it is an
// EditBox; data of another kind, a name not registered, a window of another kind, and a box
// destroyed since, give none, and then nothing is written anywhere, while the chooser still opens
// and the click still arrives.
//
// GUI thread only.
#pragma once

// The toolkit's weak references use it without including it.
#include <type_traits>

#include <wx/weakref.h>

#include <optional>
#include <string>

#include "core/CStdStr.h"
#include "framework/controls/EditBox.h"
#include "framework/controls/ExtButton.h"

class BrowseButton : public ExtButton {
  public:
    // The edit box; null when there is none (see above).
    EditBox* GetEditBox() const { return editBox_.get(); }
    // The path that the last click of a file or folder button chose, when the button has its edit
    // box; empty for a cancel, and for a network browse.
    const CStdStr& GetChosenPath() const { return chosenPath_; }

  protected:
    // A borderless button (kDefaultStyle) whose chooser has the title.
    BrowseButton(wxWindow* parent, wxWindowID id, ControlData* data, const CStdStr& title,
                 const wxPoint& position, const wxSize& size);

    const CStdStr& GetTitle() const { return title_; }

    // What a file or folder button does with its dialog's answer: with an edit box, the chosen
    // path (empty for a cancel) becomes the chosen path and, when not empty, the box's text
    // (EditBox::SetText) and value (WindowRegistry::SetText). Without one nothing happens.
    void WriteChoice(const std::optional<std::string>& chosen);

  private:
    CStdStr chosenPath_;
    wxWeakRef<EditBox> editBox_;
    CStdStr title_;
};
