// ControlTemplate and ControlTemplateList: the template of one control of a window, and the
// templates of one window in the order of the template file.
//
// A template holds what the control is made from: its type code, position and size in pixels
// (already scaled to the screen), window style and Windows extended style, its name (the
// template element's ID, under which the control is registered), its data (not owned: the
// application owns every ControlData) and a format text (edit boxes and IP-address boxes).
// Copying a template copies every field; the data pointer is shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/CStdStr.h"

class ControlData;

struct ControlTemplate {
    // Style that says "not given": the control's kind chooses its default.
    static constexpr uint32_t kNoStyle = 0xFFFFFFFF;

    // The control's type code; 0 makes no control.
    uint32_t type = 0;
    // -1, -1: the toolkit's default position, respectively size.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    uint32_t style = kNoStyle;
    // Windows extended style bits added once the control exists; 0 for none.
    uint32_t extendedStyle = 0;
    CStdStr name;
    ControlData* data = nullptr;
    // Edit boxes: a format selects the fixed font; "IPADDRESS" masks an address. IP-address
    // boxes: "Subnet" (any case) makes a subnet-mask box.
    CStdStr format;
};

class ControlTemplateList {
  public:
    void Add(const ControlTemplate& control) { controls_.push_back(control); }
    size_t GetCount() const { return controls_.size(); }
    // The first template whose name equals the name ignoring case (classic "C" rules); null when
    // there is none.
    ControlTemplate* Find(const CStdStr& name);
    const ControlTemplate* Find(const CStdStr& name) const;

    auto begin() { return controls_.begin(); }
    auto end() { return controls_.end(); }
    auto begin() const { return controls_.begin(); }
    auto end() const { return controls_.end(); }
    ControlTemplate& operator[](size_t index) { return controls_[index]; }
    const ControlTemplate& operator[](size_t index) const { return controls_[index]; }

  private:
    std::vector<ControlTemplate> controls_;
};
