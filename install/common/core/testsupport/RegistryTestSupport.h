// Registry helpers of the core tests: values and access lists written and read through the
// platform layer, so that a test checks the class under test against the emulated registry.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Registry.h"
#include "platform/Security.h"

namespace registrytest {

// Writes a value under root (HKLM unless given), creating the key.
inline void SetValue(std::string_view key, std::string_view name, uint32_t type,
                     std::string_view data, platform::RegKey root = platform::kHKeyLocalMachine) {
    platform::RegKey opened = platform::kNullRegKey;
    ASSERT_EQ(platform::CreateRegKey(root, key, platform::kRegOptionNonVolatile,
                                     platform::kKeyAllAccess, nullptr, &opened, nullptr),
              0u)
        << key;
    EXPECT_EQ(
        platform::SetRegValue(opened, name, type, reinterpret_cast<const uint8_t*>(data.data()),
                              static_cast<uint32_t>(data.size())),
        0u)
        << key << " " << name;
    platform::CloseRegKey(opened);
}

// The access list of an HKLM key as SDDL text; "<no access>" when the key cannot be opened to
// read it.
inline std::string AccessOf(std::string_view key) {
    platform::RegKey opened = platform::kNullRegKey;
    if (platform::OpenRegKey(platform::kHKeyLocalMachine, key, platform::kReadControl, &opened)) {
        return "<no access>";
    }
    platform::SecurityDescriptor descriptor;
    uint32_t size = 4096;
    platform::GetRegKeySecurity(opened, platform::kDaclSecurityInformation, &descriptor, &size);
    platform::CloseRegKey(opened);
    return platform::AclToSddl(descriptor.dacl);
}

// Sets the access list of an HKLM key from SDDL text.
inline void SetAccess(std::string_view key, const std::string& sddl) {
    platform::RegKey opened = platform::kNullRegKey;
    ASSERT_EQ(platform::OpenRegKey(platform::kHKeyLocalMachine, key, platform::kWriteDac, &opened),
              0u)
        << key;
    platform::SecurityDescriptor descriptor;
    platform::Acl acl;
    ASSERT_TRUE(platform::SddlToAcl(sddl, &acl)) << sddl;
    platform::SetSecurityDescriptorDacl(&descriptor, true, &acl, false);
    EXPECT_EQ(platform::SetRegKeySecurity(opened, platform::kDaclSecurityInformation, descriptor),
              0u)
        << key;
    platform::CloseRegKey(opened);
}

}  // namespace registrytest
