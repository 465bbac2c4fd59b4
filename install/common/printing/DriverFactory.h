// DriverFactory: makes the DriverComponent of a printer driver from the driver's INF (the model
// entry of the models section decorated for the running Windows, the install section, the file
// actions that stage the driver's files and the spooler's level-6 record), and the INF-less
// components of an installed driver.
//
// A factory lives for one building pass of the engine; the include INFs it reads stay loaded for
// its life. The staged copies are temporary: RemoveTempFiles deletes them after the driver
// installs. One thread.
#pragma once

#include <memory>

#include "core/CStdStr.h"
#include "core/IniFile.h"
#include "core/OSInfo.h"

class DriverComponent;

class DriverFactory {
  public:
    DriverFactory();
    virtual ~DriverFactory();
    DriverFactory(const DriverFactory&) = delete;
    DriverFactory& operator=(const DriverFactory&) = delete;

    // A component for a printer that uses an installed driver.
    virtual std::unique_ptr<DriverComponent> MakeEmpty(const CStdStr& driverName);
    // The driver's component from its INF for the target system; null on failure (logged).
    virtual std::unique_ptr<DriverComponent> Make(const CStdStr& driverName, IniFile* inf,
                                                  const OSInfo& target, int monitorGroup);
    // A component that removes an installed driver of that version.
    virtual std::unique_ptr<DriverComponent> MakeExisting(const CStdStr& driverName,
                                                          int driverVersion);

    // Deletes the staged driver files of every factory of the process.
    static void RemoveTempFiles();
};

// The current language id's four hexadecimal digits (empty before a language is loaded).
CStdStr GetLangIdText();
