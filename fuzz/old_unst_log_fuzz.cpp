// Fuzz target of the import of the older uninstall log: any bytes as an old Vntfiles.log, read
// and reshaped by the old log's tables, merged into a current log, and the merged tree walked.
#include <cstddef>
#include <cstdint>

#include "FuzzMachine.h"
#include "core/CStdStr.h"
#include "core/CStdStringList.h"
#include "core/PathObject.h"
#include "uninstalllog/OldUnstLog.h"
#include "uninstalllog/UninstallLog.h"

namespace {

constexpr char kInputPath[] = "C:\\Fuzz\\Vntfiles.log";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput() ||
        !fuzz::FuzzMachine::WriteInput(kInputPath, data, size)) {
        return 0;
    }
    OldUnstLog old{PathObject(kInputPath)};
    old.SetInstaller("Vantrel");
    old.ReadFile();
    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller("Vantrel");
    log.SetCurrentGroup("Install");
    old.ConvertInto(log);
    log.FixParents();

    CStdStringList installers(CStdStringList::kNoDuplicates);
    log.GetInstallers(installers);
    CStdStringList children(CStdStringList::kNoDuplicates);
    log.GetSubComponents("Install", children, true);
    for (const CStdStr& child : children) {
        (void)log.FindParent(child);
        (void)log.IsComponentLogged(child, false);
    }
    return 0;
}
