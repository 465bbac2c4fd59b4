// The type codes of control templates (ControlTemplate::type): which control the control factory
// makes of a template. The template reader gives each kind of template element its code; a
// button's TYPE chooses among the button codes.
#pragma once

#include <cstdint>

namespace control_type {

inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kAviWindow = 1;
inline constexpr uint32_t kButton = 2;
inline constexpr uint32_t kCheckBox = 3;
inline constexpr uint32_t kComboBox = 4;
inline constexpr uint32_t kComputerBrowse = 5;
inline constexpr uint32_t kDirBrowse = 6;
inline constexpr uint32_t kIpAddressBox = 7;
inline constexpr uint32_t kEditBox = 8;
inline constexpr uint32_t kFileBrowse = 9;
inline constexpr uint32_t kGauge = 10;
inline constexpr uint32_t kGrid = 11;
inline constexpr uint32_t kImageListBox = 12;
inline constexpr uint32_t kListBox = 13;
inline constexpr uint32_t kMenu = 15;
inline constexpr uint32_t kPrinterBrowse = 16;
inline constexpr uint32_t kRadioButton = 17;
inline constexpr uint32_t kSplitter = 18;
inline constexpr uint32_t kStaticBox = 19;
inline constexpr uint32_t kWindow = 20;
inline constexpr uint32_t kStaticText = 21;
inline constexpr uint32_t kTree = 22;

}  // namespace control_type
