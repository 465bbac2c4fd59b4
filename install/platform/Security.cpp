/*
 * Models Windows security data as plain values: SIDs, access lists, their SDDL text form, and the
 * access decision for a token. Lists hold ordinary vectors, while byte sizes are worked out as
 * Windows lays the structures out, so that capacity limits behave alike. Parsers and list builders
 * fill a local result and hand it over only on success. The second half works out who the calling
 * thread is: an impersonated user kept per thread, else the process's account. CurrentToken caches
 * that answer per thread, and a process-wide change count tells it when to rebuild.
 */
#include "platform/Security.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "platform/AsciiText.h"
#include "platform/LastError.h"
#include "platform/Machine.h"

namespace platform {

namespace {

// Applies to allocating, parsing and checking alike, so the largest valid SID takes 8 + 4 * 8 = 40
// bytes.
constexpr size_t kMaxSubAuthorities = 8;

bool IsValidSid(const Sid& sid) {
    // The authority is a 48-bit field in a SID, held here in 64 bits, so the upper 16 must be
    // zero.
    return sid.revision == 1 && !sid.subAuthorities.empty() &&
           sid.subAuthorities.size() <= kMaxSubAuthorities && sid.authority < (1ull << 48);
}

bool ParseUnsigned(std::string_view text, uint64_t* value, int base = 10) {
    if (text.empty()) {
        return false;
    }
    // from_chars takes no leading space, plus sign or "0x", and reports overflow through ec.
    // Comparing end with the end of the text refuses trailing characters such as in "12x".
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value, base);
    return ec == std::errc() && end == text.data() + text.size();
}

// Shared by the allow and deny functions. All checks come before the push, so a failed call leaves
// the list as it was.
bool AddAce(Acl* acl, uint32_t revision, uint8_t type, uint32_t mask, const Sid& sid,
            uint8_t flags) {
    if (!IsValidSid(sid)) {
        SetLastError(kErrorInvalidSid);
        return false;
    }
    // The caller must pass the revision that the list already has.
    if (revision != acl->revision) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    // An entry takes 8 bytes plus its SID. An empty list uses 8, and an entry for a SID with one
    // sub-authority adds 8 + 12, so a capacity of 28 just holds it.
    if (AclUsedBytes(*acl) + 8 + SidLength(sid) > acl->capacity) {
        SetLastError(kErrorAllottedSpaceExceeded);
        return false;
    }
    acl->entries.push_back(Ace{type, flags, mask, sid});
    return true;
}

struct FlagName {
    uint8_t flag;
    const char* name;
};
// Used in both directions. The order here is the order in which AclToSddl writes flags, and each
// name must have two letters because ParseAce reads them in pairs.
constexpr FlagName kFlagNames[] = {{kObjectInheritAce, "OI"},
                                   {kContainerInheritAce, "CI"},
                                   {kNoPropagateInheritAce, "NP"},
                                   {kInheritOnlyAce, "IO"},
                                   {kInheritedAce, "ID"}};

bool ParseAce(std::string_view text, Ace* ace) {
    // type;flags;rights;object guid;inherit object guid;sid
    std::string_view fields[6];
    size_t n = 0;
    while (n < 6) {
        size_t semi = text.find(';');
        // With no semicolon left, semi is npos and substr takes the whole rest as the last field.
        fields[n++] = text.substr(0, semi);
        if (semi == std::string_view::npos) {
            break;
        }
        text.remove_prefix(semi + 1);
    }
    // Object entries are not supported, so both GUID fields must be there but empty.
    if (n != 6 || !fields[3].empty() || !fields[4].empty()) {
        return false;
    }
    Ace result;
    if (fields[0] == "A") {
        result.type = kAccessAllowedAceType;
    } else if (fields[0] == "D") {
        result.type = kAccessDeniedAceType;
    } else {
        return false;
    }
    // Reads two letters at a time: "OICI" gives OI, then CI. The step is reached only after the
    // body has found a full pair, so remove_prefix never runs past the end.
    for (std::string_view flags = fields[1]; !flags.empty(); flags.remove_prefix(2)) {
        auto it = std::find_if(std::begin(kFlagNames), std::end(kFlagNames),
                               [&](const FlagName& f) { return flags.substr(0, 2) == f.name; });
        if (flags.size() < 2 || it == std::end(kFlagNames)) {
            return false;
        }
        result.flags |= it->flag;
    }
    uint64_t mask = 0;
    // Rights must be a hexadecimal number; letter codes such as "FA" are refused. The prefix is
    // cut off because from_chars does not accept it, and the 64-bit value lets a mask above 32
    // bits be noticed.
    if (fields[2].substr(0, 2) != "0x" || !ParseUnsigned(fields[2].substr(2), &mask, 16) ||
        mask > 0xFFFFFFFFu) {
        return false;
    }
    result.mask = static_cast<uint32_t>(mask);
    if (!StringToSid(fields[5], &result.sid)) {
        return false;
    }
    *ace = std::move(result);
    return true;
}

bool TokenHas(const std::vector<Sid>& token, const Sid& sid) {
    return std::find(token.begin(), token.end(), sid) != token.end();
}

}  // namespace

