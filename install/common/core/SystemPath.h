// SystemPath: a PathObject made from a system-folder code.
//
// Scripts, component files and the engine name the folders of the running Windows by number;
// SystemPath turns such a code into a path whose directory part is that folder, in the normal form
// of PathObject. The name part is left empty by every code but 4, which names the driver cabinet
// file. A folder that the system does not give, or a registry value that is absent, yields an
// empty directory part: callers test HasDir or the existence of the file they build. Codes
// outside 0 to 29 leave the object unchanged and write one debug-log line.
//
// The codes are plain ints (scripts and component files give them as numbers); FolderCode names
// each one, and its list below tells what folder it gives.
//
// The working directory: the folder of the install package, which holds its Config folder. It
// is one process-wide text, set by SetWorkingDirA/SetWorkingDirW; while it is empty, the folder
// of the running program stands in for it. Used by one thread at a time.
//
// System variables: texts of scripts, component files, messages and INF strings name values of the
// running system between dollar signs ($WINDOWS_DIR$, $COMPUTER_NAME$). GetSystemVariable gives
// the value of one name (ignoring case), worked out afresh on each request from the folder codes,
// the OS, the language files and the machine; only the processor clock and the memory size are
// measured once per process and kept. Unknown names give an empty text. The names:
//   WINDOWS_DRIVE (code 21), WINDOWS_DIR (23), SYSTEM_DIR (19), PROGRAMFILES_DIR (14),
//   CURRENTUSER_DOCUMENTS_DIR (29), SYSTEMFONTS_DIR (9), TEMP_DIR (22), CD_ROOT_DIR (0),
//   SENDTO_DIR (15), CURRENTUSER_DESKTOP_DIR (3), ALLUSERS_DESKTOP_DIR (3, all users),
//   DRIVER_DIR (11), DRIVER_MULTI_OS_DIR (12), COMMONFILES_DIR (1), COMMONAPPDATA_DIR (27)
//   (folders of the codes, all-users flag set but for the current user's desktop);
//   LANGUAGE, CODEPAGE (of the loaded language), OS_LANG and OS_ISOLANG (the user's locale code),
//   OS_CODEPAGE (its code page), HEX_LANG ("0x" and the user's language id in hex), VNT_LANG_CODE
//   (the maker's language number); IS_OS_NT ("TRUE" on NT 4.0 only), OS_ARCH ("x64" in this
//   build); COMPUTER_NAME (NetBIOS name in lower case), USERNAME; SYSTEM_CPU (MHz), SYSTEM_MEMORY
//   (MB), SYSTEM_SPACE (MB free on the Windows drive); DRIVER_CAB (code 4, full path);
//   CURRENT_DATE (today as MMDDYYYY); GUESSED_ROOT_DIR (GuessRootDir).
#pragma once

#include "core/CStdStr.h"
#include "core/PathObject.h"

class SystemPath : public PathObject {
  public:
    // The folder codes. "All users" marks the codes that read the all-users flag.
    enum FolderCode : int {
        kPackageFolder = 0,                 // the working directory, two folders up
        kCommonFilesFolder = 1,             // common files
        kCurrentFolder = 2,                 // the current directory of the process
        kDesktopFolder = 3,                 // the desktop (all users: the common desktop)
        kDriverCabinet = 4,                 // the driver cabinet file (folder and name)
        kDriverCacheFolder = 5,             // x64 on a 64-bit system, else i386
        kDriverCacheI386Folder = 6,         // Driver Cache\i386
        kDriverCacheAmd64Folder = 7,        // Driver Cache\amd64
        kDriverCacheX64Folder = 8,          // Driver Cache\x64
        kFontsFolder = 9,                   // fonts
        kWorkingFolder = 10,                // the working directory (below)
        kPrinterDriverFolder = 11,          // the printer-driver folder of the local spooler
        kPrinterDriverVersionFolder = 12,   // its version sub-folder: 2 on NT 4.0, 3 from 2000 on
        kPrintProcessorFolder = 13,         // the print-processor folder
        kProgramFilesFolder = 14,           // program files
        kSendToFolder = 15,                 // SendTo
        kPrinterDriverFolderTwoUp = 16,     // the printer-driver folder two folders up on NT
        kPrinterDriverFolderOneUp = 17,     // the printer-driver folder one folder up on NT
        kStartMenuProgramsFolder = 18,      // start menu programs (all users: the common ones)
        kSystemFolder = 19,                 // the system folder
        kInfFolder = 20,                    // Inf in the Windows folder
        kWindowsDrive = 21,                 // the drive of the Windows folder, such as C:
        kTempFolder = 22,                   // the temporary folder
        kWindowsFolder = 23,                // the Windows folder
        kWin9xDriverFolder = 24,            // the Windows 9x driver folder (..\Win40\0)
        kPrinterDriverVersion3Folder = 25,  // the printer-driver folder's sub-folder 3
        kPrinterDriverVersion2Folder = 26,  // the printer-driver folder's sub-folder 2
        kCommonAppDataFolder = 27,          // the common application data
        kPackageFolderAlias = 28,           // the same folder as kPackageFolder
        kDocumentsFolder = 29,              // the user's documents
    };

