#include "platform/Spooler.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/MachineImage.h"
#include "platform/SpoolerDatabase.h"
#include "platform/SpoolerService.h"
#include "platform/SystemFolders.h"

namespace platform {

using spooler::CanonicalEnvironment;
using spooler::Deliver;
using spooler::DriverFiles;
using spooler::DriverFolder;
using spooler::EnumGate;
using spooler::Fail;
using spooler::FolderEnd;
using spooler::IsFile;
using spooler::KnownEnvironment;
using spooler::PlainName;
using spooler::Record;
using spooler::ServerGate;
using spooler::TextBytes;
using spooler::VersionFolder;

namespace {

namespace fs = std::filesystem;

// The part of a driver record that level 3 carries.
DriverInfo6 Level3(const DriverInfo6& full) {
    DriverInfo6 part;
    part.version = full.version;
    part.name = full.name;
    part.environment = full.environment;
    part.driverPath = full.driverPath;
    part.dataFile = full.dataFile;
    part.configFile = full.configFile;
    part.helpFile = full.helpFile;
    part.dependentFiles = full.dependentFiles;
    part.monitorName = full.monitorName;
    part.defaultDataType = full.defaultDataType;
    return part;
}

}  // namespace

bool DeletePrinterDriver(std::string_view serverName, std::string_view environment,
                         std::string_view driverName) {
    if (const uint32_t error = ServerGate("DeletePrinterDriver", driverName, serverName);
        error != kErrorSuccess) {
        return Fail(error);
    }
    std::string target = environment.empty() ? LocalPrintEnvironment() : std::string(environment);
    bool known = false;
    for (const char* name : {"Windows NT x86", "Windows x64", "Windows 4.0"}) {
        if (SpoolerDatabase::Fold(target) == SpoolerDatabase::Fold(name)) {
            target = name;
            known = true;
        }
    }
    if (!known) {
        return Fail(kErrorInvalidEnvironment);
    }
    if (driverName.empty()) {
        return Fail(kErrorInvalidParameter);
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    if (target == LocalPrintEnvironment()) {
        for (const PrinterInfo2& printer : db.Printers()) {
            if (SpoolerDatabase::Fold(printer.driverName) == SpoolerDatabase::Fold(driverName)) {
                return Fail(kErrorPrinterDriverInUse);
            }
        }
    }
    Record("DeletePrinterDriver " + target + " " + std::string(driverName));
    const uint32_t error = db.DeleteDriver(target, std::string(driverName));
    return error == kErrorSuccess || Fail(error);
}

// ---- Printer drivers: environments, their folders and the driver files ----

namespace spooler {

bool CanonicalEnvironment(std::string_view environment, std::string* canonical) {
    const std::string wanted =
        environment.empty() ? LocalPrintEnvironment() : SpoolerDatabase::Fold(environment);
    for (const PrintEnvironment& known : kPrintEnvironments) {
        if (SpoolerDatabase::Fold(known.name) == SpoolerDatabase::Fold(wanted)) {
            *canonical = known.name;
            return true;
        }
    }
    return false;
}

bool IsNineX() {
    return Machine::Local().Profile().platformId == kPlatformWin32Windows;
}

std::string DriverFolder(const std::string& environment) {
    if (IsNineX()) {
        return GetPrinterDriverDirectory();
    }
    for (const PrintEnvironment& known : kPrintEnvironments) {
        if (environment == known.name) {
            return GetSystemDirectory() + "\\spool\\drivers\\" + known.folder;
        }
    }
    return std::string();
}

std::string VersionFolder(const std::string& environment, uint32_t version) {
    const std::string folder = DriverFolder(environment);
    return IsNineX() ? folder : folder + "\\" + std::to_string(version);
}

std::string::size_type FolderEnd(const std::string& name) {
    return name.find_last_of("\\/:");
}

std::string PlainName(const std::string& name) {
    const std::string::size_type end = FolderEnd(name);
    return end == std::string::npos ? name : name.substr(end + 1);
}

std::vector<std::string*> DriverFiles(DriverInfo6& record) {
    std::vector<std::string*> files;
    for (std::string* file :
         {&record.driverPath, &record.dataFile, &record.configFile, &record.helpFile}) {
        if (!file->empty()) {
            files.push_back(file);
        }
    }
    for (std::string& file : record.dependentFiles) {
        if (!file.empty()) {
            files.push_back(&file);
        }
    }
    return files;
}

bool IsFile(const std::string& path) {
    const uint32_t attributes = GetFileAttributes(path);
    return attributes != kInvalidFileAttributes && (attributes & kFileAttributeDirectory) == 0;
}

}  // namespace spooler

namespace {

uint64_t LastWrite(const std::string& path) {
    FileTimes times;
    return GetFileTimes(path, &times) ? times.lastWrite : 0;
}

// Copies the record's files into its version folder and leaves their plain names in the record;
// 0 or the Windows error, and then nothing is copied.
uint32_t InstallDriverFiles(DriverInfo6& record, uint32_t copyFlags) {
    const std::string staging = DriverFolder(record.environment);
    const std::string target = VersionFolder(record.environment, record.version);
    struct Copy {
        std::string source;
        std::string destination;
    };
    std::vector<Copy> copies;
    for (std::string* file : DriverFiles(record)) {
        const std::string name = PlainName(*file);
        Copy copy{*file, target + "\\" + name};
        if (FolderEnd(*file) == std::string::npos) {
            copy.source = IsFile(staging + "\\" + name) ? staging + "\\" + name : copy.destination;
        }
        if (!IsFile(copy.source)) {
            return kErrorFileNotFound;
        }
        if (IsFile(copy.destination)) {
            const uint64_t installed = LastWrite(copy.destination);
            const uint64_t given = LastWrite(copy.source);
            if (((copyFlags & kApdStrictUpgrade) != 0 && installed > given) ||
                ((copyFlags & kApdStrictDowngrade) != 0 && installed < given)) {
                return kErrorPrinterDriverAlreadyInstalled;
            }
            if ((copyFlags & kApdCopyNewFiles) != 0 && installed >= given) {
                copy.source.clear();
            }
        }
        *file = name;
        copies.push_back(std::move(copy));
    }
    std::error_code ignored;
    fs::create_directories(HostPath(target), ignored);
    for (const Copy& copy : copies) {
        if (copy.source.empty() ||
            SpoolerDatabase::Fold(copy.source) == SpoolerDatabase::Fold(copy.destination)) {
            continue;
        }
        if (!CopyFile(copy.source, copy.destination, false)) {
            return GetLastError();
        }
    }
    return kErrorSuccess;
}

bool AddDriver(std::string_view function, std::string_view serverName, uint32_t level,
               const DriverInfo6& info, uint32_t copyFlags) {
    if (const uint32_t error = ServerGate(function, info.name, serverName);
        error != kErrorSuccess) {
        return Fail(error);
    }
    if (level != 3 && level != 6) {
        return Fail(kErrorInvalidLevel);
    }
    if (info.name.empty() || info.driverPath.empty()) {
        return Fail(kErrorInvalidParameter);
    }
    DriverInfo6 record = level == 3 ? Level3(info) : info;
    if (!CanonicalEnvironment(info.environment, &record.environment)) {
        return Fail(kErrorInvalidEnvironment);
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    MonitorInfo2 monitor;
    if (record.environment == LocalPrintEnvironment() && !info.monitorName.empty() &&
        !db.FindMonitor(info.monitorName, &monitor)) {
        return Fail(kErrorUnknownPrintMonitor);
    }
    if (const uint32_t error = InstallDriverFiles(record, copyFlags); error != kErrorSuccess) {
        return Fail(error);
    }
    Record(std::string(function) + " " + info.name);
    const uint32_t error = db.WriteDriver(record);
    return error == kErrorSuccess || Fail(error);
}

}  // namespace

bool EnumPrinterDrivers(std::string_view serverName, std::string_view environment, uint32_t level,
                        std::vector<DriverInfo6>* drivers, uint32_t bufferSize, uint32_t* needed,
                        uint32_t* returned) {
    bool forceShort = false;
    if (!EnumGate("EnumPrinterDrivers", serverName, level == 1 || level == 3 || level == 6, drivers,
                  bufferSize, needed, returned, &forceShort)) {
        return false;
    }
    std::string canonical;
    if (!CanonicalEnvironment(environment, &canonical)) {
        return Fail(kErrorInvalidEnvironment);
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    std::vector<DriverInfo6> found = db.Drivers(canonical);
    for (DriverInfo6& driver : found) {
        const std::string folder = VersionFolder(canonical, driver.version);
        for (std::string* file : DriverFiles(driver)) {
            if (FolderEnd(*file) == std::string::npos) {
                *file = folder + "\\" + *file;
            }
        }
        if (level == 3) {
            driver = Level3(driver);
        } else if (level == 1) {
            DriverInfo6 name;
            name.name = std::move(driver.name);
            driver = std::move(name);
        }
    }
    const auto size = [level](const DriverInfo6& d) -> uint64_t {
        if (level == 1) {
            return kDriverInfo1Size + TextBytes(d.name);
        }
        uint64_t bytes = level == 3 ? kDriverInfo3Size : kDriverInfo6Size;
        for (const std::string* text :
             {&d.name, &d.environment, &d.driverPath, &d.dataFile, &d.configFile, &d.helpFile,
              &d.monitorName, &d.defaultDataType}) {
            bytes += TextBytes(*text);
        }
        for (const std::vector<std::string>* list : {&d.dependentFiles, &d.previousNames}) {
            if (level == 3 && list == &d.previousNames) {
                continue;
            }
            bytes += 1;
            for (const std::string& text : *list) {
                bytes += TextBytes(text);
            }
        }
        if (level == 6) {
            for (const std::string* text : {&d.mfgName, &d.oemUrl, &d.hardwareId, &d.provider}) {
                bytes += TextBytes(*text);
            }
        }
        return bytes;
    };
    return Deliver(std::move(found), size, forceShort, drivers, bufferSize, needed, returned);
}

bool AddPrinterDriverEx(std::string_view serverName, uint32_t level, const DriverInfo6& info,
                        uint32_t copyFlags) {
    return AddDriver("AddPrinterDriverEx", serverName, level, info, copyFlags);
}

bool AddPrinterDriver(std::string_view serverName, uint32_t level, const DriverInfo6& info) {
    return AddDriver("AddPrinterDriver", serverName, level, info, kApdCopyNewFiles);
}

bool GetPrinterDriverDirectory(std::string_view serverName, std::string_view environment,
                               uint32_t level, std::string* path) {
    if (const uint32_t error = ServerGate("GetPrinterDriverDirectory", "", serverName);
        error != kErrorSuccess) {
        return Fail(error);
    }
    if (level != 1) {
        return Fail(kErrorInvalidLevel);
    }
    std::string canonical;
    if (!CanonicalEnvironment(environment, &canonical)) {
        return Fail(kErrorInvalidEnvironment);
    }
    if (path == nullptr) {
        return Fail(kErrorInvalidParameter);
    }
    *path = DriverFolder(canonical);
    return true;
}

bool EnumPrintProcessors(std::string_view serverName, std::string_view environment, uint32_t level,
                         std::vector<PrintProcessorInfo1>* processors, uint32_t bufferSize,
                         uint32_t* needed, uint32_t* returned) {
    bool forceShort = false;
    if (!EnumGate("EnumPrintProcessors", serverName, level == 1, processors, bufferSize, needed,
                  returned, &forceShort, environment)) {
        return false;
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    std::vector<PrintProcessorInfo1> found;
    for (const SpoolerDatabase::PrintProcessor& processor : db.InstalledPrintProcessors()) {
        found.push_back({processor.name});
    }
    const auto size = [](const PrintProcessorInfo1& processor) -> uint64_t {
        return kPrintProcessorInfo1Size + TextBytes(processor.name);
    };
    return Deliver(std::move(found), size, forceShort, processors, bufferSize, needed, returned);
}

bool AddPrintProcessor(std::string_view serverName, std::string_view environment,
                       std::string_view pathName, std::string_view printProcessorName) {
    if (const uint32_t error = ServerGate("AddPrintProcessor", printProcessorName, serverName);
        error != kErrorSuccess) {
        return Fail(error);
    }
    if (printProcessorName.empty() || pathName.empty() ||
        pathName.find_first_of("\\/:") != std::string_view::npos) {
        return Fail(kErrorInvalidParameter);
    }
    if (!KnownEnvironment(environment)) {
        return Fail(kErrorInvalidEnvironment);
    }
    const uint32_t attributes =
        GetFileAttributes(GetPrintProcessorDirectory() + "\\" + std::string(pathName));
    if (attributes == kInvalidFileAttributes || (attributes & kFileAttributeDirectory) != 0) {
        return Fail(kErrorFileNotFound);
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    SpoolerDatabase::PrintProcessor existing;
    if (db.FindPrintProcessor(printProcessorName, &existing)) {
        return Fail(kErrorPrintProcessorAlreadyInstalled);
    }
    Record("AddPrintProcessor " + std::string(printProcessorName));
    const uint32_t error = db.WritePrintProcessor(
        LocalPrintEnvironment(), {std::string(printProcessorName), std::string(pathName)});
    return error == kErrorSuccess || Fail(error);
}

bool DeletePrintProcessor(std::string_view serverName, std::string_view environment,
                          std::string_view printProcessorName) {
    if (const uint32_t error = ServerGate("DeletePrintProcessor", printProcessorName, serverName);
        error != kErrorSuccess) {
        return Fail(error);
    }
    if (printProcessorName.empty()) {
        return Fail(kErrorInvalidParameter);
    }
    if (!KnownEnvironment(environment)) {
        return Fail(kErrorInvalidEnvironment);
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    SpoolerDatabase::PrintProcessor processor;
    if (!db.FindPrintProcessor(printProcessorName, &processor)) {
        return Fail(kErrorUnknownPrintProcessor);
    }
    // The spooler holds its own processor, and every processor a printer uses, loaded.
    if (processor.name == kSystemPrintProcessor) {
        return Fail(kErrorCanNotComplete);
    }
    for (const PrinterInfo2& printer : db.Printers()) {
        if (SpoolerDatabase::Fold(printer.printProcessor) ==
            SpoolerDatabase::Fold(processor.name)) {
            return Fail(kErrorCanNotComplete);
        }
    }
    Record("DeletePrintProcessor " + processor.name);
    const uint32_t error = db.DeletePrintProcessor(LocalPrintEnvironment(), processor.name);
    return error == kErrorSuccess || Fail(error);
}

}  // namespace platform