bool AllocateSid(uint64_t authority, std::initializer_list<uint32_t> subAuthorities, Sid* sid) {
    // The same limits as IsValidSid, but checked before anything is written, so a failure leaves
    // *sid unchanged.
    if (subAuthorities.size() == 0 || subAuthorities.size() > kMaxSubAuthorities ||
        authority >= (1ull << 48)) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    sid->revision = 1;
    sid->authority = authority;
    sid->subAuthorities.assign(subAuthorities.begin(), subAuthorities.end());
    return true;
}

uint32_t SidLength(const Sid& sid) {
    // Eight fixed bytes and four for each sub-authority: S-1-5-32-544 has two, so 16.
    return 8 + 4 * static_cast<uint32_t>(sid.subAuthorities.size());
}

// Writes every number in decimal, which is the form that StringToSid reads back.
std::string SidToString(const Sid& sid) {
    std::string text = "S-" + std::to_string(sid.revision) + "-" + std::to_string(sid.authority);
    for (uint32_t sub : sid.subAuthorities) {
        text += "-" + std::to_string(sub);
    }
    return text;
}

bool StringToSid(std::string_view text, Sid* sid) {
    if (text.substr(0, 2) != "S-" && text.substr(0, 2) != "s-") {
        return false;
    }
    text.remove_prefix(2);
    std::vector<uint64_t> numbers;
    while (true) {
        size_t dash = text.find('-');
        uint64_t value = 0;
        // An empty piece fails here, so "S-1--5" and a trailing dash are both refused.
        if (!ParseUnsigned(text.substr(0, dash), &value)) {
            return false;
        }
        numbers.push_back(value);
        if (dash == std::string_view::npos) {
            break;
        }
        text.remove_prefix(dash + 1);
    }
    // The first number is the revision and the second the authority; the rest are sub-authorities.
    // "S-1-5-32-544" gives 1, 5, 32, 544, and at least three numbers are needed.
    if (numbers.size() < 3 || numbers.size() > 2 + kMaxSubAuthorities || numbers[0] != 1 ||
        numbers[1] >= (1ull << 48)) {
        return false;
    }
    Sid result;
    result.authority = numbers[1];
    for (size_t i = 2; i < numbers.size(); ++i) {
        // The numbers were read as 64 bits, so one that is too large is refused here instead of
        // being cut by the cast.
        if (numbers[i] > 0xFFFFFFFFu) {
            return false;
        }
        result.subAuthorities.push_back(static_cast<uint32_t>(numbers[i]));
    }
    *sid = std::move(result);
    return true;
}

Sid MakeWellKnownSid(WellKnownSid which) {
    Sid sid;
    switch (which) {
        case WellKnownSid::kEveryone:
            AllocateSid(kSecurityWorldAuthority, {kSecurityWorldRid}, &sid);
            break;
        case WellKnownSid::kLocalSystem:
            AllocateSid(kSecurityNtAuthority, {kSecurityLocalSystemRid}, &sid);
            break;
        case WellKnownSid::kAuthenticatedUsers:
            AllocateSid(kSecurityNtAuthority, {kSecurityAuthenticatedUserRid}, &sid);
            break;
        case WellKnownSid::kInteractive:
            AllocateSid(kSecurityNtAuthority, {kSecurityInteractiveRid}, &sid);
            break;
        case WellKnownSid::kBuiltinAdministrators:
            // The built-in groups have two sub-authorities, the built-in domain and then the
            // group's number in it, where the accounts above have one.
            AllocateSid(kSecurityNtAuthority, {kSecurityBuiltinDomainRid, kDomainAliasRidAdmins},
                        &sid);
            break;
        case WellKnownSid::kBuiltinUsers:
            AllocateSid(kSecurityNtAuthority, {kSecurityBuiltinDomainRid, kDomainAliasRidUsers},
                        &sid);
            break;
        case WellKnownSid::kBuiltinGuests:
            AllocateSid(kSecurityNtAuthority, {kSecurityBuiltinDomainRid, kDomainAliasRidGuests},
                        &sid);
            break;
        case WellKnownSid::kBuiltinPowerUsers:
            AllocateSid(kSecurityNtAuthority,
                        {kSecurityBuiltinDomainRid, kDomainAliasRidPowerUsers}, &sid);
            break;
    }
    return sid;
}

