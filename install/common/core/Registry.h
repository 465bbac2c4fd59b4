// Registry: the system's one way into the registry of the local machine or of another computer.
//
// Keys are named by a short root name and a key path below it. Root names, compared without
// regard to case:
//   "HKLM"  the computer's HKEY_LOCAL_MACHINE, connected on first use and kept;
//   "HKU"   the computer's HKEY_USERS, connected on first use and kept;
//   "HKCR"  the key SOFTWARE\Classes under the computer's HKLM, opened for each request;
//   "HKCU", "HKCC"  HKEY_CURRENT_USER and HKEY_CURRENT_CONFIG, on the local machine only.
// Any other name logs "Registry::getRootKey: invalid root key <name>". A root that is missing
// (an unknown name, HKCU or HKCC of another computer, a computer that cannot be reached) makes
// the operation fail without a further message; connecting is tried again on the next request.
//
// Every failure returns false (or an empty text) and writes one debug-log line beginning with
// "Registry::<method>:"; a key that does not exist fails without a message. Values are opened
// for reading with KEY_READ and for changing with KEY_ALL_ACCESS.
//
// A Registry object belongs to the thread that made it; it is made for one task and closes its
// roots when it ends.
#pragma once

#include <cstdint>

#include "core/CStdStr.h"
#include "core/RegistryValue.h"
#include "platform/Registry.h"

class RegistryEnumerator;

// An open registry key, closed when the object ends. Predefined roots may be held too: closing
// them does nothing.
class RegistryKey {
  public:
    RegistryKey() = default;
    explicit RegistryKey(platform::RegKey key) : key_(key) {}
    ~RegistryKey() { Close(); }
    RegistryKey(RegistryKey&& other) noexcept : key_(other.key_) {
        other.key_ = platform::kNullRegKey;
    }
    RegistryKey& operator=(RegistryKey&& other) noexcept;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    platform::RegKey Get() const { return key_; }
    bool IsOpen() const { return key_ != platform::kNullRegKey; }
    // Closes the key held and gives the place for a new one (an output of the registry calls).
    platform::RegKey* Receive();
    void Close();

  private:
    platform::RegKey key_ = platform::kNullRegKey;
};

class Registry {
  public:
    // The local machine.
    Registry();
    // The named computer; an empty name is the local machine.
    explicit Registry(const CStdStr& computerName);
    ~Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Reads the value into value: type 2 or 3 with the text (unexpanded), 1 with the number,
    // 5 with the list. False when the key or value is missing or empty (value untouched), when
    // it cannot be read, or for any other stored type (type set to 0, logged).
    bool ReadValue(const CStdStr& root, const CStdStr& key, const CStdStr& valueName,
                   RegistryValue& value);
    // The value as text: a DWORD as a signed decimal number, a string as it is, a multi-string
    // as each item preceded by "|"; empty for anything else or a failed read.
    CStdStr ReadString(const CStdStr& root, const CStdStr& key, const CStdStr& valueName);
    // Writes the value into an existing key: type 1 as REG_DWORD, 2 and 3 as REG_SZ and
    // REG_EXPAND_SZ with the terminating NUL, 4 as REG_BINARY from hexadecimal text (an odd
    // length gets a "0" appended; text that is not hexadecimal is refused). Types 5 and others
    // are refused. True only when the value was written.
    bool WriteValue(const CStdStr& root, const CStdStr& key, const CStdStr& valueName,
                    const RegistryValue& value);
    // The same into a key open with all access (KeyExists's writable handle).
    bool WriteValue(const RegistryKey& opened, const CStdStr& valueName,
                    const RegistryValue& value);
    bool DeleteValue(const CStdStr& root, const CStdStr& key, const CStdStr& valueName);
    // DeleteValue, then DeleteEmptyKey of the key, with the same results, changes and log lines;
    // a key that still holds another value or a sub-key is told through the handle of the
    // deletion, without opening it again. Returns what DeleteValue returns.
    bool DeleteValueThenEmptyKey(const CStdStr& root, const CStdStr& key, const CStdStr& valueName,
                                 bool walkUp);
    // True when the value exists, holds at least one byte and can be read.
    bool ValueExists(const CStdStr& root, const CStdStr& key, const CStdStr& valueName);
    // True when the key opens for reading and holds a value of that name, whatever its data.
    bool HasValue(const CStdStr& root, const CStdStr& key, const CStdStr& valueName);
    // True when the key opens for reading.
    bool KeyExists(const CStdStr& root, const CStdStr& key);
    // The same, logging the same, and keeping the key in writable when it also opens with all
    // access (then no other open is tried): a write that follows needs no open of its own.
    bool KeyExists(const CStdStr& root, const CStdStr& key, RegistryKey& writable);
    // Creates every missing key of the path (an empty path creates nothing and succeeds). With
    // copyParentAccess set, each new key takes its parent's access list; clear, each new key
    // gets a list that lets everyone read and write its values (KEY_READ | KEY_WRITE). Existing
    // keys are left as they are. True when the whole path exists.
    bool CreateKey(const CStdStr& root, const CStdStr& key, bool copyParentAccess);
    // Deletes the key if it holds nothing (no sub-keys, and no values or only a default value
    // without data); with walkUp, goes on with its parents while they hold nothing. True when
    // at least the key itself was deleted.
    bool DeleteEmptyKey(const CStdStr& root, const CStdStr& key, bool walkUp);
    // Removes, bottom up, every key of the tree that holds nothing, the key itself included.
    // An empty key path is refused (logged).
    void CleanKey(const CStdStr& root, const CStdStr& key);
    // Deletes the key with all its sub-keys and values. An empty key path is refused (logged).
    void DeleteKey(const CStdStr& root, const CStdStr& key);
    // Calls the enumerator for each sub-key of the key, the last first.
    void Enumerate(const CStdStr& root, const CStdStr& key, RegistryEnumerator& enumerator);

  private:
    // The root's handle, or kNullRegKey when it is missing. HKCR is opened into scratch, which
    // the caller keeps for the request.
    platform::RegKey getRootKey(const CStdStr& root, RegistryKey& scratch);
    // Connects one predefined root of the object's computer into cache unless it is open.
    platform::RegKey getRemoteKey(platform::RegKey predefined, RegistryKey& cache);
    // Deletes the value from a key open with all access; false (logged) when it cannot.
    bool deleteValue(const RegistryKey& opened, const CStdStr& valueName);
    // The debug-log line of a value that could not be deleted.
    static void logDeleteValueError(uint32_t error);
    // Opens the path under the handle; false when it does not open (logged unless not found).
    bool openKey(platform::RegKey parent, const CStdStr& path, uint32_t access,
                 RegistryKey& result);
    // Copies the access list of one key onto another; 0 or an error code.
    uint32_t cloneKeyAccess(platform::RegKey from, platform::RegKey to);
    // Creates one key of CreateKey's walk; false when it was not created.
    bool createPart(platform::RegKey parent, const CStdStr& part, bool copyParentAccess,
                    RegistryKey& result);
    // True when the key holds nothing (see DeleteEmptyKey); a key that does not open or whose
    // information cannot be queried is not empty.
    bool isEmptyKey(platform::RegKey root, const CStdStr& key);
    bool deleteEmptyKey(const CStdStr& rootName, platform::RegKey root, CStdStr key, bool walkUp);
    void cleanHelper(const CStdStr& rootName, platform::RegKey root, const CStdStr& key,
                     bool deleteKeys);

    CStdStr computerName_;
    RegistryKey hklm_;
    RegistryKey hku_;
};
