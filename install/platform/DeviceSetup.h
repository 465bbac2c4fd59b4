// The device-installation functions of the Windows setup library ("setupapi.dll"), looked up by
// name through SetupApiLibrary (SetupApi.h), and the device list they work on.
//
// Devices: Windows keeps each device it knows, present or only remembered, under
// HKLM\SYSTEM\CurrentControlSet\Enum\<enumerator>\<device>\<instance> (enumerators "ROOT" for
// devices that setup created, "USBPRINT", "LPTENUM" and the like), with its hardware ids in the
// multi-string value "HardwareID", its class name in "Class" and its install flags in
// "ConfigFlags". Here the same keys are the device list: AddDevice writes one, removal deletes
// it. "Phantom" (DWORD 1) marks a device that is not present. The Enum key is created with an
// access list that gives Administrators only reading and changing the list (Local System all
// rights), inherited below: a caller's own DeleteRegKey there gives 5 until it has changed the
// key's list. The setup functions write and delete these keys as Local System.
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
//   SPDRP_CLASS (7) and SPDRP_ENUMERATOR_NAME (22) give texts (REG_SZ), SPDRP_CONFIGFLAGS (10) a
//   DWORD; another property gives 0xE0000209 (invalid property).
// - "SetupDiCreateDeviceInfoList" (class GUID, window) -> an empty device set.
// - "SetupDiCreateDeviceInfoA" (set, name, class GUID, description, window, flags, out record)
//   -> BOOL: a new device in the set, not yet in the device list. With DICD_GENERATE_ID (1) the
//   name is a device name and the instance id "ROOT\<NAME>\NNNN" (the lowest free number);
//   otherwise the name is the whole instance id and one already used gives 0xE0000207. A name
//   with a backslash under DICD_GENERATE_ID, or empty, gives 0xE0000205. The class name is the
//   one the GUID had in an INF that SetupDiGetINFClassA read.
// - "SetupDiSetDeviceRegistryPropertyA" (set, device, property, buffer, size) -> BOOL:
//   SPDRP_HARDWAREID (a multi-string ending in two zeros, else 13) and SPDRP_CONFIGFLAGS (a
//   DWORD); other properties 0xE0000209; a device gone from the list 0xE000020B.
// - "SetupDiCallClassInstaller" (function, set, device) -> BOOL: DIF_REGISTERDEVICE (0x19)
//   writes a device created in the set into the device list with its properties; DIF_REMOVE (5)
//   removes the device (0xE000020B when it is not in the list), its device key with it when no
//   other instance is left. Other install functions give 50 (not supported).
// - "SetupOpenInfFileA" (name, class, style, out error line) -> INF handle, kInvalidInfHandle
//   with 2 for a missing file; "SetupCloseInfFile" (handle) closes it.
// - "SetupDiOpenDevRegKey" (set, device, scope, profile, DIREG_DEV 1, access) -> the device's
//   "Device Parameters" key, created when missing; kInvalidDevRegKey with 87 for another key
//   type, 0xE000020B for a device not in the list.
// - "CMP_WaitNoPendingInstallEvents" (timeout) -> 0 (WAIT_OBJECT_0) when no device install is
//   running: installs finish at once. While a test declares one pending
//   (SetDeviceInstallPending), the wait runs out: 258 (WAIT_TIMEOUT) after the timeout on the
//   layer's clock (at once for INFINITE, which would never end).
//
// The new-device library ("newdev.dll", NewDevLibrary):
// - "UpdateDriverForPlugAndPlayDevicesA" (window, hardware id, INF path, flags, out reboot
//   needed) -> BOOL: installs the INF's driver on every present device with the hardware id
//   (their "InfPath" and "Class" values); 2 for a missing INF, 0xE000020B when no present device
//   has the id, 87 for a missing id. SetDriverUpdateResult makes it fail with a code (1223 when
//   the user cancelled, 1796 and others) or ask for a reboot.
// The configuration manager ("cfgmgr32.dll", CfgMgrLibrary):
// - "CM_Get_DevNode_Status" (out status, out problem, device node, flags) -> CONFIGRET: 0 with
//   DN_DRIVER_LOADED | DN_STARTED for a present device with a driver, DN_HAS_PROBLEM and problem
//   28 (failed install) without one; 0x0D (no such device node) for a device gone or not present,
//   3 for a null output. The device node is the record's devInst.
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

