// The registry: keys, typed values and their access lists, per computer.
//
// Windows keeps a tree of keys under predefined roots. HKEY_LOCAL_MACHINE (HKLM) and HKEY_USERS
// (HKU) hold the data of a computer; the other roots are views of keys in them:
// HKEY_CLASSES_ROOT is HKLM\SOFTWARE\Classes, HKEY_CURRENT_USER is HKU\<the user's SID> and
// HKEY_CURRENT_CONFIG is HKLM\SYSTEM\CurrentControlSet\Hardware Profiles\Current. A key has
// sub-keys (enumerated in order of their names without regard to case) and values (enumerated in
// the order they were first set), each value a type number and bytes; the value with the empty
// name is the key's default value. Names are found without regard to case and keep the case they
// were created with. Texts are 8-bit in the machine's ANSI code page, as the registry functions
// ending in "A" give them.
//
// The functions follow the Windows registry functions: each returns a Windows error code (0 for
// success) instead of setting the thread's last error, and leaves its outputs untouched when it
// fails, unless said otherwise.
// - A key is opened (or created) relative to an open key or a predefined root, with an access
//   mask that the key's access list must grant to this process's token (Security.h); otherwise
//   5. Each operation then needs its right in the handle's mask (query and enumerate values:
//   KEY_QUERY_VALUE; set and delete values: KEY_SET_VALUE; enumerate sub-keys:
//   KEY_ENUMERATE_SUB_KEYS; read the access list: READ_CONTROL; set it: WRITE_DAC), else 5.
//   A predefined root, or a root reached through ConnectRegistry, has every right its key's list
//   grants. Opening, creating and deleting a sub-key ask the lists of the keys concerned, not the
//   handle the path starts from: creating needs KEY_CREATE_SUB_KEY in the new key's parent's
//   list, deleting needs DELETE in the key's own.
// - Sub-key paths are names separated by single backslashes; one trailing backslash is allowed,
//   a leading one or an empty name gives 161 (bad path name). A missing key gives 2.
// - A new key takes the container-inherit entries of its parent's list (marked inherited),
//   preceded by the entries of the descriptor given at creation, if any.
// - A key deleted while a handle to it is open makes further calls on the handle give 1018.
// - A handle that is not open gives 6.
// - Names containing a line break are refused with 87 (the registry files are line-based).
//
// Storage: every computer's registry lives in the folder "registry" of its machine folder, one
// store per root (RegistryStore.h: a registry export of the keys, the access lists beside it and
// a journal of later changes). Every call sees what any process wrote before it. A machine
// folder gets the registry of its default image when it is made (Machine::CreateImage); one
// without registry files is given it on first use.
//
// Other computers: ConnectRegistry reaches the HKLM or HKU root of the machine folder
// network/<NAME> (Machine::Remote); an absent computer gives 53 (network path not found).
//
// All functions may be called from any thread; calls are serialised.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/LastError.h"
#include "platform/Security.h"

