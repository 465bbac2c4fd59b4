// Security identifiers, access lists and the access check of securable objects.
//
// Windows guards a registry key (and other objects) with a security descriptor whose
// discretionary access list (DACL) holds access-control entries (ACEs): each names a trustee by
// its security identifier (SID) and allows or denies a mask of access rights. A caller's access
// token carries the SIDs of the user and of the groups the user belongs to; opening an object
// asks for a mask of rights, and the access check walks the list in order: a deny entry of one
// of the token's SIDs refuses the rights it names that were not granted before, an allow entry
// grants its rights; rights that no entry granted are refused (error 5). An empty list grants
// nothing. Entries marked inherit-only do not apply to the object itself.
//
// The types here are this layer's own plain values (no self-relative binary layout), but their
// sizes are the Windows ones, so that callers that first ask for a size (and get 122,
// insufficient buffer) see the figures Windows would give: a SID is 8 bytes plus 4 per
// sub-authority, an ACE 8 bytes plus its SID, an access list 8 bytes plus its entries, a
// descriptor 20 bytes plus its list.
//
// Access lists are written as text in the Windows security-descriptor definition language:
// "D:(A;CI;0xf003f;;;S-1-5-32-544)(D;;0x2;;;S-1-1-0)" (type A allow or D deny; flags OI, CI, NP,
// IO, ID; the mask in hexadecimal; the trustee as a SID string).
//
// The token of this process (or of the user a thread impersonates): Everyone, the user's own SID
// (made from the profile's user name), Authenticated Users, Interactive, and the groups that the
// machine profile names
// ("Administrators", "Users", "Power Users", "Guests", "SYSTEM" or SID strings). A group that the
// profile also names among its deny-only groups stays in the token's group list, marked for deny
// only, and the access checks leave it out: its allow entries grant nothing (Windows would still
// apply its deny entries; this layer does not).
// A process started as Local System (a service's program, ServiceManager.h: the environment
// variable VANTREL_ACCOUNT is "SYSTEM") has the user SID S-1-5-18 and the groups SYSTEM and
// Administrators instead of the profile's user and groups.
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Standard and generic access rights.
inline constexpr uint32_t kDelete = 0x00010000;
inline constexpr uint32_t kReadControl = 0x00020000;
inline constexpr uint32_t kWriteDac = 0x00040000;
inline constexpr uint32_t kWriteOwner = 0x00080000;
inline constexpr uint32_t kSynchronize = 0x00100000;
inline constexpr uint32_t kStandardRightsRequired = 0x000F0000;
inline constexpr uint32_t kMaximumAllowed = 0x02000000;
inline constexpr uint32_t kGenericAll = 0x10000000;
inline constexpr uint32_t kGenericExecute = 0x20000000;
inline constexpr uint32_t kGenericWrite = 0x40000000;
inline constexpr uint32_t kGenericRead = 0x80000000;

// Error codes of the security functions.
inline constexpr uint32_t kErrorInvalidAcl = 1336;
inline constexpr uint32_t kErrorInvalidSid = 1337;
inline constexpr uint32_t kErrorInvalidSecurityDescr = 1338;
inline constexpr uint32_t kErrorAllottedSpaceExceeded = 1344;

// Identifier authorities and relative identifiers of the well-known SIDs.
inline constexpr uint64_t kSecurityWorldAuthority = 1;
inline constexpr uint64_t kSecurityNtAuthority = 5;
inline constexpr uint32_t kSecurityWorldRid = 0;
inline constexpr uint32_t kSecurityInteractiveRid = 4;
inline constexpr uint32_t kSecurityAuthenticatedUserRid = 11;
inline constexpr uint32_t kSecurityLocalSystemRid = 18;
inline constexpr uint32_t kSecurityNtNonUniqueRid = 21;
inline constexpr uint32_t kSecurityBuiltinDomainRid = 32;
inline constexpr uint32_t kDomainAliasRidAdmins = 544;
inline constexpr uint32_t kDomainAliasRidUsers = 545;
inline constexpr uint32_t kDomainAliasRidGuests = 546;
inline constexpr uint32_t kDomainAliasRidPowerUsers = 547;

struct Sid {
    uint8_t revision = 1;
    uint64_t authority = 0;  // 48 bits
    std::vector<uint32_t> subAuthorities;
    bool operator==(const Sid&) const = default;
};

