/*
 * Uninstalls a printer component by calling into its own library, then stops a service. The
 * constructor turns the line's field into library_, and Perform does the rest in one pass: the
 * Windows 9x printer check, the load, the exports, the unload and the service stop. Each early
 * exit sets failed_, which IsFatal reports, so IsFatal has a meaning only after Perform has run.
 */
#include "actions/BidiUnstAction.h"

#include <ostream>

#include "actions/ActionEffect.h"
#include "core/DebugLog.h"
#include "core/OSInfo.h"
#include "core/ServiceControl.h"
#include "platform/Clock.h"
#include "platform/LastError.h"
#include "platform/Library.h"
#include "platform/Spooler.h"

namespace {

constexpr size_t kFieldCount = 1;
constexpr uint32_t kManagerAccess = 0x34;
constexpr char kService[] = "vntbces";

using RegisterAppFunction = uint16_t (*)(int);
using UninstallFunction = int32_t (*)(uint16_t, int, int);
using UnregisterAppFunction = void (*)(uint16_t);

}  // namespace

BidiUnstAction::BidiUnstAction(std::vector<CStdStr>& fields) {
    // Padding comes first, so fields[0] can be read even when the line had no fields; the path is
    // then empty.
    fields.resize(kFieldCount);
    SetWeight(20);
    library_.SetFullPath(fields[0]);
    fields.clear();
}

void BidiUnstAction::DescribeEffect(ActionEffect& effect) const {
    effect.Path(library_);
}

CStdStr BidiUnstAction::findUsbPrinter() {
    uint32_t needed = 0;
    uint32_t returned = 0;
    std::vector<platform::PrinterInfo2> printers;
    // The first call passes no buffer and serves to learn the size in needed; its result is
    // ignored because a call without room is expected to fail. A size of 0 means there is nothing
    // to list.
    platform::EnumPrinters(platform::kPrinterEnumLocal, "", 2, nullptr, 0, &needed, &returned);
    if (needed == 0 || !platform::EnumPrinters(platform::kPrinterEnumLocal, "", 2, &printers,
                                               needed, &needed, &returned)) {
        return {};
    }
    for (const platform::PrinterInfo2& printer : printers) {
        if (CompareIgnoreCase(CStdStr(printer.portName).Left(3).c_str(), "USB") == 0) {
            return printer.printerName;
        }
    }
    return {};
}

bool BidiUnstAction::Perform() {
    if (OSInfo().Is9x()) {
        const CStdStr printer = findUsbPrinter();
        if (!printer.empty()) {
            GetDebugLog()
                << "BidiUnstAction::Perform: cannot uninstall Bidi becuase of USB printer: "
                << printer << std::endl;
            failed_ = true;
            return false;
        }
    }
    const platform::ModuleHandle module = platform::LoadLibrary(library_.GetFullPath());
    if (module == nullptr) {
        // Read before the log is written, since later calls can replace the last error.
        const uint32_t error = platform::GetLastError();
        GetDebugLog() << "BidiUnstAction::Perform: Failed to find BCE DLL." << std::endl;
        GetDebugLog() << "\tDLL Path: " << library_.GetFullPath() << std::endl;
        GetDebugLog() << "\tLoadLibraryEx error: " << error << std::endl;
        failed_ = true;
        return false;
    }
    int32_t code = -1;
    if (const auto registerApp = reinterpret_cast<RegisterAppFunction>(
            platform::GetProcAddress(module, "BceRegisterApp"))) {
        const uint16_t handle = registerApp(-1);
        if (const auto uninstall = reinterpret_cast<UninstallFunction>(
                platform::GetProcAddress(module, "BceUninstallQCS"))) {
            code = uninstall(handle, 0, 0);
        }
        // The handle is given back even when the uninstall was refused or its export is missing.
        if (const auto unregisterApp = reinterpret_cast<UnregisterAppFunction>(
                platform::GetProcAddress(module, "BceUnregisterApp"))) {
            unregisterApp(handle);
        }
    }
    // The exports' addresses are dead after this, so the result is kept in code and judged
    // afterwards.
    platform::FreeLibrary(module);
    if (code != 0) {
        GetDebugLog() << "BidiUnstAction::Perform: BceUninstall returned code " << code
                      << std::endl;
        failed_ = true;
        return false;
    }
    platform::Clock::Sleep(1000);
    ServiceControl service(kService, "", kManagerAccess);
    service.stop(false);
    platform::Clock::Sleep(2000);
    return true;
}
