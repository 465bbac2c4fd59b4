/*
 * Gathers the font faces that the toolkit reports, one to a call.
 */
#include "framework/base/FrontEndFontEnumerator.h"

bool FrontEndFontEnumerator::OnFacename(const wxString& faceName) {
    faceNames_.Add(faceName);
    return true;
}
