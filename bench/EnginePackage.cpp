/*
 * Writes the package that the engine benchmarks install and checks afterwards what an install left
 * behind. MakePackage writes the payload, then the component file with one line per action, then
 * the script and configuration. HoldsThePayload and HoldsTheValues build their expected names and
 * texts with the same FileName, ValueName and ValueText, so both sides agree as long as these stay
 * the only source. Windows paths go through platform::HostPath, so the process's machine folder
 * must be set first.
 */
#include "EnginePackage.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "core/Registry.h"
#include "core/RegistryValue.h"
#include "platform/Machine.h"

namespace bench {

namespace {

// An existing file is emptied first. A failure to make the folders is not reported here, because
// open then fails and returns false.
bool WriteHostFile(const std::string& path, const std::string& text) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close comes first in the test so that the descriptor is released even after a short write,
    // which counts as failure.
    return ::close(fd) == 0 && written;
}

}  // namespace

CStdStr FileName(int file) {
    CStdStr name;
    name.Format("File%04d.dat", file);
    return name;
}

CStdStr ValueName(int value) {
    CStdStr name;
    name.Format("Value%04d", value);
    return name;
}

CStdStr ValueText(int value) {
    CStdStr text;
    text.Format("value %04d of the install benchmark", value);
    return text;
}

bool WriteMachineFile(const std::string& windowsPath, const std::string& text) {
    return WriteHostFile(platform::HostPath(windowsPath), text);
}

bool MakePackage() {
    const std::string data(kFileSize, 'x');
    for (int i = 0; i < kFiles; ++i) {
        if (!WriteMachineFile(std::string(kPayload) + "\\" + FileName(i), data)) {
            return false;
        }
    }
    std::string cif = "[Bench]\nVersion=1.0.0\n\n[Bench_Actions]\n";
    cif += "File,CREATEDIR," + std::string(kInstallDir) + "\\\n";
    for (int i = 0; i < kFiles; ++i) {
        // For i = 7 the line is File,COPY,C:\Pkg\payload\File0007.dat,C:\Program Files\Vantrel
        // Bench\File0007.dat.
        cif += "File,COPY," + std::string(kPayload) + "\\" + FileName(i) + "," + kInstallDir +
               "\\" + FileName(i) + "\n";
    }
    for (int i = 0; i < kValues; ++i) {
        cif += "RegistryEntry,ADD,HKLM," + std::string(kInstallKey) + "," + ValueName(i) + ",STR," +
               ValueText(i) + "\n";
    }
    const std::string config = std::string(kConfig) + "\\";
    std::error_code error;
    std::filesystem::create_directories(platform::HostPath(kWorkingDir), error);
    // The chain stops at the first file that cannot be written, leaving the earlier ones in place.
    return !error &&
           WriteMachineFile(kScript,
                            "[Version]\nScriptVersion=10.6.0\n\n[Install]\nLanguage=en\nBench=1\n\n"
                            "[Uninstall]\nBench=1\n") &&
           WriteMachineFile(config + "product.ini",
                            "[GENERAL]\nProductKey=Vantrel Bench\nOEMDisplay=Vantrel\n"
                            "LogName=install.log\nUninstCIF=Uninstall.cif\n") &&
           WriteMachineFile(config + "nls\\en.nls",
                            "[Global]\nREADY_TO_INSTALL=Ready\nINSTALL_FINISHING=Finishing\n"
                            "INSTALL_DONE=Done\nREADY_TO_UNINSTALL=Removing\n") &&
           WriteMachineFile(config + "install.map", "[Components]\nBench=Bench.cif\n") &&
           WriteMachineFile(config + "Bench.cif", cif) &&
           WriteMachineFile(config + "Uninstall.cif", "[Bench]\nVersion=1.0.0\n");
}

// Compares sizes, not contents, and ignores extra files in the folder. It stops at the first file
// that is missing or not 4096 bytes long.
bool HoldsThePayload(const std::string& windowsFolder) {
    const std::filesystem::path folder = platform::HostPath(windowsFolder);
    for (int i = 0; i < kFiles; ++i) {
        std::error_code error;
        if (std::filesystem::file_size(folder / FileName(i).c_str(), error) != kFileSize || error) {
            return false;
        }
    }
    return true;
}

bool HoldsTheValues(const char* key) {
    Registry registry;
    for (int i = 0; i < kValues; ++i) {
        // A new object each turn keeps the text of one value from being taken for the next.
        RegistryValue read;
        if (!registry.ReadValue("HKLM", key, ValueName(i), read) || read.text != ValueText(i)) {
            return false;
        }
    }
    return true;
}

}  // namespace bench