// The standard allocation of a SID: an authority and one to eight sub-authorities. False with
// last error 87 for none or more than eight (the SID is then left as it was).
bool AllocateSid(uint64_t authority, std::initializer_list<uint32_t> subAuthorities, Sid* sid);
// 8 bytes plus 4 per sub-authority.
uint32_t SidLength(const Sid& sid);
// "S-1-5-32-544".
std::string SidToString(const Sid& sid);
// Parses "S-1-<authority>-<sub>...", one to eight sub-authorities; false (sid untouched) for
// anything else.
bool StringToSid(std::string_view text, Sid* sid);

enum class WellKnownSid {
    kEveryone,               // S-1-1-0
    kLocalSystem,            // S-1-5-18
    kAuthenticatedUsers,     // S-1-5-11
    kInteractive,            // S-1-5-4
    kBuiltinAdministrators,  // S-1-5-32-544
    kBuiltinUsers,           // S-1-5-32-545
    kBuiltinGuests,          // S-1-5-32-546
    kBuiltinPowerUsers,      // S-1-5-32-547
};
Sid MakeWellKnownSid(WellKnownSid which);

// ACE types and flags.
inline constexpr uint8_t kAccessAllowedAceType = 0;
inline constexpr uint8_t kAccessDeniedAceType = 1;
inline constexpr uint8_t kObjectInheritAce = 0x01;
inline constexpr uint8_t kContainerInheritAce = 0x02;
inline constexpr uint8_t kNoPropagateInheritAce = 0x04;
inline constexpr uint8_t kInheritOnlyAce = 0x08;
inline constexpr uint8_t kInheritedAce = 0x10;

struct Ace {
    uint8_t type = kAccessAllowedAceType;
    uint8_t flags = 0;
    uint32_t mask = 0;
    Sid sid;
    bool operator==(const Ace&) const = default;
};

inline constexpr uint32_t kAclRevision = 2;
inline constexpr uint32_t kAclRevisionDs = 4;

// An access list. `capacity` is the size in bytes the list was made with; entries added must fit
// in it (InitializeAcl); lists made by SetEntriesInAcl or read from a key are exactly as large as
// their entries.
struct Acl {
    uint8_t revision = kAclRevision;
    uint32_t capacity = 8;
    std::vector<Ace> entries;
    bool operator==(const Acl&) const = default;
};

// 8 bytes plus 8 and the SID's length per entry.
uint32_t AclUsedBytes(const Acl& acl);
// An empty list of the given size and revision (2 or 4). False with last error 87 when the size
// cannot hold the 8-byte header or the revision is unknown (the list is then left as it was).
bool InitializeAcl(Acl* acl, uint32_t size, uint32_t revision);
// Appends an allow (deny) entry. False with last error 1344 when it does not fit the list's
// capacity, 1337 for an invalid SID, 87 for another revision than the list's (list unchanged).
bool AddAccessAllowedAce(Acl* acl, uint32_t revision, uint32_t mask, const Sid& sid,
                         uint8_t flags = 0);
bool AddAccessDeniedAce(Acl* acl, uint32_t revision, uint32_t mask, const Sid& sid,
                        uint8_t flags = 0);

// The list as security-descriptor text, "D:" followed by one parenthesised entry per ACE.
std::string AclToSddl(const Acl& acl);
// Parses the text AclToSddl writes; false (acl untouched) for anything else.
bool SddlToAcl(std::string_view text, Acl* acl);

// Security descriptors: only the discretionary access list is kept.
inline constexpr uint32_t kSecurityDescriptorRevision = 1;
inline constexpr uint32_t kOwnerSecurityInformation = 0x1;
inline constexpr uint32_t kGroupSecurityInformation = 0x2;
inline constexpr uint32_t kDaclSecurityInformation = 0x4;
inline constexpr uint32_t kSaclSecurityInformation = 0x8;

struct SecurityDescriptor {
    uint8_t revision = kSecurityDescriptorRevision;
    bool daclPresent = false;
    bool daclDefaulted = false;
    Acl dacl;
    bool operator==(const SecurityDescriptor&) const = default;
};

// A descriptor without a list. False with last error 1338 for another revision than 1.
bool InitializeSecurityDescriptor(SecurityDescriptor* descriptor, uint32_t revision);
// Sets (present) or clears (not present) the descriptor's list; a present list must be given
// (a null list, which Windows reads as "no protection", is refused with 87).
bool SetSecurityDescriptorDacl(SecurityDescriptor* descriptor, bool present, const Acl* acl,
                               bool defaulted);