    // Both parts empty.
    SystemPath() = default;
    // An empty path, then ctor(code, allUsers).
    explicit SystemPath(int code, bool allUsers = false);

    // Sets the directory part from the folder code. Only the package and working folders and the
    // driver cabinet change the name part; the all-users flag matters only for the desktop and
    // the start menu's programs.
    void ctor(int code, bool allUsers);

    // The process-wide working directory, stored unchecked and not normalised; an empty text
    // returns to the program's own folder.
    static void SetWorkingDir(const CStdStr& path);
    static CStdStr GetWorkingDir();
    // The value of the system variable (name without dollar signs, ignoring case); empty for a
    // name that is not one.
    static CStdStr GetSystemVariable(const CStdStr& name);
    // A copy of the text with every pair of dollar signs and the name between them replaced by
    // GetSystemVariable of the name, pairs taken from left to right. An unknown name gives an
    // empty value, so "$NO_SUCH$x" gives "x" and "$$" an empty text; a "$" without a partner
    // stays. The search goes on behind the value put in: a value is never scanned again, so a
    // "$" inside a folder or user name stays as it is.
    static CStdStr ResolveVariables(const CStdStr& text);

    // Returns the working directory to its state at load (empty) and forgets the measured
    // processor clock and memory size.
    static void ResetForTests();

  private:
    // Sets the directory part to the registry value (root, key, value), read as text.
    void setFromRegistry(const char* root, const char* key, const char* value);
    // Goes up one folder: the directory part becomes FolderOf of itself.
    void up();
};

// The processor clock in MHz, measured on the first call and kept for the life of the process:
// "MaxClockSpeed" of the first processor through WMI; when that fails or gives 0, the DWORD value
// "~MHz" of HKLM\Hardware\Description\System\CentralProcessor\0; else 0.
int GetCpuSpeedMHz();

// The megabytes free to the caller on the disk that holds the folder (a drive root "C:" or a
// folder on it); 0 when that cannot be had (a drive without a disc, a folder that does not
// exist, a path without a drive). Writes no log line.
unsigned GetDiskFreeMB(const CStdStr& folder);

// The folder taken to be the root of the install package, or an empty text; the first that
// answers of: the running program's folder two folders up when "install\config\product.ini" lies
// below it; checkSourceFromRegistry over HKLM "Software\Microsoft\Windows\CurrentVersion\Setup"
// "Installation Sources", "Software\Microsoft\Windows\CurrentVersion" "DevicePath", and the
// default values of "Software\Orvo\PrinterFI" and "Software\VantrelInkjet\PrinterFI", each with
// an empty prefix; FindProductCdDrive.
CStdStr GuessRootDir();

// Looks for an install package in the folders that the HKLM value lists (a string split at ";",
// or the strings of a multi-string; "%VAR%" references expanded): from each folder upwards, the
// first folder with "install\config\product.ini" below it ends that folder's climb, and is the
// result when the file's section "CoinstallerData" has values and its "Prefix" value is present
// and equals the prefix ignoring case. Empty when no folder qualifies, the value cannot be read,
// or an expansion fails (logged "checkSourceFromRegistry: ExpandEnvironmentStrings failed and
// returned <code>").
CStdStr checkSourceFromRegistry(const CStdStr& key, const CStdStr& valueName,
                                const CStdStr& prefix);

// The first CD-ROM drive, from A: to Z:, with "install\config\product.ini" on it, as "X:"; empty
// when there is none.
CStdStr FindProductCdDrive();