uint32_t AclUsedBytes(const Acl& acl) {
    // The list's own header, so an empty list still counts 8 bytes.
    uint32_t size = 8;
    for (const Ace& ace : acl.entries) {
        size += 8 + SidLength(ace.sid);
    }
    return size;
}

bool InitializeAcl(Acl* acl, uint32_t size, uint32_t revision) {
    // A size of 8 is accepted but holds the header alone: any later entry exceeds it.
    if (size < 8 || (revision != kAclRevision && revision != kAclRevisionDs)) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    acl->revision = static_cast<uint8_t>(revision);
    acl->capacity = size;
    // Calling this on a list in use empties it.
    acl->entries.clear();
    return true;
}

bool AddAccessAllowedAce(Acl* acl, uint32_t revision, uint32_t mask, const Sid& sid,
                         uint8_t flags) {
    return AddAce(acl, revision, kAccessAllowedAceType, mask, sid, flags);
}

bool AddAccessDeniedAce(Acl* acl, uint32_t revision, uint32_t mask, const Sid& sid, uint8_t flags) {
    return AddAce(acl, revision, kAccessDeniedAceType, mask, sid, flags);
}

// Gives text such as "D:(A;OICI;0x1f01ff;;;S-1-5-18)", with the entries in list order, since that
// order decides access.
std::string AclToSddl(const Acl& acl) {
    std::string text = "D:";
    for (const Ace& ace : acl.entries) {
        text += '(';
        text += ace.type == kAccessDeniedAceType ? "D" : "A";
        text += ';';
        for (const FlagName& f : kFlagNames) {
            if (ace.flags & f.flag) {
                text += f.name;
            }
        }
        char mask[16];
        // At most 14 characters and the NUL: a 32-bit mask has no more than eight hexadecimal
        // digits.
        std::snprintf(mask, sizeof mask, ";0x%x;;;", ace.mask);
        text += mask;
        text += SidToString(ace.sid);
        text += ')';
    }
    return text;
}

bool SddlToAcl(std::string_view text, Acl* acl) {
    if (text.substr(0, 2) != "D:") {
        return false;
    }
    text.remove_prefix(2);
    Acl result;
    // "D:" alone skips the loop and gives a valid list with no entries.
    while (!text.empty()) {
        size_t close = text.find(')');
        if (text.front() != '(' || close == std::string_view::npos) {
            return false;
        }
        Ace ace;
        // The text starts with an opening parenthesis here, so close is at least 1 and close - 1
        // is the length between the two.
        if (!ParseAce(text.substr(1, close - 1), &ace)) {
            return false;
        }
        result.entries.push_back(std::move(ace));
        text.remove_prefix(close + 1);
    }
    // The capacity is exactly what the entries use, so AddAccessAllowedAce has no room until the
    // list is given a larger capacity.
    result.capacity = AclUsedBytes(result);
    *acl = std::move(result);
    return true;
}

bool InitializeSecurityDescriptor(SecurityDescriptor* descriptor, uint32_t revision) {
    if (revision != kSecurityDescriptorRevision) {
        SetLastError(kErrorInvalidSecurityDescr);
        return false;
    }
    *descriptor = SecurityDescriptor{};
    return true;
}

