// RegistryPermissions: rewrites the access list of a key tree so that an administrator can remove
// it, and so that a key left behind is not writable by every user.
//
// The object holds the SIDs of Everyone, Power Users, Users, Administrators and Local System, and
// a security descriptor whose access list (1024 bytes, revision 2) allows, in this order and
// without inheritance: Everyone, Power Users and Users KEY_READ; Administrators and Local System
// KEY_ALL_ACCESS. Apply sets that list on a key and, when asked, on every key below it.
//
// Made, applied and destroyed within one removal step, on one thread.
#pragma once

#include "platform/Registry.h"
#include "platform/Security.h"

class RegistryPermissions {
  public:
    // Results of Apply.
    static constexpr int kNotOpened = 0;
    static constexpr int kFailed = 1;
    static constexpr int kDone = 2;

    RegistryPermissions();
    ~RegistryPermissions() = default;
    RegistryPermissions(const RegistryPermissions&) = delete;
    RegistryPermissions& operator=(const RegistryPermissions&) = delete;

    // Sets the list on the sub-key (null: "Software\\Vantrel") of a predefined root (HKLM or HKU)
    // of the computer (null or empty: the local machine), and with recursive on every key below
    // it, each before it is opened to walk its own sub-keys; a sub-key that does not open is
    // skipped. kNotOpened when the key does not open for changing its access list; kFailed when
    // connecting, setting the list or reopening the key fails; kDone otherwise.
    int Apply(const char* computer, platform::RegKey root, const char* subKey, bool recursive);

    // The descriptor that Apply sets.
    const platform::SecurityDescriptor& GetDescriptor() const { return descriptor_; }

  private:
    // Sets the list on the key's sub-keys and below; the key is open with KEY_ALL_ACCESS.
    void applyBelow(platform::RegKey key);

    platform::Sid everyone_;
    platform::Sid powerUsers_;
    platform::Sid users_;
    platform::Sid administrators_;
    platform::Sid localSystem_;
    platform::SecurityDescriptor descriptor_;
    platform::Acl acl_;
};
