// The values of the controls that scripts name: free functions that find the control in the
// window registry and act on it by its kind (the first matching kind decides; a kind includes
// the classes derived from it). A name that is not registered, or has no window, does nothing.
//
// GUI thread only.
#pragma once

#include "core/CStdStr.h"

// The number of items of the control: a combo box's items, a list control's rows, all nodes of a
// tree control, the characters of a text control's first line, a grid's rows; 0 for any other
// control and for a name without a window.
int GetControlItemCount(const CStdStr& name);
