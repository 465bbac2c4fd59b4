// PrinterComponent: one printer queue. Install creates the printer from a prepared level-2
// record (unique printer and share names, the port created through the monitor's dialog when
// asked, the print processor installed when one is named, bidirectional when a monitor is
// associated with the driver group), then applies the default printer, directory publishing and
// the post-install utility's configuration. In move mode it only moves an existing printer to the
// record's port. Uninstall deletes the printer when its queue is empty.
//
// Also the system's default-printer functions and the queue test. One thread.
#pragma once

#include <memory>

#include "core/CStdStr.h"
#include "platform/Spooler.h"
#include "printing/InstallComponent.h"

struct PrinterOptions {
    int NWLevel = -1;
    bool defaultPrinter = false;
    bool createPort = false;
    CStdStr monitor;
    CStdStr configFile;
    CStdStr configEntry;
    bool published = false;
    CStdStr printProcessor;
    CStdStr printProcessorFile;
    bool moveExisting = false;
};

class PrinterComponent : public InstallComponent {
  public:
    // A component without a record, for Uninstall.
    explicit PrinterComponent(const CStdStr& printerName);
    PrinterComponent(std::unique_ptr<platform::PrinterInfo2> record, const PrinterOptions& options);
    ~PrinterComponent() override;

    unsigned int GetInstallWeight() override { return 5; }
    unsigned int GetUninstallWeight() override { return 5; }
    // True when the printer was created (a failure is shown through GuiTransfer and logged); the
    // options never make it fail once the printer exists. A move never reports true. Advances the
    // progress by 5, except for a record missing or a move that could not be made.
    bool Install() override;
    // Deletes the printer (PrintKiller) unless its queue holds jobs; false when it stays.
    // Advances the progress by 5.
    bool Uninstall() override;
    bool IsReady() override { return true; }
    void Add(std::unique_ptr<InstallComponent>) override {}
    InstallComponent* FindComponent(const CStdStr&, bool) override { return nullptr; }
    // After Install: the name the printer was created under.
    CStdStr GetName() override { return printerName_; }
    void LogComponent() override {}

    // "<processor>,<file>": the print processor to install and use.
    void SetPrintProcessor(const CStdStr& text);

    const platform::PrinterInfo2* GetRecord() const { return record_.get(); }
    const PrinterOptions& GetOptions() const { return options_; }

    // True when the queue holds no job; a printer that cannot be opened, or whose jobs cannot be
    // listed, counts as empty (logged).
    static bool IsQueueEmpty(const CStdStr& printerName);
    // The current user's default printer as the running system keeps it; empty when there is
    // none.
    static CStdStr GetDefaultPrinter();
    // Makes the printer of the open handle the default printer (9x: its default attribute; NT
    // 4.0: the user's "Device" value; 2000 and later: SetDefaultPrinterA), then broadcasts
    // WM_WININICHANGE. False for a null handle or when the system refuses.
    static bool SetDefaultPrinter(platform::PrinterHandle handle, const CStdStr& printerName);
    // Makes the first listed printer the default when the default printer is gone.
    static void ResetDefaultPrinter();

  private:
    // The port that the option monitor's add-port dialog made: the first port listed afterwards
    // that was not listed before. False when the dialog failed or was cancelled, or when no new
    // port shows.
    bool createPort(CStdStr& portName);
    // Copies the option print processor's file from the driver folder to the print-processor
    // folder and registers it; true (and the record's processor set) when the spooler then
    // lists a processor of that name, copied now or installed before.
    bool installPrintProcessor();
    static bool isPrintProcessorInstalled(const CStdStr& name);
    // NT: the post-install utility's configuration under HKLM SOFTWARE\Vantrel\DrvCfg\<printer>.
    void writeDrvCfg();
    // Default printer, publishing and (9x) the utility's printer data on the new printer.
    bool addOtherOptions(platform::PrinterHandle handle);

    std::unique_ptr<platform::PrinterInfo2> record_;
    CStdStr printerName_;
    PrinterOptions options_;
};
