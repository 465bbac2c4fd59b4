// Windows Management Instrumentation, as far as the processor data goes.
//
// On Windows a program initialises COM, creates the WMI locator, connects to a namespace
// ("root\cimv2") with the current credentials and reads properties of an object named by its
// path. Here one call does all of that, with the same outcomes as HRESULT codes: S_OK, or the
// failure that the first step to fail would give. The stand-in knows one object, the first
// processor of namespace root\cimv2, named "Win32_Processor.DeviceID="CPU0"" or, with its only key
// unnamed, "Win32_Processor="CPU0"" (class, key name and key value ignore case), with the
// property "MaxClockSpeed" (MHz), the profile's processor clock (MachineProfile.h).
//
// When the profile's wmiAvailable is 0 the WMI service does not answer: every query fails with
// kRpcServerUnavailable, as a connection to a stopped service does. Tests use this to make the
// query fail.
//
// May be called from any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// HRESULT values of the WMI calls.
inline constexpr uint32_t kWbemOk = 0;
inline constexpr uint32_t kWbemNotFound = 0x80041002;
inline constexpr uint32_t kWbemInvalidParameter = 0x80041008;
inline constexpr uint32_t kWbemInvalidNamespace = 0x8004100E;
inline constexpr uint32_t kWbemInvalidObjectPath = 0x8004103A;
inline constexpr uint32_t kRpcServerUnavailable = 0x800706BA;

// Reads a 32-bit integer property of the object at the path in the namespace (names ignore case).
// kWbemOk with *value set; otherwise *value is untouched and the result is
// kRpcServerUnavailable (WMI does not answer), kWbemInvalidNamespace (a namespace other than
// root\cimv2), kWbemInvalidObjectPath (a path that does not parse) or kWbemNotFound (no such
// object or property). A null value gives kWbemInvalidParameter.
uint32_t WmiGetUint32(std::string_view nameSpace, std::string_view objectPath,
                      std::string_view property, uint32_t* value);

}  // namespace platform