bool SetSecurityDescriptorDacl(SecurityDescriptor* descriptor, bool present, const Acl* acl,
                               bool defaulted) {
    // A DACL said to be present must be supplied; the pointer is not looked at when present is
    // false.
    if (present && acl == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    descriptor->daclPresent = present;
    descriptor->daclDefaulted = present && defaulted;
    // The list is copied, so later changes to the caller's list do not reach the descriptor.
    descriptor->dacl = present ? *acl : Acl{};
    return true;
}

uint32_t SecurityDescriptorLength(const SecurityDescriptor& descriptor) {
    // 20 bytes is the fixed part of a self-relative descriptor; the list follows it only when
    // present.
    return 20 + (descriptor.daclPresent ? AclUsedBytes(descriptor.dacl) : 0);
}

uint32_t SetEntriesInAcl(uint32_t count, const ExplicitAccess* entries, const Acl* oldAcl,
                         Acl* newAcl) {
    // Working on a copy lets oldAcl and newAcl be the same list, and leaves *newAcl unchanged when
    // a later entry is refused. Errors are returned, not put in the last error.
    Acl result;
    if (oldAcl != nullptr) {
        result.revision = oldAcl->revision;
        result.entries = oldAcl->entries;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const ExplicitAccess& ea = entries[i];
        // Checked before the mode is acted on, so even an entry marked as not used needs a valid
        // SID. The upper bound relies on kRevokeAccess being the highest mode.
        if (ea.trustee.form != kTrusteeIsSid || !IsValidSid(ea.trustee.sid) ||
            ea.mode > kRevokeAccess) {
            return kErrorInvalidParameter;
        }
        const Sid& sid = ea.trustee.sid;
        // Makes the test for entries set directly for this SID. Inherited entries never match, so
        // granting, setting and revoking leave them alone.
        auto explicitOf = [&](uint8_t type) {
            return [&sid, type](const Ace& a) {
                return a.sid == sid && a.type == type && !(a.flags & kInheritedAce);
            };
        };
        // Keeps the four flags that say how an entry is passed on, so a caller cannot mark a new
        // entry as inherited.
        uint8_t flags = static_cast<uint8_t>(ea.inheritance & 0x0F);
        switch (ea.mode) {
            case kNotUsedAccess:
                break;
            case kGrantAccess: {
                auto it = std::find_if(result.entries.begin(), result.entries.end(),
                                       explicitOf(kAccessAllowedAceType));
                // Rights are merged only when the flags agree: granting 0x1 and then 0x2 gives one
                // entry with 0x3. Other flags reach other children, so they need an entry of their
                // own.
                if (it != result.entries.end() && it->flags == flags) {
                    it->mask |= ea.permissions;
                } else {
                    result.entries.push_back(
                        Ace{kAccessAllowedAceType, flags, ea.permissions, sid});
                }
                break;
            }
            case kSetAccess:
                // Setting replaces: the SID's earlier explicit allow and deny entries both go, and
                // the new rights stand alone.
                std::erase_if(result.entries, explicitOf(kAccessAllowedAceType));
                std::erase_if(result.entries, explicitOf(kAccessDeniedAceType));
                result.entries.push_back(Ace{kAccessAllowedAceType, flags, ea.permissions, sid});
                break;
            case kDenyAccess: {
                // A deny entry goes in front of the first allow entry, because AccessCheck lets
                // the earlier entry win for a right. With no allow entry this is the end of the
                // list.
                auto firstAllow =
                    std::find_if(result.entries.begin(), result.entries.end(),
                                 [](const Ace& a) { return a.type == kAccessAllowedAceType; });
                result.entries.insert(firstAllow,
                                      Ace{kAccessDeniedAceType, flags, ea.permissions, sid});
                break;
            }
            case kRevokeAccess:
                std::erase_if(result.entries, explicitOf(kAccessAllowedAceType));
                std::erase_if(result.entries, explicitOf(kAccessDeniedAceType));
                break;
        }
    }
    result.capacity = AclUsedBytes(result);
    *newAcl = std::move(result);
    return kErrorSuccess;
}

// Works out the list of a new child container, so entries meant only for objects are left out. The
// parent's order is kept.
Acl InheritedAcl(const Acl& parent) {
    Acl child;
    child.revision = parent.revision;
    for (const Ace& ace : parent.entries) {
        if (!(ace.flags & kContainerInheritAce)) {
            continue;
        }
        Ace copy = ace;
        // An entry that must not spread further keeps just the inherited mark. Otherwise
        // inherit-only is dropped, since the entry now applies to the child itself: CI and IO on
        // the parent become CI and ID.
        copy.flags = (ace.flags & kNoPropagateInheritAce)
                         ? kInheritedAce
                         : static_cast<uint8_t>((ace.flags & ~kInheritOnlyAce) | kInheritedAce);
        child.entries.push_back(std::move(copy));
    }
    child.capacity = AclUsedBytes(child);
    return child;
}

// Decides each right by the first entry that names it for a SID of the token. With a deny of 0x2
// before an allow of 0x3, only 0x1 is allowed, so asking for 0x3 fails and asking for 0x1
// succeeds.
bool AccessCheck(const Acl& dacl, const std::vector<Sid>& token, uint32_t desired,
                 uint32_t* granted) {
    const bool maximum = (desired & kMaximumAllowed) != 0;
    const uint32_t wanted = desired & ~kMaximumAllowed;
    uint32_t allowed = 0;
    uint32_t denied = 0;
    for (const Ace& ace : dacl.entries) {
        // Inherit-only entries are meant for children and say nothing about this object.
        if ((ace.flags & kInheritOnlyAce) || !TokenHas(token, ace.sid)) {
            continue;
        }
        if (ace.type == kAccessDeniedAceType) {
            // Rights already allowed by an earlier entry stay allowed; the branch below does the
            // reverse for denied ones.
            denied |= ace.mask & ~allowed;
        } else {
            allowed |= ace.mask & ~denied;
        }
    }
    // Every right asked for by name must be allowed, even along with the maximum. The maximum
    // alone fails only when nothing is allowed, and a plain request for 0 succeeds with 0 granted.
    if ((wanted & ~allowed) != 0 || (maximum && allowed == 0 && wanted == 0)) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    *granted = maximum ? allowed : wanted;
    return true;
}

// Derives a SID from the name alone, so no account list is needed: the same name gives the same
// SID each time, and upper-casing makes "Anna" and "ANNA" one user.
Sid UserSid(std::string_view user) {
    uint64_t hash = 1469598103934665603ull;
    for (char c : user) {
        // The casts to unsigned char matter: toupper is undefined for a negative char, which other
        // than ASCII characters can be.
        hash = (hash ^ static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)))) *
               1099511628211ull;
    }
    Sid sid;
    // Two separate 31-bit pieces of the hash go into the SID, so users differ in the middle
    // numbers while the last two are fixed.
    AllocateSid(kSecurityNtAuthority,
                {kSecurityNtNonUniqueRid, static_cast<uint32_t>(hash & 0x7FFFFFFF),
                 static_cast<uint32_t>((hash >> 31) & 0x7FFFFFFF), 1000000000u, 1000},
                &sid);
    return sid;
}