namespace platform {

class Machine;
struct MachineProfile;

// A handle to an open key, or a predefined root.
using RegKey = uint64_t;
inline constexpr RegKey kNullRegKey = 0;
inline constexpr RegKey kHKeyClassesRoot = 0x80000000;
inline constexpr RegKey kHKeyCurrentUser = 0x80000001;
inline constexpr RegKey kHKeyLocalMachine = 0x80000002;
inline constexpr RegKey kHKeyUsers = 0x80000003;
inline constexpr RegKey kHKeyCurrentConfig = 0x80000005;

// Value types.
inline constexpr uint32_t kRegNone = 0;
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;
inline constexpr uint32_t kRegDwordBigEndian = 5;
inline constexpr uint32_t kRegLink = 6;
inline constexpr uint32_t kRegMultiSz = 7;
inline constexpr uint32_t kRegQword = 11;

// Key access rights.
inline constexpr uint32_t kKeyQueryValue = 0x0001;
inline constexpr uint32_t kKeySetValue = 0x0002;
inline constexpr uint32_t kKeyCreateSubKey = 0x0004;
inline constexpr uint32_t kKeyEnumerateSubKeys = 0x0008;
inline constexpr uint32_t kKeyNotify = 0x0010;
inline constexpr uint32_t kKeyCreateLink = 0x0020;
inline constexpr uint32_t kKeyRead = 0x20019;
inline constexpr uint32_t kKeyWrite = 0x20006;
inline constexpr uint32_t kKeyExecute = 0x20019;
inline constexpr uint32_t kKeyAllAccess = 0xF003F;

// CreateRegKey options and dispositions.
inline constexpr uint32_t kRegOptionNonVolatile = 0;
inline constexpr uint32_t kRegOptionVolatile = 1;
inline constexpr uint32_t kRegCreatedNewKey = 1;
inline constexpr uint32_t kRegOpenedExistingKey = 2;

// Registry error codes beyond LastError.h.
inline constexpr uint32_t kErrorKeyDeleted = 1018;

// Limits: key names 255 characters, value names 16383.
inline constexpr size_t kMaxKeyNameLength = 255;
inline constexpr size_t kMaxValueNameLength = 16383;

// Opens the sub-key (an empty path opens the key itself again).
uint32_t OpenRegKey(RegKey parent, std::string_view subKey, uint32_t access, RegKey* result);

// Opens the sub-key, creating every missing key of the path (names longer than 255 characters
// give 87). disposition (may be null) tells whether the last key
// was created (1) or existed (2). security (may be null) gives the new keys' descriptor. A new
// key is opened with the access asked; an existing one must grant it.
uint32_t CreateRegKey(RegKey parent, std::string_view subKey, uint32_t options, uint32_t access,
                      const SecurityAttributes* security, RegKey* result, uint32_t* disposition);

// Closes a handle; closing a predefined root succeeds and does nothing.
uint32_t CloseRegKey(RegKey key);

// Reads a value (the empty name is the default value, 2 when it was never set). type, data and
// size may each be null, but data needs size (else 87). With data null, *size receives the
// data's size. With *size too small for the data, 234 (more data) and *size receives the size
// needed; data is left untouched. On success *size is the data's size.
uint32_t QueryRegValue(RegKey key, std::string_view name, uint32_t* type, uint8_t* data,
                       uint32_t* size);

// Writes a value of any type number (data may be null when size is 0).
uint32_t SetRegValue(RegKey key, std::string_view name, uint32_t type, const uint8_t* data,
                     uint32_t size);

// Deletes a value; 2 when it does not exist.
uint32_t DeleteRegValue(RegKey key, std::string_view name);

// Deletes the sub-key (an empty path: the key of the handle itself). A key that has sub-keys,
// a root, or a key whose list does not grant DELETE gives 5.
uint32_t DeleteRegKey(RegKey parent, std::string_view subKey);

// The name of the sub-key at the index, into a buffer of *nameSize characters; on success
// *nameSize is the name's length without the NUL. 259 (no more items) past the last sub-key,
// 234 when the name and its NUL do not fit (buffer and size untouched).
uint32_t EnumRegKey(RegKey key, uint32_t index, char* name, uint32_t* nameSize);

// The value at the index: its name as EnumRegKey gives a sub-key's, then type, data and size as
// QueryRegValue gives them (type, data and dataSize may be null).
uint32_t EnumRegValue(RegKey key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type,
                      uint8_t* data, uint32_t* dataSize);

struct RegKeyInfo {
    uint32_t subKeys = 0;
    uint32_t maxSubKeyLength = 0;  // characters, without the NUL
    uint32_t values = 0;
    uint32_t maxValueNameLength = 0;  // characters, without the NUL
    uint32_t maxValueLength = 0;      // bytes
    uint32_t securityDescriptorLength = 0;
};
// Counts and longest names of a key (needs KEY_QUERY_VALUE).
uint32_t QueryRegKeyInfo(RegKey key, RegKeyInfo* info);
// The counts alone, as QueryRegKeyInfo gives them and with its errors, without its walk over
// every sub-key and value for the longest (an extension of this layer). Null counts are refused
// with 87.
uint32_t QueryRegKeyCounts(RegKey key, uint32_t* subKeys, uint32_t* values);
// DeleteRegValue (with its result), then the counts of QueryRegKeyCounts as the key holds them
// after the deletion, or after finding no such value, read within the deletion's own change of
// the registry: no other process changes the key in between, and the registry files are looked
// at once. *counted tells whether the counts were set: only when the key was found and the handle
// may query it (KEY_QUERY_VALUE). An extension of this layer.
uint32_t DeleteRegValueAndCount(RegKey key, std::string_view name, uint32_t* subKeys,
                                uint32_t* values, bool* counted);

// Connects the HKLM or HKU root (another predefined root gives 6) of a computer: an empty name
// (or one starting with "\\" whose rest is empty) is the local machine. 53 when the computer is
// absent. The handle is closed with CloseRegKey.
uint32_t ConnectRegistry(std::string_view computerName, RegKey predefined, RegKey* result);

// The key's security descriptor (only the access list is kept: the information asked for must
// include DACL_SECURITY_INFORMATION for the list to be filled). With descriptor null or *size
// below the descriptor's length: 122 (insufficient buffer) and *size receives the length; size
// null gives 87.
uint32_t GetRegKeySecurity(RegKey key, uint32_t information, SecurityDescriptor* descriptor,
                           uint32_t* size);

// Replaces the key's access list by the descriptor's (information must include
// DACL_SECURITY_INFORMATION and the descriptor must have a list, else 87; other parts are
// ignored).
uint32_t SetRegKeySecurity(RegKey key, uint32_t information, const SecurityDescriptor& descriptor);

// The export text of a whole root of the local machine, HKLM or HKU (another key gives 6): the
// key file of RegistryFile.h, with each key's values in the order of their names when sortValues
// is set. Access lists are not looked at. 0, or the error of reading the root's files.
uint32_t ExportRegistryRoot(RegKey predefined, bool sortValues, std::string* text);

// Writes the default image into the machine's registry: the root keys' access lists, the version
// values of the profile's Windows (SOFTWARE\Microsoft\Windows NT\CurrentVersion, or for the 9x
// family VersionNumber and SubVersionNumber of SOFTWARE\Microsoft\Windows\CurrentVersion), the
// folder values (ProgramFilesDir, CommonFilesDir, the Shell Folders of all users, of the user and
// of .Default), the environment, HARDWARE\DESCRIPTION\System\CentralProcessor\0 "~MHz", the key
// SOFTWARE\Quill, the keys the other roots map to, and the services, port monitors and print
// keys of MachineImage.h. Values the profile decides are written again, those of the other
// family removed, so that a test can change the profile and seed again; everything else is kept
// (a service or monitor that exists keeps its key as it is). 0 or the error of the first write
// that failed.
uint32_t SeedRegistry(Machine& machine);
// Writes that image into the registry files of the machine folder root for the profile, when
// the folder has none yet (Machine::CreateImage). 0, or the error of the first write that failed.
uint32_t CreateRegistryImage(const std::filesystem::path& root, const MachineProfile& profile);

// While the object lives, the calling thread's registry calls check access lists against the token
// of Local System: the system services of this layer that write protected keys on a caller's
// behalf (the device installer under HKLM\SYSTEM\CurrentControlSet\Enum) hold one. Handles
// opened inside keep their rights after it.
class SystemRegistryScope {
  public:
    SystemRegistryScope();
    ~SystemRegistryScope();
    SystemRegistryScope(const SystemRegistryScope&) = delete;
    SystemRegistryScope& operator=(const SystemRegistryScope&) = delete;
};

// Closes every handle and forgets every store (tests: the next call reads the files again).
void ResetRegistryForTests();

}  // namespace platform
