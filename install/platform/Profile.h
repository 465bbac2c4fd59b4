// The user's profile of settings: the sections of WIN.INI (GetProfileString, WriteProfileString).
//
// Windows 9x keeps them in the file WIN.INI of the Windows folder: "[section]" lines, then
// "key=value" lines; sections and keys are matched ignoring case, blanks around names and values
// do not count, and lines starting with ";" are comments. The current user's default printer is
// "device" of section "windows" there, "<printer>,<driver>,<port>".
//
// Windows NT and later map section "windows" into the registry instead (the IniFileMapping of
// WIN.INI): its keys are the values of HKCU\Software\Microsoft\Windows NT\CurrentVersion\Windows,
// so "device" there is the value "Device" that the spooler keeps the default printer in
// (Spooler.h). Other sections stay in the file on every system.
//
// - GetProfileString copies the value, or the default when the section, the key or the file is
//   missing, into the buffer with its NUL and returns the number of characters copied (NUL not
//   counted); a text that does not fit is cut to size - 1 characters. A null buffer or a size of
//   0 copies nothing (0). Listing a section's keys (a null key) is not supported (0).
// - WriteProfileString replaces the key's value, adds the key at the end of its section, or the
//   section at the end of the file; false with the file's or the registry's error.
//
// All functions may be called from any thread; writes of one file are not serialised.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

uint32_t GetProfileString(std::string_view section, std::string_view key,
                          std::string_view defaultText, char* buffer, uint32_t size);
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view text);

}  // namespace platform
