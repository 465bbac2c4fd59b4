// RemoteInfo: the information file "Remote.inf" that a remote install leaves beside the remote
// install service ("RemoteService.exe") on another computer.
//
// One section "Info": "InstallerPath" (the command line the service runs: the installer front
// end and " /I:" with the script), "ProgressPath" (empty), and the account the service runs it
// with, scrambled (CredentialScrambler.h: "EUserName", "EPassword"; never in the clear).
//
// The file holds credentials, so Write gives it an access list that lets only the
// Administrators and Local System open it, before anything is written into it; a file whose list
// cannot be set, or whose credentials cannot be scrambled, is removed again. The service deletes
// the file once it has read it (ReadAndDelete); the engine deletes it with the remote temp folder
// when the install fails on that computer.
//
// Used on one thread at a time.
#pragma once

#include "core/CStdStr.h"
#include "core/IniFile.h"

class RemoteInfo : public IniFile {
  public:
    RemoteInfo() = default;
    ~RemoteInfo() override = default;

    void SetInstallerPath(const CStdStr& path) { installerPath_ = path; }
    void SetUserName(const CStdStr& userName) { userName_ = userName; }
    void SetPassword(const CStdStr& password) { password_ = password; }
    const CStdStr& GetInstallerPath() const { return installerPath_; }
    const CStdStr& GetUserName() const { return userName_; }
    const CStdStr& GetPassword() const { return password_; }

    // Writes the file at path with its access list. False without writing when the installer
    // path is empty; false (logged, nothing left at path) when the file, its list or a
    // credential cannot be written.
    bool Write(const CStdStr& path);

    // Reads the file at path into the members (credentials unscrambled) and deletes it, also when
    // it does not read. False (logged) when it could not be opened for reading (5 for a caller
    // that is no administrator) or holds no installer path.
    bool ReadAndDelete(const CStdStr& path);

  private:
    CStdStr installerPath_;
    CStdStr progressPath_;
    CStdStr userName_;
    CStdStr password_;
};