namespace {

// The user a thread acts as (ImpersonateUser); unset: the machine profile's user.
struct ThreadUser {
    // Kept apart from the name, so impersonating a user with an empty name still counts.
    bool set = false;
    std::string userName;
    std::vector<std::string> groups;
};

ThreadUser& CurrentThreadUser() {
    // One for each thread: impersonating affects the calling thread alone, and a new thread starts
    // without it.
    thread_local ThreadUser user;
    return user;
}

}  // namespace

void ImpersonateUser(std::string_view userName, std::vector<std::string> groups) {
    ThreadUser& user = CurrentThreadUser();
    user.set = true;
    user.userName = std::string(userName);
    user.groups = std::move(groups);
    // Comes after the fields are set, so that a token built after the new count holds the new
    // user.
    TokenMayHaveChanged();
}

void RevertToSelf() {
    CurrentThreadUser() = ThreadUser{};
    TokenMayHaveChanged();
}

bool IsImpersonating() {
    return CurrentThreadUser().set;
}

namespace {

// True when the process runs as Local System: a service's program (VANTREL_ACCOUNT=SYSTEM).
bool ProcessIsLocalSystem() {
    // Read on each call, but CurrentToken notices a change of the variable only after
    // TokenMayHaveChanged.
    const char* account = std::getenv("VANTREL_ACCOUNT");
    return account != nullptr && EqualIgnoringCase(account, "SYSTEM");
}

}  // namespace

Sid CurrentUserSid() {
    const ThreadUser& user = CurrentThreadUser();
    // An impersonated user comes before the process's account, even for a service.
    if (!user.set && ProcessIsLocalSystem()) {
        return MakeWellKnownSid(WellKnownSid::kLocalSystem);
    }
    return UserSid(user.set ? user.userName : Machine::Local().Profile().userName);
}