// 20 bytes plus the list when present.
uint32_t SecurityDescriptorLength(const SecurityDescriptor& descriptor);

struct SecurityAttributes {
    const SecurityDescriptor* descriptor = nullptr;
    bool inheritHandle = false;
};

// SetEntriesInAcl: access modes, trustee forms and types.
inline constexpr uint32_t kNotUsedAccess = 0;
inline constexpr uint32_t kGrantAccess = 1;
inline constexpr uint32_t kSetAccess = 2;
inline constexpr uint32_t kDenyAccess = 3;
inline constexpr uint32_t kRevokeAccess = 4;
inline constexpr uint32_t kNoInheritance = 0;
inline constexpr uint32_t kTrusteeIsSid = 0;
inline constexpr uint32_t kTrusteeIsName = 1;
inline constexpr uint32_t kTrusteeIsUnknown = 0;
inline constexpr uint32_t kTrusteeIsUser = 1;
inline constexpr uint32_t kTrusteeIsGroup = 2;
inline constexpr uint32_t kTrusteeIsWellKnownGroup = 5;

struct Trustee {
    uint32_t form = kTrusteeIsSid;
    uint32_t type = kTrusteeIsUnknown;
    Sid sid;  // the trustee when form is kTrusteeIsSid
};

struct ExplicitAccess {
    uint32_t permissions = 0;
    uint32_t mode = kNotUsedAccess;
    uint32_t inheritance = kNoInheritance;  // ACE inheritance flags
    Trustee trustee;
};

// Builds a new list from an old one (may be null) and the entries: GRANT adds the rights to the
// trustee's allow entry (or appends one), SET replaces the trustee's entries by one allow entry,
// DENY puts a deny entry before the allow entries, REVOKE removes the trustee's entries.
// Returns 0, or 87 for a trustee not given by SID or an unknown mode (new list untouched).
uint32_t SetEntriesInAcl(uint32_t count, const ExplicitAccess* entries, const Acl* oldAcl,
                         Acl* newAcl);

// The list a new child object inherits from its parent's list: each container-inherit entry,
// marked inherited; a no-propagate entry loses its inheritance flags on the way.
Acl InheritedAcl(const Acl& parent);

// The rights the list grants a token for a desired mask (generic rights must be mapped first).
// kMaximumAllowed in the mask asks for every right the list grants. True with the granted mask
// when every desired right is granted; false with last error 5 otherwise (granted untouched).
bool AccessCheck(const Acl& dacl, const std::vector<Sid>& token, uint32_t desired,
                 uint32_t* granted);

// The SID of a user of the given name: S-1-5-21-<three numbers made from the name>-1000, the same
// for the same name (ignoring case) on every machine folder.
Sid UserSid(std::string_view userName);
// The SID of the calling thread's user: the one it impersonates, else the machine profile's.
Sid CurrentUserSid();
// One group of a token: its SID, and whether the token holds it for deny only.
struct TokenGroup {
    Sid sid;
    bool denyOnly = false;
    bool operator==(const TokenGroup&) const = default;
};
// The groups of the process's token (see the top of this file), the user's own SID not among
// them: Everyone, Authenticated Users, Interactive, then the named groups in the order named.
std::vector<TokenGroup> ProcessTokenGroups();
// The same for the calling thread: those of the user it impersonates, else the process's.
std::vector<TokenGroup> CurrentTokenGroups();
// The SIDs that the calling thread's token grants access with (see the top of this file): of the
// user it impersonates, with that user's groups, else of the process; deny-only groups left out.
std::vector<Sid> CurrentTokenSids();
// The same SIDs, kept for the calling thread until its token may have changed
// (TokenMayHaveChanged): the access checks that run on every call use it.
const std::vector<Sid>& CurrentToken();
// Makes every thread's kept token (CurrentToken) stale; called once the calling thread's user
// changed (ImpersonateUser, RevertToSelf) or the local machine or its profile did.
void TokenMayHaveChanged();

// The calling thread acts as another user, member of the named groups (names as in the machine
// profile), until RevertToSelf: the named kernel objects, files and registry keys check its
// token. Other services keep the process's token.
void ImpersonateUser(std::string_view userName, std::vector<std::string> groups);
void RevertToSelf();
// Whether the calling thread acts as another user (between ImpersonateUser and RevertToSelf).
bool IsImpersonating();

}  // namespace platform
