// ButtonData: the template data of a push button (ExtButton).
//
// Besides the caption of ControlData (the caption of the normal look), a button may give a
// caption for each of its other looks: 1 selected (it has the focus), 2 clicked, 3 selected and
// clicked, 4 disabled; a look without a caption of its own shows the normal caption. It also
// gives how it is drawn: simple (the caption in an inset text window) or not (the caption over the
// whole face), four pictures, where the caption and the focus rectangle lie, four colours (unset
// until the template gives them) and three flags: it is a default button (the Enter key presses
// it), it takes the focus look when the mouse is over it, it shows the focus by a dotted rectangle
// alone.
#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include "core/CStdStr.h"
#include "framework/controldata/ControlData.h"

class ButtonData : public ControlData {
  public:
    // The looks of a button.
    enum State {
        kNormal = 0,
        kSelected = 1,
        kClicked = 2,
        kSelectedClicked = 3,
        kDisabled = 4,
    };
    // The pictures of a button.
    enum Image {
        kUpImage,
        kDownImage,
        kDisabledImage,
        kFocusImage,
        kImageCount,
    };
    // The colours of a button's frame and face.
    enum Colour {
        kFaceColour,
        kFocusColour,
        kShadowColour,
        kOutlineColour,
        kColourCount,
    };

    // Simple, no flags, no captions, pictures or colours, positions 0.
    ButtonData() = default;

    using ControlData::GetCaption;
    using ControlData::SetCaption;
    // A copy of the caption of the look; the normal caption for the normal look, for a look
    // without a caption of its own and for any other number.
    CStdStr GetCaption(int state) const;
    // Stores the caption of the looks 1 to 4; any other number sets the normal caption.
    void SetCaption(int state, const CStdStr& caption);

    bool IsSimple() const { return simple_; }
    void SetSimple(bool simple) { simple_ = simple; }
    bool HasMouseOverFocus() const { return mouseOverFocus_; }
    void SetMouseOverFocus(bool on) { mouseOverFocus_ = on; }
    bool IsDefault() const { return default_; }
    void SetDefault(bool on) { default_ = on; }
    bool IsFocusDotOnly() const { return focusDotOnly_; }
    void SetFocusDotOnly(bool on) { focusDotOnly_ = on; }

    // The file name of the picture; empty when the template gives none.
    const CStdStr& GetImage(Image image) const { return images_[image]; }
    void SetImage(Image image, const CStdStr& file) { images_[image] = file; }

    const wxPoint& GetTextPosition() const { return textPosition_; }
    void SetTextPosition(const wxPoint& position) { textPosition_ = position; }
    const wxRect& GetFocusRect() const { return focusRect_; }
    void SetFocusRect(const wxRect& rect) { focusRect_ = rect; }

    // The colour; not IsOk() while unset.
    const wxColour& GetColour(Colour colour) const { return colours_[colour]; }
    void SetColour(Colour colour, const wxColour& value) { colours_[colour] = value; }

  private:
    bool simple_ = true;
    bool mouseOverFocus_ = false;
    bool default_ = false;
    bool focusDotOnly_ = false;
    // The captions of the looks 1 to 4, at their number less one.
    CStdStr captions_[kDisabled];
    CStdStr images_[kImageCount];
    wxPoint textPosition_{0, 0};
    wxRect focusRect_{0, 0, 0, 0};
    wxColour colours_[kColourCount];
};
