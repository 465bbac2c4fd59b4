/*
 * Carries one device's install from its file actions to its printers, with the progress sink told
 * along the way. With a device, Install runs the file actions, copies the INF, installs the driver
 * and then the attached printers; the first printer that succeeds supplies the name used for the
 * default printer and the share. Without a device, Install only runs the printers, once there are
 * some. The OEM INF name links install and uninstall: copyInf stores it here and in the Device,
 * and a component that has none looks it up in the uninstall log under its model name. Printers,
 * share name and sink therefore have to be set before Install.
 */
#include "printing/DeviceComponent.h"

#include <vector>

#include "actions/CopyInfAction.h"
#include "core/CStdStringList.h"
#include "core/DebugLog.h"
#include "core/GuiEngineTransfer.h"
#include "core/InfFile.h"
#include "core/NlsFile.h"
#include "core/SystemPath.h"
#include "core/Tokenizer.h"
#include "platform/FileIo.h"
#include "platform/Winspool.h"
#include "printing/PrinterComponent.h"
#include "printing/PrinterOp.h"
#include "script/ProductIni.h"
#include "uninstalllog/UninstallLog.h"

namespace {

// The steps the component itself adds to its actions' weights.
constexpr unsigned int kOwnWeight = 10;

// Any path with a colon as its second character or a leading slash counts, so "C:model.inf" and
// "\Drivers\model.inf" are not joined to the package root.
bool IsAbsolute(const CStdStr& path) {
    return (path.size() >= 2 && path[1] == ':') ||
           (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

}  // namespace

// The driver name is dropped, so GetName is empty in this form. Install branches on the missing
// device before it looks at installed_, which is why the printers still get installed.
DeviceComponent::DeviceComponent(const CStdStr&, bool switched)
    : installed_(true), existingDriver_(true), switched_(switched) {}

DeviceComponent::DeviceComponent(const CStdStr& modelName, ActionSet& actions,
                                 const CStdStr& infPath, const CStdStr& hardwareId, bool switched,
                                 const CStdStr& printProcessor)
    : device_(std::make_unique<Device>(infPath, hardwareId)),
      infPath_(infPath),
      name_(modelName),
      printProcessor_(printProcessor),
      hardwareId_(hardwareId),
      switched_(switched) {
    fileActions_.TakeOver(actions);
}

// The explicit order matters: left to the language, members go in reverse order of declaration,
// which would destroy the printers first and the file actions last.
DeviceComponent::~DeviceComponent() {
    fileActions_.Clear();
    printers_.clear();
    device_.reset();
}

void DeviceComponent::SetTransfer(GuiEngineTransfer* transfer) {
    transfer_ = transfer;
    for (const auto& printer : printers_) {
        printer->SetTransfer(transfer);
    }
}

// The attached printers' weights are not counted. File actions weighing 7 give 7 + 10 = 17.
unsigned int DeviceComponent::GetInstallWeight() {
    return static_cast<unsigned int>(fileActions_.GetWeight()) + kOwnWeight;
}

unsigned int DeviceComponent::GetUninstallWeight() {
    return GetInstallWeight();
}

// A null child is ignored. The sink is passed on here only when it is already set; SetTransfer
// reaches the children that were added before it.
void DeviceComponent::Add(std::unique_ptr<InstallComponent> child) {
    if (!child) {
        return;
    }
    if (transfer_ != nullptr) {
        child->SetTransfer(transfer_);
    }
    printers_.push_back(std::move(child));
}

bool DeviceComponent::SetShareName(const CStdStr& shareName) {
    shareName_ = shareName;
    return true;
}

bool DeviceComponent::IsPrinterDevice() const {
    return device_ && CompareIgnoreCase(device_->GetInfClass().c_str(), "Printer") == 0;
}

bool DeviceComponent::Install() {
    if (!device_) {
        if (printersInstalled_) {
            return true;
        }
        for (const auto& printer : printers_) {
            printer->Install();
        }
        // Stays false while there are no printers, so an early Install does not use up the one
        // pass. A printer that failed is not retried, because its result is not looked at.
        printersInstalled_ = !printers_.empty();
        return true;
    }
    if (installed_) {
        // A later pass gets the outcome of the install, so a failed device stays failed.
        return installResult_;
    }
    if (transfer_ != nullptr) {
        transfer_->SetStatusText(NlsFile::FillName(NlsFile::GetString("INSTALLING"), name_), 0);
        transfer_->StartSubProgress(static_cast<int>(GetInstallWeight()));
    }
    fileActions_.Thaw(name_, true);
    copyInf();
    // The result is only kept for the return value: the printers below are installed even when the
    // device install failed.
    const bool result = device_->install();

    // The printer that the first attached component really created: its name may differ from
    // the one asked for (a copy suffix), and only that printer may become the default or be
    // shared.
    CStdStr created;
    for (const auto& printer : printers_) {
        if (switched_ && !printProcessor_.empty()) {
            if (auto* component = dynamic_cast<PrinterComponent*>(printer.get())) {
                component->SetPrintProcessor(printProcessor_);
            }
        }
        // Install has to stand left of the && so that each printer is installed, also after a name
        // has been found.
        if (printer->Install() && created.empty()) {
            created = printer->GetName();
        }
    }
    if (!switched_ && !created.empty() && IsPrinterDevice()) {
        const platform::WinspoolLibrary winspool;
        if (const auto setDefault =
                winspool.Get<platform::SetDefaultPrinterFunction>("SetDefaultPrinterA")) {
            setDefault(created.c_str());
        }
    }
    if (transfer_ != nullptr) {
        transfer_->AdvanceProgress(static_cast<int>(kOwnWeight));
    }
    installed_ = true;
    installResult_ = result;
    // Unlike the default printer, the share does not depend on the INF's class.
    if (!shareName_.empty() && !switched_ && !created.empty()) {
        PrinterOp::sharePrinter(created, shareName_);
    }
    return result;
}

bool DeviceComponent::Uninstall() {
    if (transfer_ != nullptr) {
        transfer_->StartSubProgress(static_cast<int>(GetUninstallWeight()));
    }
    if (device_) {
        // An empty name means that this object made no copy, either because Install did not run
        // here or because the copy failed. When the log has no match either, the empty path leaves
        // the device as it is.
        if (oemInfName_.empty()) {
            // A component of a later run: the copy this install made is in the uninstall log.
            device_->SetInstalledInf(loggedOemInf());
        }
        device_->removeOemInf();
    }
    if (transfer_ != nullptr) {
        transfer_->AdvanceProgress(static_cast<int>(kOwnWeight));
    }
    return true;
}

CStdStr DeviceComponent::loggedOemInf() const {
    CStdStringList files(CStdStringList::kNoDuplicates);
    GetUninstallLog().GetItems(kItemFile, name_, files);
    for (const CStdStr& file : files) {
        const CStdStr fileName = PathObject(file).GetName();
        // "oem" and ".inf" take 7 characters, so a longer name has something between them:
        // "oem0.inf" has 8 and passes, "oem.inf" does not. The first match wins and is returned as
        // logged, with its folder.
        if (fileName.size() > 7 && CompareIgnoreCase(fileName.Left(3).c_str(), "oem") == 0 &&
            CompareIgnoreCase(fileName.Right(4).c_str(), ".inf") == 0) {
            return file;
        }
    }
    return CStdStr();
}

CStdStr DeviceComponent::CanonicalInfPath(const CStdStr& path) {
    if (path.Find("..") < 0) {
        return path;
    }
    if (IsAbsolute(path)) {
        return platform::GetFullPathName(path);
    }
    // With the package root C:\Pkg, "Drivers\X\..\Win\model.inf" becomes
    // C:\Pkg\Drivers\Win\model.inf. Joining first keeps the result independent of the current
    // directory.
    SystemPath root(SystemPath::kPackageFolder);
    return platform::GetFullPathName(root.GetDir() + "\\" + path);
}

void DeviceComponent::copyInf() {
    if (!infPath_.HasName()) {
        return;
    }
    SystemPath media(SystemPath::kProgramFilesFolder);
    if (switched_) {
        CStdStr driverDir;
        ProductIni::GetDriverDir(driverDir);
        media.AppendDir(NlsFile::Resolve("%OEM%"));
        media.AppendDir(NlsFile::Resolve(driverDir));
    } else {
        CStdStr productKey;
        ProductIni::GetProductKey(productKey);
        media.AppendDir(productKey);
        media.AppendDir("Drivers");
    }
    const CStdStr source = CanonicalInfPath(infPath_.GetFullPath());

    std::vector<CStdStr> fields{source, "0", "0", media.GetDir()};
    CopyInfAction copy(fields);
    copy.SetReplaceExistingCopy(true);
    // Cleared first so that a failed copy cannot leave the name of an earlier one behind.
    oemInfName_.clear();
    if (copy.Perform()) {
        oemInfName_ = copy.GetInfName();
        if (device_) {
            device_->SetInstalledInf(oemInfName_);
        }
    }
    if (device_ && source != infPath_.GetFullPath()) {
        // The device reads its INF from the folded path from now on.
        device_ = std::make_unique<Device>(source, hardwareId_);
        // The new Device knows nothing of the copy told to its predecessor, so it has to be told
        // again or removeOemInf would have no INF to remove.
        device_->SetInstalledInf(oemInfName_);
    }
    GetDebugLog() << "DeviceComponent::copyInf(): new " << oemInfName_ << " was created for "
                  << source << std::endl;
}

bool DeviceComponent::addPrinter(const CStdStr& portName) {
    GetDebugLog() << "DeviceComponent::addPrinter. Port name is: " << portName << std::endl;
    if (portName.empty()) {
        return true;
    }
    const InfFile inf(infPath_.GetFullPath());
    const CStdStr installSection = inf.GetDecoratedSection(hardwareId_);
    const CStdStr printerName = inf.GetValue("Strings", "Printer");
    // A DataSection takes precedence: when it is named but holds no PrintProcessor, the install
    // section is not asked and the processor stays empty.
    const CStdStr dataSection =
        installSection.empty() ? CStdStr() : inf.GetValue(installSection, "DataSection");
    CStdStr processorValue;
    if (!dataSection.empty()) {
        processorValue = inf.GetValue(dataSection, "PrintProcessor");
    } else if (!installSection.empty()) {
        processorValue = inf.GetValue(installSection, "PrintProcessor");
    }
    CStdStr processor;
    // Keeps the first element only: "VntProc",vntproc.dll gives VntProc.
    Tokenizer(processorValue.c_str(), ',', Tokenizer::kQuotes | Tokenizer::kSkipLeadingSpace)
        .NextToken(processor);

    auto record = std::make_unique<platform::PrinterInfo2>();
    record->printerName = printerName;
    record->driverName = printerName;
    record->portName = portName;
    record->datatype = "QEMF";
    record->printProcessor = processor;
    // The share name is copied at this moment, so a later SetShareName does not alter the records
    // of printers already attached.
    if (!shareName_.empty()) {
        record->shareName = shareName_;
        record->attributes = platform::kPrinterAttributeShared;
    }
    PrinterOptions options;
    options.defaultPrinter = true;
    Add(std::make_unique<PrinterComponent>(std::move(record), options));
    return true;
}
