// CellReference: the values of the controls that CGF scripts read through reference texts, the
// resolver that the script control gives the CGF driver.
//
// A reference text begins with "#":
//   "#Name"        the control's value as the window registry holds it (the text of an edit box,
//                  "true" or "false" of a check box, the chosen entry of a combo box, ...)
//   "#:c:Name"     column c of the last selected row of a list box; field c of the selected entry
//                  of a combo box
//   "#:r-c:Name"   the cell of row r, column c of a list box (a combo box ignores the row)
//   "#:*-c:Name"   column c of every row, joined by "|"
//   "#:r-*:Name"   every column of row r, joined by "|"
// Rows and columns count from 0 and read as atoi reads them; "*" alone means all (a column "*"
// without a row reads as 0). The name is what follows the last ":". The texts of a list box come
// from its data's items, not from what the cells show.
//
// Whatever cannot be resolved gives the empty text and one error line of the script log (from
// "ExprTree::ResolveStringExpr", with the whole reference text): a name that no control bears, a
// text with one ":" only, a row or column past the list's, a list without rows, and both row and
// column "*". A list box filling in the background has no rows until it has been filled. A combo
// box without a selected entry, or whose entry lacks the field, gives the empty text silently.
//
// GUI thread only.
#pragma once

#include "core/CStdStr.h"

namespace CellReference {

// The value of a reference text (see the top of this file).
CStdStr Resolve(const CStdStr& reference);

}  // namespace CellReference
