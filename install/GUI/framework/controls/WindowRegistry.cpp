/*
 * Keeps the entries, the id counter and the button list in one static object behind free
 * functions. Register creates an entry under the counter's value; later calls reach it by id, or
 * by name through a scan. Functions that use the map's subscript can add entries and those that
 * use find or the scan cannot, so swapping one for the other changes what later lookups see.
 */
#include "framework/controls/WindowRegistry.h"

#include <algorithm>
#include <map>
#include <vector>

#include "framework/controls/ExtButton.h"
#include "platform/AsciiText.h"
#include "platform/TestReset.h"

namespace WindowRegistry {

namespace {

struct WindowEntry {
    CStdStr name;
    CStdStr text;
    wxWindow* window = nullptr;
};

struct Registry {
    // The map's order gives GetId its ascending scan, and inserting entries leaves references to
    // the others valid, which callers of GetName need.
    std::map<int, WindowEntry> entries;
    int next = kFirstId;
    std::vector<ExtButton*> buttons;
};

// Created by the first call, so the registry is ready however early it is used; that call also
// registers the reset, once.
Registry& TheRegistry() {
    static Registry registry;
    [[maybe_unused]] static const bool registered = platform::RegisterTestReset(&ResetForTests);
    return registry;
}

}  // namespace

int Register(const CStdStr& name) {
    Registry& registry = TheRegistry();
    const int id = registry.next++;
    registry.entries[id].name = name;
    return id;
}

void Unregister(int id) {
    TheRegistry().entries.erase(id);
}

int GetNextId() {
    return TheRegistry().next;
}

void SetWindow(int id, wxWindow* window) {
    TheRegistry().entries[id].window = window;
}

wxWindow* GetWindow(int id) {
    // GetId returns -1 for an unknown name, so FindWindow ends here with null.
    if (id == -1) {
        return nullptr;
    }
    const Registry& registry = TheRegistry();
    const auto found = registry.entries.find(id);
    return found != registry.entries.end() ? found->second.window : nullptr;
}

int GetId(const CStdStr& name) {
    for (const auto& [id, entry] : TheRegistry().entries) {
        if (platform::EqualIgnoringCase(entry.name, name)) {
            return id;
        }
    }
    return -1;
}

wxWindow* FindWindow(const CStdStr& name) {
    return GetWindow(GetId(name));
}

const CStdStr& GetName(int id) {
    return TheRegistry().entries[id].name;
}

CStdStr GetText(int id) {
    return TheRegistry().entries[id].text;
}

void SetText(int id, const CStdStr& text) {
    TheRegistry().entries[id].text = text;
}

void AddButton(ExtButton* button) {
    TheRegistry().buttons.push_back(button);
}

void RemoveButton(ExtButton* button) {
    std::vector<ExtButton*>& buttons = TheRegistry().buttons;
    const auto found = std::find(buttons.begin(), buttons.end(), button);
    if (found != buttons.end()) {
        buttons.erase(found);
    }
}

ExtButton* FindActiveButton() {
    for (ExtButton* button : TheRegistry().buttons) {
        // AddButton accepts null, hence the first test. IsShown and IsThisEnabled read the
        // button's own flags, so a disabled parent does not rule a button out.
        if (button != nullptr && button->IsShown() && button->IsThisEnabled()) {
            return button;
        }
    }
    return nullptr;
}

void ResetForTests() {
    Registry& registry = TheRegistry();
    // Only the pointers are dropped; the windows and buttons themselves live on.
    registry.entries.clear();
    registry.buttons.clear();
    registry.next = kFirstId;
}

}  // namespace WindowRegistry
