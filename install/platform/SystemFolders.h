// The folders that Windows names through the kernel, the spooler and the shell.
//
// Windows answers these from its installation: GetWindowsDirectory, GetSystemDirectory,
// GetTempPath, GetModuleFileName for the process's own program, GetPrinterDriverDirectory and
// GetPrintProcessorDirectory of the local spooler (no server, default environment, level 1), and
// the shell's special folders (SHGetSpecialFolderPath with a CSIDL number). Here they come from
// the machine profile (MachineProfile.h) and from the registry of the machine folder:
//
// - Windows folder: C:\Windows on Vista, C:\WINDOWS on every older Windows.
// - System folder: the Windows folder with "SYSTEM" on Windows 9x, with "system32" on NT.
// - Temporary folder (with its trailing backslash): on Windows 9x the Windows folder with
//   "TEMP\"; on NT 4.0 to 2003 C:\Documents and Settings\<user>\Local Settings\Temp\; on
//   Vista C:\Users\<user>\AppData\Local\Temp\.
// - Printer-driver and print-processor folders: the system folder on Windows 9x; on NT the system
//   folder with "spool\drivers\<env>" and "spool\prtprocs\<env>".
//
// <env> is the default environment's folder: "x64" on an x64 machine, "ia64" on an Itanium one,
// else "w32x86". Every Windows of the list lives in the machine image's folder drive_c/Windows
// (names are found ignoring case), so NT 4.0 and 2000 machines use C:\WINDOWS as well.
//
// Special folders: the user's folders are the values of
// HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders, the all-users folders
// ("Common ...") those of the same key under HKLM, as the machine image seeds them; the Windows,
// system, fonts, program files and common files folders are computed as above or read from
// HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion ("ProgramFilesDir", "CommonFilesDir").
//
// All functions may be called from any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/MachineProfile.h"

namespace platform {

// The folders of a profile's Windows (the table above), for a machine of that profile.
std::string WindowsDirectoryOf(const MachineProfile& profile);
std::string SystemDirectoryOf(const MachineProfile& profile);
std::string TempPathOf(const MachineProfile& profile);
std::string PrinterDriverDirectoryOf(const MachineProfile& profile);
std::string PrintProcessorDirectoryOf(const MachineProfile& profile);

// The same for the local machine (Machine::Local()).
std::string GetWindowsDirectory();
std::string GetSystemDirectory();
// With its trailing backslash, as GetTempPath gives it.
std::string GetTempPath();
std::string GetPrinterDriverDirectory();
std::string GetPrintProcessorDirectory();

// The full Windows path of the running program's executable file: the path a test set, else the
// Windows path in the environment variable VANTREL_PROGRAM (so that a host program runs as if
// from a package folder: "C:\Package\install\x64\Uninstall.exe"), else the host program as a
// Windows path (WindowsPath of /proc/self/exe, "\usr\bin\x"). The programs this process starts do
// not inherit VANTREL_PROGRAM (Process.h).
std::string GetModuleFileName();
// Makes GetModuleFileName answer this path (tests: "D:\Tools\setup.exe"); an empty path returns
// to the real program.
void SetModuleFileNameForTests(std::string_view windowsPath);

// CSIDL numbers of the special folders this machine knows.
inline constexpr int kCsidlPrograms = 0x0002;
inline constexpr int kCsidlPersonal = 0x0005;
inline constexpr int kCsidlSendTo = 0x0009;
inline constexpr int kCsidlStartMenu = 0x000b;
inline constexpr int kCsidlDesktopDirectory = 0x0010;
inline constexpr int kCsidlFonts = 0x0014;
inline constexpr int kCsidlCommonStartMenu = 0x0016;
inline constexpr int kCsidlCommonPrograms = 0x0017;
inline constexpr int kCsidlCommonDesktopDirectory = 0x0019;
inline constexpr int kCsidlAppData = 0x001a;
inline constexpr int kCsidlCommonAppData = 0x0023;
inline constexpr int kCsidlWindows = 0x0024;
inline constexpr int kCsidlSystem = 0x0025;
inline constexpr int kCsidlProgramFiles = 0x0026;
inline constexpr int kCsidlProgramFilesCommon = 0x002b;
inline constexpr int kCsidlCommonDocuments = 0x002e;

// The special folder of the local machine, without a trailing backslash. False, with *path
// untouched, for a number not listed above or when the machine's registry lacks the value.
bool GetSpecialFolderPath(int csidl, std::string* path);

}  // namespace platform
