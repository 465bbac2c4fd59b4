// OSInfo: the Windows version of the local computer or of a named computer of the network.
//
// Detection reads the version values that Windows keeps in the registry (HKLM
// Software\Microsoft\Windows\CurrentVersion "VersionNumber" and "SubVersionNumber" on Windows 9x,
// Software\Microsoft\Windows NT\CurrentVersion "CurrentVersion", "ProductName" and "CSDVersion" on
// NT) through Registry; it calls no version function of the system. The result is one small type
// code with a service-pack number, the major and minor version and a 64-bit flag. The predicates
// choose folders, driver versions and code paths; the platform names ("2K_XP", "XPX64",
// "VISTA64", "XPSP2", ...) are what condition lists of component files are tested against.
//
// A small value type, made on the stack where needed; nothing is cached across objects. Runs on
// the caller's thread.
#pragma once

#include <cstdint>
#include <vector>

#include "core/CStdStr.h"

// True: this library is built for 64-bit Windows. 64-bit names and folders are chosen by it.
constexpr bool IsBuild64Bit() {
    return true;
}

class OSInfo {
  public:
    // Type codes.
    static constexpr int kUnknown = -1;
    static constexpr int kWin95 = 0;
    static constexpr int kWin98 = 1;
    static constexpr int kWin98SE = 2;
    static constexpr int kWinME = 3;
    static constexpr int kWinNT4 = 4;
    static constexpr int kWin2000 = 5;
    static constexpr int kWin2003 = 6;
    static constexpr int kWinXP = 7;
    // 64-bit Windows: never detected, only made from its code.
    static constexpr int kWin64 = 8;
    static constexpr int kWinVista = 9;

    // Detects the local computer.
    OSInfo();
    // Detects the named computer (null or empty: the local computer). An unreachable computer
    // gives kUnknown, as an unreadable registry does.
    explicit OSInfo(const char* computerName);
    // An object of that type code with service pack 0, versions 0, flag false; detects nothing.
    explicit OSInfo(int type);
    // NOTE: copying transfers the type code, the computer name and the 64-bit flag only. A copy
    // has service pack 0 and versions 0; an assignment keeps the target's service pack and
    // versions, so a caller that overrides the kind of a detected object keeps its versions.
    OSInfo(const OSInfo& other);
    OSInfo& operator=(const OSInfo& other);

    int GetType() const { return type_; }
    bool Is9x() const;
    bool IsNT() const;
    bool Is2000OrLater() const;
    bool IsXPOrLater() const;
    bool Is64Bit() const { return type_ == kWin64 || is64Bit_; }
    bool IsVista() const { return type_ == kWinVista; }
    // The versions read during detection; 0 when none was found.
    uint32_t GetMajorVersion() const { return major_; }
    uint32_t GetMinorVersion() const { return minor_; }
    // The printer-driver version: 3 from Windows 2000 on, 2 for NT 4.0, else 0.
    int GetDriverVersion() const;
    // Appends the platform names of the type code, then one service-pack name ("XPSP2",
    // "2K3NOSP", "NOSP"). The vector is not cleared first.
    void GetPlatformNames(std::vector<CStdStr>& names) const;

  private:
    void initialize();

    int type_ = kUnknown;
    int servicePack_ = 0;
    CStdStr computerName_;
    uint32_t major_ = 0;
    uint32_t minor_ = 0;
    bool is64Bit_ = false;
};
