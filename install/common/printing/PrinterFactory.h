// PrinterFactory: makes the PrinterComponent of one printer section of the install script, or
// one by printer name alone for uninstalling. One thread.
#pragma once

#include <memory>

#include "core/CStdStr.h"
#include "core/IniFile.h"
#include "core/IniSection.h"

class PrinterComponent;

class PrinterFactory {
  public:
    // The script is not owned.
    explicit PrinterFactory(IniFile* script) : script_(script) {}
    virtual ~PrinterFactory() = default;

    // Null on failure (logged).
    virtual std::unique_ptr<PrinterComponent> Make(const CStdStr& section, int unused, int NWLevel);
    virtual std::unique_ptr<PrinterComponent> MakeNamed(const CStdStr& printerName);

    // True with the value when the section holds the key with a non-empty value; otherwise
    // logs the missing key and gives false.
    static bool logGetValue(const IniSection& section, const CStdStr& key, CStdStr& value);

  private:
    IniFile* script_;
};
