/*
 * The structures are built from the inside out: the list with its two entries, the descriptor that
 * refers to it, then the attributes that callers pass on.
 */
#include "core/PrivateAccess.h"

namespace {

// Room for two entries of the longest SIDs.
constexpr uint32_t kAclBytes = 1024;

}  // namespace

PrivateAccess::PrivateAccess() {
    platform::InitializeAcl(&acl, kAclBytes, platform::kAclRevision);
    platform::AddAccessAllowedAce(&acl, platform::kAclRevision, platform::kGenericAll,
                                  platform::CurrentUserSid());
    platform::AddAccessAllowedAce(
        &acl, platform::kAclRevision, platform::kGenericAll,
        platform::MakeWellKnownSid(platform::WellKnownSid::kBuiltinAdministrators));
    platform::InitializeSecurityDescriptor(&descriptor, platform::kSecurityDescriptorRevision);
    // The first flag marks the list as present; a descriptor without one would let everyone in.
    platform::SetSecurityDescriptorDacl(&descriptor, true, &acl, false);
    attributes.descriptor = &descriptor;
}
