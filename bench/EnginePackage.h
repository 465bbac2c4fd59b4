// The generated package of the engine benchmarks (install_bench, uninstall_run), in the machine
// folder of the process (VANTREL_MACHINE):
//   C:\Pkg\payload              2,000 files of 4 KB
//   C:\Pkg\Install\Win          the working directory, with the script install.isf
//                               ([Install] and [Uninstall] name the component Bench)
//   C:\Pkg\Install\Config       product.ini, the English messages, install.map, Bench.cif (one
//                               CREATEDIR line, 2,000 file copy lines into
//                               C:\Program Files\Vantrel Bench and 1,000 REG_SZ values under
//                               HKLM\SOFTWARE\Vantrel Bench\Install) and Uninstall.cif
#pragma once

#include <string>

#include "core/CStdStr.h"

namespace bench {

inline constexpr int kFiles = 2000;
inline constexpr int kValues = 1000;
inline constexpr size_t kFileSize = 4096;
inline constexpr char kPayload[] = "C:\\Pkg\\payload";
inline constexpr char kConfig[] = "C:\\Pkg\\Install\\Config";
inline constexpr char kWorkingDir[] = "C:\\Pkg\\Install\\Win";
inline constexpr char kScript[] = "C:\\Pkg\\Install\\Win\\install.isf";
inline constexpr char kInstallDir[] = "C:\\Program Files\\Vantrel Bench";
inline constexpr char kInstallKey[] = "SOFTWARE\\Vantrel Bench\\Install";

// The names and texts of the package: "File0007.dat", "Value0007", "value 0007 of the install
// benchmark".
CStdStr FileName(int file);
CStdStr ValueName(int value);
CStdStr ValueText(int value);

// Writes the text to the machine's file (a Windows path), making its folders; false on failure.
bool WriteMachineFile(const std::string& windowsPath, const std::string& text);

// Makes the package (see above); false on failure.
bool MakePackage();

// True when the folder holds every payload file with its size.
bool HoldsThePayload(const std::string& windowsFolder);
// True when the key of HKLM holds every value with its text.
bool HoldsTheValues(const char* key);

}  // namespace bench
