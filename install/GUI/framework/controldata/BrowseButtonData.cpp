/*
 * Copies the system colours into a browse button's data at construction, so later changes of the
 * system colours do not reach existing data.
 */
#include "framework/controldata/BrowseButtonData.h"

#include "framework/base/SystemColour.h"

BrowseButtonData::BrowseButtonData() {
    SetColour(kFaceColour, SystemColour(platform::kColorBtnFace));
    SetColour(kFocusColour, SystemColour(platform::kColorHighlight));
    SetColour(kShadowColour, SystemColour(platform::kColorBtnShadow));
}

void BrowseButtonData::SetWildcard(const CStdStr& wildcard) {
    wildcard_ = wildcard.empty() ? CStdStr("*.*") : wildcard;
}