#include "platform/FunctionTable.h"
#include "platform/Registry.h"

namespace platform {

using DeviceSet = intptr_t;
inline constexpr DeviceSet kInvalidDeviceSet = -1;

using InfHandle = intptr_t;
inline constexpr InfHandle kInvalidInfHandle = -1;
inline constexpr RegKey kInvalidDevRegKey = ~static_cast<RegKey>(0);

// SP_DEVINFO_DATA of a 64-bit Windows (32 bytes): devInst is the device node, reserved the
// record's place in its set.
struct SpDevInfoData {
    uint32_t cbSize = sizeof(SpDevInfoData);
    uint8_t classGuid[16] = {};
    uint32_t devInst = 0;
    uintptr_t reserved = 0;
};

inline constexpr uint32_t kDigcfPresent = 0x2;
inline constexpr uint32_t kDigcfAllClasses = 0x4;
inline constexpr uint32_t kSpdrpHardwareId = 1;
inline constexpr uint32_t kSpdrpClass = 7;
inline constexpr uint32_t kSpdrpConfigFlags = 10;
inline constexpr uint32_t kSpdrpEnumeratorName = 22;
inline constexpr uint32_t kDifRemove = 5;
inline constexpr uint32_t kDifRegisterDevice = 0x19;
inline constexpr uint32_t kDicdGenerateId = 1;
inline constexpr uint32_t kDiregDev = 1;
inline constexpr uint32_t kConfigFlagManualInstall = 4;
inline constexpr uint32_t kErrorInvalidDevinstName = 0xE0000205;
inline constexpr uint32_t kErrorDevinstAlreadyExists = 0xE0000207;
inline constexpr uint32_t kErrorInvalidRegProperty = 0xE0000209;
inline constexpr uint32_t kErrorNoSuchDevinst = 0xE000020B;
inline constexpr uint32_t kCrInvalidPointer = 3;
inline constexpr uint32_t kCrNoSuchDevnode = 0x0D;
inline constexpr uint32_t kDnDriverLoaded = 0x2;
inline constexpr uint32_t kDnStarted = 0x8;
inline constexpr uint32_t kDnHasProblem = 0x400;
inline constexpr uint32_t kCmProbFailedInstall = 28;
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
using SetupDiCreateDeviceInfoListFunction = DeviceSet (*)(const void* classGuid, void* window);
using SetupDiCreateDeviceInfoFunction = int (*)(DeviceSet set, const char* name,
                                                const void* classGuid, const char* description,
                                                void* window, uint32_t flags, SpDevInfoData* data);
using SetupDiSetDeviceRegistryPropertyFunction = int (*)(DeviceSet set, SpDevInfoData* data,
                                                         uint32_t property, const uint8_t* buffer,
                                                         uint32_t size);
using SetupOpenInfFileFunction = InfHandle (*)(const char* name, const char* infClass,
                                               uint32_t style, uint32_t* errorLine);
using SetupCloseInfFileFunction = void (*)(InfHandle inf);
using SetupDiOpenDevRegKeyFunction = RegKey (*)(DeviceSet set, SpDevInfoData* data, uint32_t scope,
                                                uint32_t hardwareProfile, uint32_t keyType,
                                                uint32_t access);
using CmpWaitNoPendingInstallEventsFunction = uint32_t (*)(uint32_t timeout);
using UpdateDriverForPlugAndPlayDevicesFunction = int (*)(void* window, const char* hardwareId,
                                                          const char* fullInfPath, uint32_t flags,
                                                          int* rebootRequired);
using CmGetDevNodeStatusFunction = uint32_t (*)(uint32_t* status, uint32_t* problem,
                                                uint32_t devInst, uint32_t flags);

// The functions above, as the setup library's table holds them.
int SetupCopyOemInf(const char* source, const char* mediaLocation, uint32_t mediaType,
                    uint32_t copyStyle, char* name, uint32_t nameSize, uint32_t* requiredSize,
                    char** namePart);
int SetupUninstallOemInf(const char* name, uint32_t flags, void* reserved);
// The full path that SetupCopyOEMInfA would give the copy of the source INF now (an oemN.inf of
// the same contents, or the lowest free one); empty, with the last error of SetupCopyOEMInfA,
// when the source names no file. An extension of this layer: Windows tells the name only after
// the copy, and an install puts the copy on record before it makes it.
std::string OemInfCopyName(const char* source);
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
DeviceSet SetupDiCreateDeviceInfoList(const void* classGuid, void* window);
int SetupDiCreateDeviceInfo(DeviceSet set, const char* name, const void* classGuid,
                            const char* description, void* window, uint32_t flags,
                            SpDevInfoData* data);
int SetupDiSetDeviceRegistryProperty(DeviceSet set, SpDevInfoData* data, uint32_t property,
                                     const uint8_t* buffer, uint32_t size);
InfHandle SetupOpenInfFile(const char* name, const char* infClass, uint32_t style,
                           uint32_t* errorLine);
void SetupCloseInfFile(InfHandle inf);
RegKey SetupDiOpenDevRegKey(DeviceSet set, SpDevInfoData* data, uint32_t scope,
                            uint32_t hardwareProfile, uint32_t keyType, uint32_t access);
uint32_t CmpWaitNoPendingInstallEvents(uint32_t timeout);
int UpdateDriverForPlugAndPlayDevices(void* window, const char* hardwareId, const char* fullInfPath,
                                      uint32_t flags, int* rebootRequired);
uint32_t CmGetDevNodeStatus(uint32_t* status, uint32_t* problem, uint32_t devInst, uint32_t flags);

// The loaded new-device and configuration-manager libraries (see TableLibrary).
class NewDevLibrary : public TableLibrary {
  public:
    NewDevLibrary();
};
class CfgMgrLibrary : public TableLibrary {
  public:
    CfgMgrLibrary();
};
// Test switches of those libraries (as SetupApi.h has them for the setup library).
void SetNewDevLibraryMissing(bool missing);
void SetMissingNewDevFunction(std::string_view name, bool missing = true);
void SetCfgMgrLibraryMissing(bool missing);
void SetMissingCfgMgrFunction(std::string_view name, bool missing = true);
// Test switch: a device install of another program is running while set, so that
// CMP_WaitNoPendingInstallEvents times out.
void SetDeviceInstallPending(bool pending);
// Test switch: UpdateDriverForPlugAndPlayDevicesA fails with the code (0: succeeds) and, when
// it succeeds, answers that a reboot is needed or not.
void SetDriverUpdateResult(uint32_t errorCode, bool rebootNeeded);

// The device list. AddDevice writes a device (instance id "ROOT\IMAGE\0000" and the like) with
// its hardware ids; a device that is not present is remembered only (Phantom). False with the
// registry's code on failure.
bool AddDevice(std::string_view instanceId, const std::vector<std::string>& hardwareIds,
               bool present = true, std::string_view className = {});
// True when the device's hardware ids hold the id (letter case ignored).
bool HasHardwareId(std::string_view instanceId, std::string_view hardwareId);
// The instance ids of every device, in the registry's order.
std::vector<std::string> ListDevices();
// Test switch: removing the device fails (with 5) while set.
void SetDeviceRemovalFails(std::string_view instanceId, bool fails);
// Every device set and INF handle closed and every switch off (registered with the one reset,
// TestReset.h).
void ResetDeviceSetupForTests();

}  // namespace platform
