// FrontEndFontEnumerator: a font enumerator that keeps the face names it is given, in the order
// the toolkit lists them.
//
// GUI thread only.
#pragma once

#include <wx/arrstr.h>
#include <wx/fontenum.h>

class FrontEndFontEnumerator : public wxFontEnumerator {
  public:
    // Appends the face name to the list and goes on with the enumeration.
    bool OnFacename(const wxString& faceName) override;

    const wxArrayString& GetFaceNames() const { return faceNames_; }

  private:
    wxArrayString faceNames_;
};
