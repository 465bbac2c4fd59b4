/*
 * Keeps the captions of looks 1 to 4 beside the normal one.
 */
#include "framework/controldata/ButtonData.h"

CStdStr ButtonData::GetCaption(int state) const {
    // The range test comes first, so look 0 never indexes captions_[-1].
    if (state < kSelected || state > kDisabled || captions_[state - 1].empty()) {
        return GetCaption();
    }
    return captions_[state - 1];
}

void ButtonData::SetCaption(int state, const CStdStr& caption) {
    if (state < kSelected || state > kDisabled) {
        SetCaption(caption);
        return;
    }
    captions_[state - 1] = caption;
}
