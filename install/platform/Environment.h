// The process's environment variables and the expansion of %NAME% references.
//
// A Windows process starts with the environment of the user's logon: variables the system
// computes, then the system variables of HKLM\SYSTEM\CurrentControlSet\Control\Session
// Manager\Environment, then the user's of HKCU\Environment; values of the expandable-string kind
// are expanded against what was defined before them, and the user's "Path" is appended to the
// system's with a ";". The process then changes its own copy with SetEnvironmentVariable. Here the
// environment is composed in that order on every call, from the machine folder:
//
// 1. computed: SystemRoot (the Windows folder), SystemDrive (its drive, such as C:), COMPUTERNAME
//    (GetComputerName), USERNAME, USERPROFILE and ALLUSERSPROFILE (the profile folders of the
//    machine image; not on Windows 9x), ProgramFiles and CommonProgramFiles (ProgramFilesDir and
//    CommonFilesDir of HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion, when present);
// 2. the string and expandable-string values of the system key;
// 3. TEMP and TMP: the user's temporary folder (GetTempPath without its trailing backslash), as
//    Windows keeps it in the user's key when the user's profile is made;
// 4. the string and expandable-string values of HKCU\Environment;
// 5. the process's own changes (SetEnvironmentVariable), kept in memory for the life of the
//    process.
// NOTE: unlike Windows, which takes a copy at process start, a change of the registry is seen by
// the next call at once.
//
// Names ignore case; a variable keeps the case of the name that defined it first. All functions
// may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The system could not find the environment option that was entered.
inline constexpr uint32_t kErrorEnvvarNotFound = 203;

// The longest text, in characters without the NUL, that ExpandEnvironmentStrings produces.
inline constexpr std::size_t kMaxExpandedLength = 32767;

// The value of the variable; false with last error 203 when it is not defined (value untouched).
bool GetEnvironmentVariable(std::string_view name, std::string* value);

// Sets the variable for this process; a null value deletes it (deleting a variable that is not
// defined succeeds). An empty name, or one that contains "=", gives false with 87.
bool SetEnvironmentVariable(std::string_view name, const char* value);

// Replaces every %NAME% of the source whose variable is defined by its value; a reference to an
// undefined variable (or "%%") stays as written and the scan goes on behind it; a "%" without a
// partner stays. Values are not expanded again. Returns the length of the result plus one (the
// NUL, as Windows counts); 0 with last error 122 when the result would be longer than
// kMaxExpandedLength, with *expanded untouched. A null expanded gives 0 with 87.
uint32_t ExpandEnvironmentStrings(std::string_view source, std::string* expanded);

// Forgets the process's own changes (part of the layer's reset for tests).
void ResetEnvironmentForTests();

}  // namespace platform
