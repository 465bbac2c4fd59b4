// The device-installation functions of the Windows setup library ("setupapi.dll"), looked up by
// name through SetupApiLibrary (SetupApi.h), and the device list they work on.
//
// Devices: Windows keeps each device it knows, present or only remembered, under
// HKLM\SYSTEM\CurrentControlSet\Enum\<enumerator>\<device>\<instance>, with its hardware ids in
// the multi-string value "HardwareID". Here the same keys are the device list: AddDevice writes
// one, removal deletes it. "Phantom" (DWORD 1) marks a device that is not present.
//
// Windows behaviour reproduced:
// - "SetupCopyOEMInfA" (source INF, media location, media type, copy style, name buffer, buffer
//   size, out required size, out name part) -> BOOL: copies the INF into the Windows folder's Inf
//   as oemN.inf (the lowest free N) with its precompiled form oemN.PNF, and gives the copy's full
//   path. An INF with the same contents as an oemN.inf already there is not copied again: the
//   buffer names that copy, and with SP_COPY_NOOVERWRITE (8) the call fails with 80 (file
//   exists); with SP_COPY_REPLACEONLY (2) the copy is written over. A missing source gives 2, a
//   buffer too small 122 (the required size, terminating zero included, is given still).
// - "SetupUninstallOEMInfA" (INF name, flags, reserved) -> BOOL: deletes Inf\<name> and its .PNF;
//   a name that is not an oem*.inf file name gives 87, one not there 2.
// - "SetupDiGetClassDevsA" (class GUID, enumerator, window, flags) -> device set handle: with
//   DIGCF_ALLCLASSES (4) every device, present or not; with DIGCF_PRESENT (2) only present ones.
//   kInvalidDeviceSet with 87 for neither a class nor DIGCF_ALLCLASSES.
// - "SetupDiEnumDeviceInfo" (set, index, device record) -> BOOL: the device at the index; 259
//   (no more items) past the last, 1784 (invalid user buffer) when the record's size field is not
//   sizeof(SpDevInfoData), 6 for an unknown set.
// - "SetupDiGetDeviceRegistryPropertyA" (set, device, property, out type, buffer, size, out
//   required size) -> BOOL: SPDRP_HARDWAREID (1) gives the hardware ids as a multi-string
//   (REG_MULTI_SZ, 7); 122 with the required size when the buffer is too small, 13 (invalid data)
//   when the device has no such property.
// - "SetupDiCallClassInstaller" (DIF_REMOVE 5, set, device) -> BOOL: removes the device; other
//   install functions give 0xE000020E (DI_DO_DEFAULT is not emulated) as 50 (not supported).
// - "SetupDiDestroyDeviceInfoList" (set) -> BOOL; 6 for an unknown set.
// - "SetupDiGetINFClassA" (INF, out class GUID, class name buffer, size, out required size) ->
//   BOOL: the "Class" of the INF's [Version] section; 2 for a missing INF, 13 when it has none.
//
// Device sets are process-wide handles; all functions may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using DeviceSet = intptr_t;
inline constexpr DeviceSet kInvalidDeviceSet = -1;

// SP_DEVINFO_DATA of a 64-bit Windows (32 bytes).
struct SpDevInfoData {
    uint32_t cbSize = sizeof(SpDevInfoData);
    uint8_t classGuid[16] = {};
    uint32_t devInst = 0;
    uintptr_t reserved = 0;
};

inline constexpr uint32_t kDigcfPresent = 0x2;
inline constexpr uint32_t kDigcfAllClasses = 0x4;
inline constexpr uint32_t kSpdrpHardwareId = 1;
inline constexpr uint32_t kDifRemove = 5;
inline constexpr uint32_t kSpostPath = 1;
inline constexpr uint32_t kSpCopyReplaceOnly = 0x2;
inline constexpr uint32_t kSpCopyNoOverwrite = 0x8;
inline constexpr uint32_t kErrorInvalidUserBuffer = 1784;

using SetupCopyOemInfFunction = int (*)(const char* source, const char* mediaLocation,
                                        uint32_t mediaType, uint32_t copyStyle, char* name,
                                        uint32_t nameSize, uint32_t* requiredSize, char** namePart);
using SetupUninstallOemInfFunction = int (*)(const char* name, uint32_t flags, void* reserved);
using SetupDiGetClassDevsFunction = DeviceSet (*)(const void* classGuid, const char* enumerator,
                                                  void* window, uint32_t flags);
using SetupDiEnumDeviceInfoFunction = int (*)(DeviceSet set, uint32_t index, SpDevInfoData* data);
using SetupDiGetDeviceRegistryPropertyFunction = int (*)(DeviceSet set, SpDevInfoData* data,
                                                         uint32_t property, uint32_t* type,
                                                         uint8_t* buffer, uint32_t size,
                                                         uint32_t* requiredSize);
using SetupDiCallClassInstallerFunction = int (*)(uint32_t function, DeviceSet set,
                                                  SpDevInfoData* data);
using SetupDiDestroyDeviceInfoListFunction = int (*)(DeviceSet set);
using SetupDiGetInfClassFunction = int (*)(const char* inf, uint8_t* classGuid, char* className,
                                           uint32_t size, uint32_t* requiredSize);

// The functions above, as the setup library's table holds them.
int SetupCopyOemInf(const char* source, const char* mediaLocation, uint32_t mediaType,
                    uint32_t copyStyle, char* name, uint32_t nameSize, uint32_t* requiredSize,
                    char** namePart);
int SetupUninstallOemInf(const char* name, uint32_t flags, void* reserved);
DeviceSet SetupDiGetClassDevs(const void* classGuid, const char* enumerator, void* window,
                              uint32_t flags);
int SetupDiEnumDeviceInfo(DeviceSet set, uint32_t index, SpDevInfoData* data);
int SetupDiGetDeviceRegistryProperty(DeviceSet set, SpDevInfoData* data, uint32_t property,
                                     uint32_t* type, uint8_t* buffer, uint32_t size,
                                     uint32_t* requiredSize);
int SetupDiCallClassInstaller(uint32_t function, DeviceSet set, SpDevInfoData* data);
int SetupDiDestroyDeviceInfoList(DeviceSet set);
int SetupDiGetInfClass(const char* inf, uint8_t* classGuid, char* className, uint32_t size,
                       uint32_t* requiredSize);

// The device list. AddDevice writes a device (instance id "ROOT\IMAGE\0000" and the like) with
// its hardware ids; a device that is not present is remembered only (Phantom). False with the
// registry's code on failure.
bool AddDevice(std::string_view instanceId, const std::vector<std::string>& hardwareIds,
               bool present = true);
// The instance ids of every device, in the registry's order.
std::vector<std::string> ListDevices();
// Test switch: removing the device fails (with 5) while set.
void SetDeviceRemovalFails(std::string_view instanceId, bool fails);
// Every device set closed and every switch off (registered with the one reset, TestReset.h).
void ResetDeviceSetupForTests();

}  // namespace platform