namespace {

// The SID of a group as the machine profile names it: a SID string, or one of the well-known
// names (any case); false for another name.
bool GroupSid(const std::string& group, Sid* sid) {
    // A failed parse leaves *sid untouched, so trying the text form first does no harm to the name
    // lookup.
    if (StringToSid(group, sid)) {
        return true;
    }
    struct GroupName {
        const char* name;
        WellKnownSid sid;
    };
    static constexpr GroupName kGroups[] = {
        {"Administrators", WellKnownSid::kBuiltinAdministrators},
        {"Users", WellKnownSid::kBuiltinUsers},
        {"Power Users", WellKnownSid::kBuiltinPowerUsers},
        {"Guests", WellKnownSid::kBuiltinGuests},
        {"SYSTEM", WellKnownSid::kLocalSystem},
        {"Everyone", WellKnownSid::kEveryone},
    };
    for (const GroupName& g : kGroups) {
        if (EqualIgnoringCase(group, g.name)) {
            *sid = MakeWellKnownSid(g.sid);
            return true;
        }
    }
    return false;
}

// The token's groups: Everyone, Authenticated Users and Interactive, then the named groups in
// order (names that are no group and repeated groups left out), those named among denyOnlyNames
// marked.
std::vector<TokenGroup> GroupsOf(const std::vector<std::string>& names,
                                 const std::vector<std::string>& denyOnlyNames) {
    // Names become SIDs before they are compared, so "Administrators" in one list matches
    // "S-1-5-32-544" in the other.
    std::vector<Sid> denyOnly;
    for (const std::string& name : denyOnlyNames) {
        Sid sid;
        if (GroupSid(name, &sid)) {
            denyOnly.push_back(std::move(sid));
        }
    }
    // These three are in the list before any name is read, so naming "Everyone" again is a repeat
    // and cannot mark it deny-only.
    std::vector<TokenGroup> groups = {{MakeWellKnownSid(WellKnownSid::kEveryone), false},
                                      {MakeWellKnownSid(WellKnownSid::kAuthenticatedUsers), false},
                                      {MakeWellKnownSid(WellKnownSid::kInteractive), false}};
    for (const std::string& name : names) {
        Sid sid;
        if (!GroupSid(name, &sid) ||
            std::any_of(groups.begin(), groups.end(),
                        [&](const TokenGroup& held) { return held.sid == sid; })) {
            continue;
        }
        // Worked out before the SID is moved into the list on the next line.
        const bool deny = TokenHas(denyOnly, sid);
        groups.push_back({std::move(sid), deny});
    }
    return groups;
}

}  // namespace

std::vector<TokenGroup> ProcessTokenGroups() {
    if (ProcessIsLocalSystem()) {
        // Local System belongs to the Administrators.
        return GroupsOf({"SYSTEM", "Administrators"}, {});
    }
    // One copy serves both lists, so they come from the same state of the profile.
    const MachineProfile profile = Machine::Local().Profile();
    return GroupsOf(profile.groups, profile.denyOnlyGroups);
}

std::vector<TokenGroup> CurrentTokenGroups() {
    const ThreadUser& user = CurrentThreadUser();
    // Impersonated groups carry no deny-only marks; those come only from the machine profile.
    return user.set ? GroupsOf(user.groups, {}) : ProcessTokenGroups();
}

std::vector<Sid> CurrentTokenSids() {
    std::vector<Sid> token = {MakeWellKnownSid(WellKnownSid::kEveryone), CurrentUserSid()};
    for (TokenGroup& group : CurrentTokenGroups()) {
        // Deny-only groups are left out, so an allow entry for them grants nothing in AccessCheck.
        // The second test drops repeats: Everyone is already there, and for Local System so is the
        // user's own SID.
        if (!group.denyOnly && !TokenHas(token, group.sid)) {
            token.push_back(std::move(group.sid));
        }
    }
    return token;
}

namespace {

// Counts the changes that may have changed a token. A change counts only once it is complete,
// so a token made after reading the count holds that change.
std::atomic<uint64_t> tokenChanges{1};

}  // namespace

void TokenMayHaveChanged() {
    // The release here pairs with the acquire in CurrentToken: a thread that sees the new count
    // also sees what was written before it.
    tokenChanges.fetch_add(1, std::memory_order_acq_rel);
}

// Returns a reference into storage of the calling thread. A later call on that thread may refill
// it, so copy the list to keep it across a user change or to hand it to another thread.
const std::vector<Sid>& CurrentToken() {
    struct Kept {
        // The shared count starts at 1, so 0 never matches it and a thread's first call builds its
        // token.
        uint64_t changes = 0;
        std::vector<Sid> token;
    };
    thread_local Kept kept;
    // Read before the token is built. A change that arrives during the build then leaves an older
    // number in kept, and the next call builds again; reading it afterwards could keep an outdated
    // token.
    const uint64_t changes = tokenChanges.load(std::memory_order_acquire);
    if (kept.changes != changes) {
        kept.token = CurrentTokenSids();
        kept.changes = changes;
    }
    return kept.token;
}

}  // namespace platform
