/*
 * Stores a command line and an account in an INI file and reads them back once, deleting the file.
 * Write builds the section in memory, creates an empty file, restricts its access list and then
 * writes the content; ReadAndDelete checks the access, loads, deletes and then unscrambles into
 * the members. The inherited sections are a work area that is cleared after use, while the members
 * keep their values for the getters.
 */
#include "engine/RemoteInfo.h"

#include "core/DebugLog.h"
#include "core/IniSection.h"
#include "core/TextFile.h"
#include "platform/FileIo.h"
#include "platform/FileSecurity.h"
#include "platform/LastError.h"
#include "remote/CredentialScrambler.h"

namespace {

constexpr char kSection[] = "Info";

// Administrators and Local System, each with every right to the file; nobody else.
platform::Acl AdministratorsAndSystemOnly() {
    platform::ExplicitAccess entries[2];
    const platform::WellKnownSid trustees[2] = {platform::WellKnownSid::kBuiltinAdministrators,
                                                platform::WellKnownSid::kLocalSystem};
    for (int i = 0; i < 2; ++i) {
        entries[i].permissions = platform::kFileAllAccess;
        entries[i].mode = platform::kSetAccess;
        entries[i].trustee.form = platform::kTrusteeIsSid;
        entries[i].trustee.type = platform::kTrusteeIsWellKnownGroup;
        entries[i].trustee.sid = platform::MakeWellKnownSid(trustees[i]);
    }
    platform::Acl acl;
    // With no old list to merge, the result holds just the two entries above.
    platform::SetEntriesInAcl(2, entries, nullptr, &acl);
    return acl;
}

}  // namespace

bool RemoteInfo::Write(const CStdStr& path) {
    if (installerPath_.empty()) {
        return false;
    }
    // Sections left from an earlier use of the object must not reach the file.
    Clear();
    IniSection* info = GetOrCreateSection(kSection);
    info->SetValue("InstallerPath", installerPath_);
    info->SetValue("ProgressPath", progressPath_);
    // Both values are scrambled before the file is touched, so a failure here has nothing on disk
    // to undo.
    if (!CredentialScrambler::WriteValue(*info, "UserName", userName_) ||
        !CredentialScrambler::WriteValue(*info, "Password", password_)) {
        GetDebugLog() << "RemoteInfo::Write: credentials cannot be stored; not written: " << path
                      << std::endl;
        Clear();
        return false;
    }
    // The list is set on the empty file before the credentials are written into it.
    TextFile empty;
    if (!empty.Open(path, TextFile::kModeWrite, TextFile::kEncodingAnsi)) {
        GetDebugLog() << "RemoteInfo::Write: could not create " << path << std::endl;
        Clear();
        return false;
    }
    empty.Close();
    const platform::Acl acl = AdministratorsAndSystemOnly();
    if (!platform::SetFileSecurity(path, &acl)) {
        GetDebugLog() << "RemoteInfo::Write: could not restrict access to " << path
                      << ", error code: " << platform::GetLastError() << std::endl;
        // Without its list the file must not receive the credentials, so the empty file goes
        // again.
        platform::DeleteFile(path);
        Clear();
        return false;
    }
    const bool written = IniFile::Write(path);
    // Drops the scrambled copies from memory; the members stay, so the object can be written
    // again.
    Clear();
    if (!written) {
        // A failed write may have left part of the content behind.
        platform::DeleteFile(path);
    }
    return written;
}

bool RemoteInfo::ReadAndDelete(const CStdStr& path) {
    // Emptied first, so that a failed read does not leave the values of an earlier one.
    installerPath_.clear();
    progressPath_.clear();
    userName_.clear();
    password_.clear();
    const uint32_t access = platform::CheckFileSecurity(path, platform::kFileReadData);
    // The file is loaded only when the access check passes; its code is kept for the log.
    const bool read = access == platform::kErrorSuccess && Read(path);
    // Deleted before the outcome is looked at, so a file that was refused or did not load is
    // deleted too.
    platform::DeleteFile(path);
    if (!read) {
        GetDebugLog() << "RemoteInfo::ReadAndDelete: could not read " << path
                      << ", error code: " << access << std::endl;
        Clear();
        return false;
    }
    if (IniSection* info = GetSection(kSection)) {
        info->GetValue("InstallerPath", installerPath_);
        info->GetValue("ProgressPath", progressPath_);
        userName_ = CredentialScrambler::ReadValue(*info, "UserName");
        password_ = CredentialScrambler::ReadValue(*info, "Password");
    }
    Clear();
    if (installerPath_.empty()) {
        GetDebugLog() << "RemoteInfo::ReadAndDelete: no installer path in " << path << std::endl;
        return false;
    }
    return true;
}
