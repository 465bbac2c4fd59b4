// TreeEvents: what a window does with the events of its trees: the sections that a selection
// change and a check-box change run.
//
// A window's handlers of the toolkit's tree selection-changed event and of kEvtTreeChecked hand
// the event's id here, with the way the window runs one of its event sections (the section
// "<window>.<control>.<event>" and what follows it). The trees of the current script generation
// only take part: a Tree with line-based scripts, a TreeControl with CGF scripts.
//
// GUI thread only.
#pragma once

#include <functional>

#include "core/CStdStr.h"

class wxWindow;

namespace TreeEvents {

// Runs the event section of the name ("TreeChanging", ...) for the control of the event's id;
// false when the window that runs the sections is gone with it (a section may destroy it).
using SectionRunner = std::function<bool(const CStdStr& event)>;

// Whether the window is the tree of the script generation in use (see above).
bool IsScriptTree(const wxWindow* window);

// The selection of the tree registered under the id changed: when the key of its selected node
// differs (ignoring case) from the tree's text in the window registry, "TreeChanging" runs while
// the text still holds the key of the node selected before (the new key when the text was
// empty), then, while the window is there, the text becomes the new key and "TreeChange" runs.
// Nothing for another window, a node without data, and a node whose key the text holds already.
void OnSelectionChanged(int id, const SectionRunner& runSection);

// A check box of the tree registered under the id changed: "TreeChecked" runs.
void OnChecked(int id, const SectionRunner& runSection);

}  // namespace TreeEvents
