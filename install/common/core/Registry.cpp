/*
 * Reads, writes, creates and deletes registry keys and values, named by a root such as HKLM and a
 * path below it. Calls that take a root name turn it into a key with getRootKey, open the path
 * below it, and work through handles held by RegistryKey. Connections to HKLM and HKU stay cached
 * in the object for later calls. Keys are created from the root downwards and deleted from the
 * leaves upwards, and isEmptyKey alone decides what counts as empty.
 */
#include "core/Registry.h"

#include <ostream>
#include <vector>

#include "core/DebugLog.h"
#include "core/OSInfo.h"
#include "core/RegistryEnumerator.h"
#include "platform/Advapi.h"
#include "platform/AsciiText.h"

namespace {

using platform::RegKey;

// HKCR is reached through this path under HKLM, so it shows the machine's classes without the
// current user's own.
constexpr char kClassesKey[] = "Software\\Classes";

// The data length that ReadValue reads with its first query.
constexpr size_t kUsualValueBytes = 256;

// Everyone may read the key and write its values, but not change its access list or owner.
constexpr uint32_t kSpecialPermission = platform::kKeyRead | platform::kKeyWrite;

// The bytes of hexadecimal text, a "0" appended to an odd length; false when a character is not
// a hexadecimal digit.
bool HexToBytes(const CStdStr& text, std::vector<uint8_t>* bytes) {
    CStdStr digits = text;
    // "ABC" becomes "ABC0" and gives the bytes AB C0: the last digit is taken as a high half.
    if (digits.size() % 2 != 0) {
        digits += '0';
    }
    bytes->clear();
    for (size_t i = 0; i < digits.size(); i += 2) {
        int high = platform::HexDigit(digits[i]);
        int low = platform::HexDigit(digits[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes->push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return true;
}

// The text of string data: up to the first NUL, never past the data.
CStdStr TextOf(const std::vector<uint8_t>& data) {
    // String data in the registry need not end in a NUL, so the size bounds the search too.
    size_t length = 0;
    while (length < data.size() && data[length] != 0) {
        ++length;
    }
    return CStdStr(reinterpret_cast<const char*>(data.data()), length);
}

}  // namespace

// Closes its own handle, takes the other's and leaves the other null, so that one object holds it.
// Without the self test, a move onto itself would close the handle and lose it.
RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
    if (this != &other) {
        Close();
        key_ = other.key_;
        other.key_ = platform::kNullRegKey;
    }
    return *this;
}

// Gives a platform call the place to write a new handle. The old one is closed first, as it would
// otherwise be overwritten while still open.
platform::RegKey* RegistryKey::Receive() {
    Close();
    return &key_;
}

void RegistryKey::Close() {
    if (key_ != platform::kNullRegKey) {
        platform::CloseRegKey(key_);
        key_ = platform::kNullRegKey;
    }
}

Registry::Registry() = default;

Registry::Registry(const CStdStr& computerName) : computerName_(computerName) {}

// Connects on first use and keeps the handle in the cache, which owns it, so callers must not
// close the result. After a failure they get the null key and must test for it.
RegKey Registry::getRemoteKey(RegKey predefined, RegistryKey& cache) {
    if (cache.IsOpen()) {
        return cache.Get();
    }
    uint32_t error = platform::ConnectRegistry(computerName_, predefined, cache.Receive());
    if (error != 0) {
        GetDebugLog() << "Registry::getRemoteKey: could not access computer " << computerName_
                      << " (error " << error << ")" << std::endl;
        return platform::kNullRegKey;
    }
    return cache.Get();
}

// Maps a root name, in upper or lower case, to a key that the caller borrows and does not close.
// Only HKCR fills scratch, and its result is scratch's own handle, so scratch must live as long as
// the result is used.
RegKey Registry::getRootKey(const CStdStr& root, RegistryKey& scratch) {
    if (CompareIgnoreCase(root.c_str(), "HKLM") == 0) {
        return getRemoteKey(platform::kHKeyLocalMachine, hklm_);
    }
    if (CompareIgnoreCase(root.c_str(), "HKU") == 0) {
        return getRemoteKey(platform::kHKeyUsers, hku_);
    }
    if (CompareIgnoreCase(root.c_str(), "HKCR") == 0) {
        RegKey machine = getRemoteKey(platform::kHKeyLocalMachine, hklm_);
        if (machine == platform::kNullRegKey ||
            !openKey(machine, kClassesKey, platform::kMaximumAllowed, scratch)) {
            return platform::kNullRegKey;
        }
        return scratch.Get();
    }
    if (CompareIgnoreCase(root.c_str(), "HKCU") == 0) {
        // The current user and configuration belong to this computer, so with a computer name set
        // these two roots give the null key, without a log entry.
        return computerName_.empty() ? platform::kHKeyCurrentUser : platform::kNullRegKey;
    }
    if (CompareIgnoreCase(root.c_str(), "HKCC") == 0) {
        return computerName_.empty() ? platform::kHKeyCurrentConfig : platform::kNullRegKey;
    }
    GetDebugLog() << "Registry::getRootKey: invalid root key " << root << std::endl;
    return platform::kNullRegKey;
}

bool Registry::openKey(RegKey parent, const CStdStr& path, uint32_t access, RegistryKey& result) {
    uint32_t error = platform::OpenRegKey(parent, path, access, result.Receive());
    if (error == 0) {
        return true;
    }
    // A missing key is an ordinary answer for callers that only test for it or create it next, so
    // it is not logged.
    if (error != platform::kErrorFileNotFound) {
        GetDebugLog() << "Registry::openKey: could not open key " << path << " (error code "
                      << error << ")" << std::endl;
    }
    return false;
}

// Sets the type and the one field that belongs to it; the other fields keep what they held. A
// value without data counts as not found, and a failed open or query leaves the result untouched.
bool Registry::ReadValue(const CStdStr& root, const CStdStr& key, const CStdStr& valueName,
                         RegistryValue& value) {
    RegistryKey scratch, opened;
    RegKey rootKey = getRootKey(root, scratch);
    if (rootKey == platform::kNullRegKey || !openKey(rootKey, key, platform::kKeyRead, opened)) {
        return false;
    }
    // One query reads a value of the usual length; a longer one is read again with the size
    // that query gave.
    std::vector<uint8_t> data(kUsualValueBytes, 0);
    // The size is the buffer's length going in and the data's length coming out. With 300 bytes
    // stored, the first query gives kErrorMoreData and 300, and the second reads into a buffer of
    // 300.
    uint32_t size = static_cast<uint32_t>(data.size());
    uint32_t type = 0;
    uint32_t error = platform::QueryRegValue(opened.Get(), valueName, &type, data.data(), &size);
    if (error == platform::kErrorMoreData) {
        data.assign(size, 0);
        error = platform::QueryRegValue(opened.Get(), valueName, &type, data.data(), &size);
        if (error != 0) {
            GetDebugLog() << "Registry::ReadValue: could not query value " << valueName
                          << " (return code " << error << ")" << std::endl;
            return false;
        }
    } else if (error != 0 || size == 0) {
        return false;
    }
    data.resize(size);
    switch (type) {
        case platform::kRegSz:
        case platform::kRegExpandSz:
            value.type =
                type == platform::kRegSz ? RegistryValue::kString : RegistryValue::kExpandString;
            value.text = TextOf(data);
            return true;
        case platform::kRegDword: {
            // Fewer than four bytes give the number they hold.
            uint32_t number = 0;
            // The lowest byte comes first: 34 12 00 00 gives 0x1234.
            for (size_t i = 0; i < 4 && i < data.size(); ++i) {
                number |= static_cast<uint32_t>(data[i]) << (8 * i);
            }
            value.type = RegistryValue::kDword;
            value.number = number;
            return true;
        }
        case platform::kRegMultiSz: {
            value.type = RegistryValue::kMultiString;
            value.list.clear();
            size_t start = 0;
            // Splits the data at its NULs: 'a' 0 'b' 0 0 gives "a" and "b". The empty piece at the
            // end is skipped, and a last item without a NUL ends with the data.
            while (start < data.size()) {
                size_t end = start;
                while (end < data.size() && data[end] != 0) {
                    ++end;
                }
                if (end > start) {
                    value.list.emplace_back(reinterpret_cast<const char*>(&data[start]),
                                            end - start);
                }
                start = end + 1;
            }
            return true;
        }
        default:
            // Binary data ends here too; it can be written with WriteValue but not read.
            value.type = RegistryValue::kNone;
            GetDebugLog() << "Registry::ReadValue: registry entry " << valueName
                          << " had unsupported data type " << type << std::endl;
            return false;
    }
}

// An empty result can mean a missing value, an unsupported type or an empty text; a caller that
// must tell them apart needs ReadValue.
CStdStr Registry::ReadString(const CStdStr& root, const CStdStr& key, const CStdStr& valueName) {
    RegistryValue value;
    if (!ReadValue(root, key, valueName, value)) {
        return CStdStr();
    }
    CStdStr text;
    switch (value.type) {
        case RegistryValue::kDword:
            // The number is shown as signed: 0xFFFFFFFF gives "-1".
            text.Format("%d", static_cast<int>(value.number));
            break;
        case RegistryValue::kString:
        case RegistryValue::kExpandString:
            text = value.text;
            break;
        case RegistryValue::kMultiString:
            // The first item gets a bar too: "a" and "b" give "|a|b".
            for (const CStdStr& item : value.list) {
                text += "|";
                text += item;
            }
            break;
        default:
            break;
    }
    return text;
}

// Does not create the key: where it may be missing, CreateKey must come first.
bool Registry::WriteValue(const CStdStr& root, const CStdStr& key, const CStdStr& valueName,
                          const RegistryValue& value) {
    RegistryKey scratch, opened;
    RegKey rootKey = getRootKey(root, scratch);
    if (rootKey == platform::kNullRegKey ||
        !openKey(rootKey, key, platform::kKeyAllAccess, opened)) {
        return false;
    }
    return WriteValue(opened, valueName, value);
}

// Turns the value into bytes and a registry type, then sets them through a key that the caller
// opened for writing. Only the last call touches the registry, so a refused type or bad binary
// text leaves the old value as it was.
bool Registry::WriteValue(const RegistryKey& opened, const CStdStr& valueName,
                          const RegistryValue& value) {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    switch (value.type) {
        case RegistryValue::kDword:
            type = platform::kRegDword;
            for (int i = 0; i < 4; ++i) {
                data.push_back(static_cast<uint8_t>((value.number >> (8 * i)) & 0xFF));
            }
            break;
        case RegistryValue::kString:
        case RegistryValue::kExpandString:
            type = value.type == RegistryValue::kString ? platform::kRegSz : platform::kRegExpandSz;
            data.assign(value.text.begin(), value.text.end());
            // The NUL counts in the stored length, so an empty text is stored as one byte.
            // ReadValue then finds it, where it would take a value of no bytes as missing.
            data.push_back(0);
            break;
        case RegistryValue::kBinary:
            type = platform::kRegBinary;
            if (!HexToBytes(value.text, &data)) {
                GetDebugLog() << "Registry::WriteValue: binary data of " << valueName
                              << " is not hexadecimal: " << value.text << std::endl;
                return false;
            }
            break;
        case RegistryValue::kMultiString:
            GetDebugLog() << "Registry::WriteValue: unsupported registry type Reg_Multi_String"
                          << std::endl;
            return false;
        default:
            GetDebugLog() << "Registry::WriteValue: unsupported registry type " << value.type
                          << std::endl;
            return false;
    }
    uint32_t error = platform::SetRegValue(opened.Get(), valueName, type, data.data(),
                                           static_cast<uint32_t>(data.size()));
    if (error != 0) {
        GetDebugLog() << "Registry::WriteValue: RegSetValueEx returned with code " << error
                      << std::endl;
        return false;
    }
    return true;
}

bool Registry::DeleteValue(const CStdStr& root, const CStdStr& key, const CStdStr& valueName) {
    RegistryKey scratch, opened;
    RegKey rootKey = getRootKey(root, scratch);
    if (rootKey == platform::kNullRegKey ||
        !openKey(rootKey, key, platform::kKeyAllAccess, opened)) {
        return false;
    }
    return deleteValue(opened, valueName);
}

// Any code but 0 is logged and gives false, so a value that was not there counts as a failure.
bool Registry::deleteValue(const RegistryKey& opened, const CStdStr& valueName) {
    uint32_t error = platform::DeleteRegValue(opened.Get(), valueName);
    if (error != 0) {
        logDeleteValueError(error);
        return false;
    }
    return true;
}

void Registry::logDeleteValueError(uint32_t error) {
    GetDebugLog() << "Registry::DeleteValue: RegDeleteValue returned error code" << error
                  << std::endl;
}

// Combines DeleteValue and DeleteEmptyKey, and skips the second when the counts show that the key
// still has content. The result tells only whether the value was deleted, not whether the key went
// too.
bool Registry::DeleteValueThenEmptyKey(const CStdStr& root, const CStdStr& key,
                                       const CStdStr& valueName, bool walkUp) {
    bool deleted = false;
    {
        // This block ends before DeleteEmptyKey is called, so that its handle is closed before the
        // key is deleted.
        RegistryKey scratch, opened;
        RegKey rootKey = getRootKey(root, scratch);
        if (rootKey != platform::kNullRegKey &&
            openKey(rootKey, key, platform::kKeyAllAccess, opened)) {
            // The counts come with the deletion, from one look at the registry.
            uint32_t subKeys = 0;
            uint32_t values = 0;
            bool counted = false;
            const uint32_t error = platform::DeleteRegValueAndCount(opened.Get(), valueName,
                                                                    &subKeys, &values, &counted);
            deleted = error == 0;
            if (!deleted) {
                logDeleteValueError(error);
            }
            // A single remaining value may be a default value without content, which isEmptyKey
            // accepts, so only two or more settle it here. Without counts, DeleteEmptyKey decides.
            if (counted && (subKeys != 0 || values > 1)) {
                return deleted;  // not empty: DeleteEmptyKey would find so and log nothing
            }
        }
    }
    // Also reached when the value could not be deleted, so a key that was already empty is still
    // removed.
    DeleteEmptyKey(root, key, walkUp);
    return deleted;
}

// Needs data that can really be read: the first query, without a buffer, gives the size, and the
// second must succeed in reading that much.
bool Registry::ValueExists(const CStdStr& root, const CStdStr& key, const CStdStr& valueName) {
    RegistryKey scratch, opened;
    RegKey rootKey = getRootKey(root, scratch);
    if (rootKey == platform::kNullRegKey || !openKey(rootKey, key, platform::kKeyRead, opened)) {
        return false;
    }
    uint32_t size = 0;
    if (platform::QueryRegValue(opened.Get(), valueName, nullptr, nullptr, &size) != 0 ||
        size == 0) {
        return false;
    }
    std::vector<uint8_t> data(size, 0);
    return platform::QueryRegValue(opened.Get(), valueName, nullptr, data.data(), &size) == 0;
}

// Unlike ValueExists, this accepts a value without data, as the query for its size is enough.
bool Registry::HasValue(const CStdStr& root, const CStdStr& key, const CStdStr& valueName) {
    RegistryKey scratch, opened;
    RegKey rootKey = getRootKey(root, scratch);
    if (rootKey == platform::kNullRegKey || !openKey(rootKey, key, platform::kKeyRead, opened)) {
        return false;
    }
    uint32_t size = 0;
    return platform::QueryRegValue(opened.Get(), valueName, nullptr, nullptr, &size) == 0;
}

bool Registry::KeyExists(const CStdStr& root, const CStdStr& key) {
    RegistryKey scratch, opened;
    RegKey rootKey = getRootKey(root, scratch);
    return rootKey != platform::kNullRegKey && openKey(rootKey, key, platform::kKeyRead, opened);
}

// Also hands back the key open for writing where the rights allow it. True with a closed handle
// means that the key can only be read, so the caller must check the handle before using it.
bool Registry::KeyExists(const CStdStr& root, const CStdStr& key, RegistryKey& writable) {
    writable.Close();
    RegistryKey scratch, opened;
    RegKey rootKey = getRootKey(root, scratch);
    if (rootKey == platform::kNullRegKey) {
        return false;
    }
    // A key that opens with all access opens for reading too; any other outcome is decided by
    // the open for reading alone, which logs as KeyExists does.
    if (platform::OpenRegKey(rootKey, key, platform::kKeyAllAccess, writable.Receive()) == 0) {
        return true;
    }
    writable.Close();
    return openKey(rootKey, key, platform::kKeyRead, opened);
}

// Copies the access list of one key to another and returns an error code, 0 for success.
// createPart goes on whatever comes back: after a failure the new key keeps the access it was
// created with.
uint32_t Registry::cloneKeyAccess(RegKey from, RegKey to) {
    // Windows 9x has no access lists on registry keys, so having nothing to copy counts as
    // success.
    if (OSInfo().Is9x()) {
        return 0;
    }
    // The call without a buffer is expected to fail with kErrorInsufficientBuffer and give the
    // size needed; any other code ends the copy.
    uint32_t size = 0;
    uint32_t error =
        platform::GetRegKeySecurity(from, platform::kDaclSecurityInformation, nullptr, &size);
    if (error != platform::kErrorInsufficientBuffer) {
        GetDebugLog() << "Registry::cloneKeyAccess: ruh roh, something went wrong; error " << error
                      << std::endl;
        return error;
    }
    if (size == 0) {
        GetDebugLog() << "Registry::cloneKeyAccess: size is an unbelievable value..." << std::endl;
        return 1;
    }
    platform::SecurityDescriptor descriptor;
    error =
        platform::GetRegKeySecurity(from, platform::kDaclSecurityInformation, &descriptor, &size);
    if (error != 0) {
        GetDebugLog() << "Registry::cloneKeyAccess: RegGetKeySecurity returned " << error
                      << std::endl;
        return error;
    }
    error = platform::SetRegKeySecurity(to, platform::kDaclSecurityInformation, descriptor);
    if (error != 0) {
        GetDebugLog() << "Registry::cloneKeyAccess: RegSetKeySecurity returned " << error
                      << std::endl;
    }
    return error;
}

// Makes one key directly below the parent. It gets either a copy of the parent's access list or a
// list that grants everyone kSpecialPermission.
bool Registry::createPart(RegKey parent, const CStdStr& part, bool copyParentAccess,
                          RegistryKey& result) {
    uint32_t disposition = 0;
    uint32_t error = 0;
    if (copyParentAccess) {
        error = platform::CreateRegKey(parent, part, platform::kRegOptionNonVolatile,
                                       platform::kKeyAllAccess, nullptr, result.Receive(),
                                       &disposition);
        // The call also opens a key that already exists, such as one made by another program in
        // the meantime; the access list of such a key is left alone.
        if (error == 0 && disposition == platform::kRegCreatedNewKey) {
            cloneKeyAccess(parent, result.Get());
        }
    } else {
        platform::AdvapiLibrary advapi;
        if (!advapi.IsLoaded()) {
            GetDebugLog() << "Registry::CreateKey: Can't find ADVAPI32.dll on the system.  Can't "
                             "create key with special permission. "
                          << std::endl;
            return false;
        }
        // The function is looked up at run time, so a system without it only loses this branch,
        // which then gives false.
        auto setEntriesInAcl = advapi.Get<platform::SetEntriesInAclFunction>("SetEntriesInAclA");
        if (setEntriesInAcl == nullptr) {
            return false;
        }
        // One entry for the Everyone group, named by SID because the group's name depends on the
        // language of Windows. With kNoInheritance, keys made below this one do not take the entry
        // over.
        platform::ExplicitAccess access;
        access.permissions = kSpecialPermission;
        access.mode = platform::kSetAccess;
        access.inheritance = platform::kNoInheritance;
        access.trustee.form = platform::kTrusteeIsSid;
        access.trustee.type = platform::kTrusteeIsWellKnownGroup;
        if (!platform::AllocateSid(platform::kSecurityWorldAuthority, {platform::kSecurityWorldRid},
                                   &access.trustee.sid)) {
            return false;
        }
        platform::Acl acl;
        platform::SecurityDescriptor descriptor;
        // The order matters: the list is made first, then the blank descriptor, then the list is
        // put into it. With no old list given, the new one holds this entry alone.
        if (setEntriesInAcl(1, &access, nullptr, &acl) != 0 ||
            !platform::InitializeSecurityDescriptor(&descriptor,
                                                    platform::kSecurityDescriptorRevision) ||
            !platform::SetSecurityDescriptorDacl(&descriptor, true, &acl, false)) {
            return false;
        }
        platform::SecurityAttributes attributes{&descriptor, false};
        error = platform::CreateRegKey(parent, part, platform::kRegOptionNonVolatile,
                                       platform::kKeyAllAccess, &attributes, result.Receive(),
                                       &disposition);
    }
    if (error != 0) {
        GetDebugLog() << "Registry::CreateKey: RegCreteKeyEx of " << part << " failed with code "
                      << error << std::endl;
        return false;
    }
    return true;
}

// Goes down one part at a time, so that createPart sets the access of each key it makes, not just
// the last. Existing parts keep theirs. Parts made before a failure remain.
bool Registry::CreateKey(const CStdStr& root, const CStdStr& key, bool copyParentAccess) {
    RegistryKey scratch;
    RegKey rootKey = getRootKey(root, scratch);
    if (rootKey == platform::kNullRegKey) {
        return false;
    }
    // NOTE: a part that cannot be made ends the walk: the parts after it would otherwise be
    // looked for (and made) under the wrong key.
    RegistryKey current;
    RegKey parent = rootKey;
    size_t start = 0;
    // "A\B" gives "A" and then "B". Doubled, leading and final backslashes give empty parts, which
    // are skipped, and an empty path creates nothing and gives true.
    while (start <= key.size()) {
        size_t end = key.find('\\', start);
        if (end == CStdStr::npos) {
            end = key.size();
        }
        CStdStr part = key.substr(start, end - start);
        start = end + 1;
        if (part.empty()) {
            continue;
        }
        RegistryKey next;
        if (!openKey(parent, part, platform::kKeyRead, next) &&
            !createPart(parent, part, copyParentAccess, next)) {
            return false;
        }
        // Keeps the new key open as the parent for the next round. The former parent is closed
        // only here, once its child is open.
        current = std::move(next);
        parent = current.Get();
    }
    return true;
}

// A key is empty when it has no subkeys and at most a default value without content. A key that
// cannot be opened or queried counts as not empty, so doubt does not lead to a deletion.
bool Registry::isEmptyKey(RegKey root, const CStdStr& key) {
    RegistryKey opened;
    uint32_t subKeys = 0;
    uint32_t values = 0;
    if (!openKey(root, key, platform::kKeyRead, opened) ||
        platform::QueryRegKeyCounts(opened.Get(), &subKeys, &values) != 0) {
        return false;
    }
    if (subKeys != 0 || values > 1) {
        return false;
    }
    if (values == 0) {
        return true;
    }
    platform::RegKeyInfo info;
    if (platform::QueryRegKeyInfo(opened.Get(), &info) != 0) {
        return false;
    }
    // One value: empty only when it is the default value without data (an empty text counts as
    // none).
    std::vector<char> name(info.maxValueNameLength + 1);
    uint32_t nameSize = static_cast<uint32_t>(name.size());
    // The extra byte makes sure that the first element exists even when the value has no data.
    std::vector<uint8_t> data(info.maxValueLength + 1, 0);
    uint32_t dataSize = static_cast<uint32_t>(data.size());
    uint32_t type = 0;
    // An empty name marks the default value; a named value keeps the key, even when it has no
    // data.
    if (platform::EnumRegValue(opened.Get(), 0, name.data(), &nameSize, &type, data.data(),
                               &dataSize) != 0 ||
        nameSize != 0) {
        return false;
    }
    const bool text = type == platform::kRegSz || type == platform::kRegExpandSz;
    // An empty text stored as a single NUL counts as no content, but a DWORD of 0 does not,
    // because its type is not text.
    return dataSize == 0 || (text && data[0] == 0);
}

// With walkUp, "A\B\C" is followed by "A\B" and then "A", until one is not empty or cannot be
// deleted. The root itself is not touched. True means that at least one key was deleted, even if a
// later deletion failed.
bool Registry::deleteEmptyKey(const CStdStr& rootName, RegKey root, CStdStr key, bool walkUp) {
    bool deleted = false;
    while (!key.empty() && isEmptyKey(root, key)) {
        uint32_t error = platform::DeleteRegKey(root, key);
        if (error != 0) {
            GetDebugLog() << "Registry::DeleteEmptyKey: RegDeleteKey returned " << error
                          << std::endl;
            break;
        }
        deleted = true;
        int slash = key.ReverseFind('\\');
        if (!walkUp || slash < 0) {
            break;
        }
        key = key.Left(slash);
    }
    return deleted;
}

bool Registry::DeleteEmptyKey(const CStdStr& root, const CStdStr& key, bool walkUp) {
    RegistryKey scratch;
    RegKey rootKey = getRootKey(root, scratch);
    if (rootKey == platform::kNullRegKey || key.empty()) {
        return false;
    }
    return deleteEmptyKey(root, rootKey, key, walkUp);
}

// Deals with the subkeys before the key itself: Windows NT refuses to delete a key that has
// subkeys, and a key may become empty only once they are gone. The flag chooses between deleting
// the whole tree and deleting only the keys found empty.
void Registry::cleanHelper(const CStdStr& rootName, RegKey root, const CStdStr& key,
                           bool deleteKeys) {
    RegistryKey opened;
    if (!openKey(root, key, platform::kKeyAllAccess, opened)) {
        return;
    }
    platform::RegKeyInfo info;
    uint32_t error = platform::QueryRegKeyInfo(opened.Get(), &info);
    if (error != 0) {
        GetDebugLog() << "Registry::cleanHelper: could not open " << rootName << "\\" << key
                      << " (error " << error << ")" << std::endl;
    } else {
        std::vector<char> name(info.maxSubKeyLength + 2);
        // Counts down because deleting a subkey shifts the later ones, and counting up would skip
        // some. Three subkeys are taken as 2, 1, 0; with none, the test fails before the first
        // round.
        for (uint32_t index = info.subKeys; index-- > 0;) {
            uint32_t nameSize = static_cast<uint32_t>(name.size());
            error = platform::EnumRegKey(opened.Get(), index, name.data(), &nameSize);
            if (error != 0) {
                GetDebugLog() << "Registry::cleanHelper: could not enumerate on key " << rootName
                              << "\\" << key << " (error " << error << ")" << std::endl;
                break;
            }
            CStdStr subKey;
            subKey.Format("%s\\%s", key.c_str(), name.data());
            cleanHelper(rootName, root, subKey, deleteKeys);
        }
    }
    // Closed before the deletion, because a deleted key lingers until its last handle is closed.
    opened.Close();
    if (deleteKeys) {
        error = platform::DeleteRegKey(root, key);
        if (error != 0) {
            GetDebugLog() << "Registry::cleanHelper: RegDeleteKey of " << rootName << "\\" << key
                          << " failed (error " << error << ")" << std::endl;
        }
    } else {
        // No walking up here: each level of the recursion checks its own key, and the parents of
        // the starting key are left alone.
        deleteEmptyKey(rootName, root, key, false);
    }
}

// Removes the empty keys of a tree, the starting key included, and keeps those with content and
// the keys above them.
void Registry::CleanKey(const CStdStr& root, const CStdStr& key) {
    if (key.empty()) {
        GetDebugLog() << "Registry::CleanKey: refusing to clean the whole root " << root
                      << std::endl;
        return;
    }
    RegistryKey scratch;
    RegKey rootKey = getRootKey(root, scratch);
    if (rootKey != platform::kNullRegKey) {
        cleanHelper(root, rootKey, key, false);
    }
}

// Deletes the key and all below it. Errors are only logged, so a caller that must know the outcome
// has to test with KeyExists.
void Registry::DeleteKey(const CStdStr& root, const CStdStr& key) {
    if (key.empty()) {
        GetDebugLog() << "Registry::DeleteKey: refusing to delete the whole root " << root
                      << std::endl;
        return;
    }
    RegistryKey scratch;
    RegKey rootKey = getRootKey(root, scratch);
    if (rootKey != platform::kNullRegKey) {
        cleanHelper(root, rootKey, key, true);
    }
}

void Registry::Enumerate(const CStdStr& root, const CStdStr& key, RegistryEnumerator& enumerator) {
    // Set before the key is opened, so the enumerator has them even when the key is missing and
    // OnKey is not called.
    enumerator.SetRegistry(this);
    enumerator.SetCurrentKey(root.c_str(), key.c_str());
    RegistryKey scratch, opened;
    RegKey rootKey = getRootKey(root, scratch);
    if (rootKey == platform::kNullRegKey || !openKey(rootKey, key, platform::kKeyRead, opened)) {
        return;
    }
    platform::RegKeyInfo info;
    uint32_t error = platform::QueryRegKeyInfo(opened.Get(), &info);
    if (error != 0) {
        GetDebugLog() << "Registry::Enumerate: could not open " << root << "\\" << key << " (error "
                      << error << ")" << std::endl;
        return;
    }
    std::vector<char> name(info.maxSubKeyLength + 2);
    // Counting down lets OnKey delete the subkey it is given without shifting those still to come.
    for (uint32_t index = info.subKeys; index-- > 0;) {
        // The call replaces the size with the length of the name, so it is set to the full buffer
        // again in each round.
        uint32_t nameSize = static_cast<uint32_t>(name.size());
        error = platform::EnumRegKey(opened.Get(), index, name.data(), &nameSize);
        if (error != 0) {
            GetDebugLog() << "Registry::Enumerate: could not enumerate on key " << root << "\\"
                          << key << " (error " << error << ")" << std::endl;
            return;
        }
        if (!enumerator.OnKey(CStdStr(name.data(), nameSize))) {
            return;
        }
    }
}
