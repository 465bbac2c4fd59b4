/*
 * Has the setup library copy a driver INF into the system's INF folder and keeps the name it
 * reports for the copy. Perform first passes three gates that leave the system untouched: the
 * Windows version, the optional catalog check and the lookup of the copy function. Before Windows
 * Vista the uninstall log hears of the copy twice, once under a predicted name before the call and
 * once under the reported name after it. The reported name goes into oemInfName_, which GetInfName
 * hands out.
 */
#include "actions/CopyInfAction.h"

#include <cstdlib>
#include <ostream>

#include "actions/ActionEffect.h"
#include "core/DebugLog.h"
#include "core/NlsFile.h"
#include "core/OSInfo.h"
#include "core/TextFile.h"
#include "platform/DeviceSetup.h"
#include "platform/LastError.h"
#include "platform/SetupApi.h"
#include "uninstalllog/UninstallLog.h"

namespace {

constexpr size_t kFieldCount = 4;
constexpr uint32_t kNameBufferSize = 260;

}  // namespace

CopyInfAction::CopyInfAction(std::vector<CStdStr>& fields) {
    // Padding comes first so that a line with fewer fields can be indexed up to 3; the missing
    // ones read as empty text, which leaves both flags false.
    fields.resize(kFieldCount);
    inf_.SetFullPath(fields[0]);
    checkCatalog_ = std::atoi(fields[1].c_str()) == 1;
    secondFlag_ = CompareIgnoreCase(fields[2].c_str(), "1") == 0;
    sourceMediaPath_ = fields[3];
    fields.clear();
}

void CopyInfAction::DescribeEffect(ActionEffect& effect) const {
    // The media default is worked out as in Perform, so the effect shows the folder the copy call
    // will really get.
    effect.Path(inf_)
        .Number(checkCatalog_)
        .Name(sourceMediaPath_.empty() ? inf_.GetDir() : sourceMediaPath_)
        .Number(replaceExistingCopy_);
}

// Looks for the catalog beside the INF, under the name its Version section gives. An INF without a
// CatalogFile entry and a catalog that cannot be opened both count as not real.
bool CopyInfAction::hasRealCatalog() const {
    CStdStr catalog;
    if (!QuickReadIniString(inf_.GetFullPath(), "Version", "CatalogFile", catalog) ||
        catalog.empty()) {
        return false;
    }
    PathObject path;
    path.SetDir(inf_.GetDir());
    path.SetName(catalog);
    TextFile file;
    if (!file.Open(path.GetFullPath(), TextFile::kModeRead, TextFile::kEncodingDetect)) {
        return false;
    }
    CStdStr line;
    file.ReadString(line);
    line.TrimLeft();
    line.TrimRight();
    return !line.empty() && line.compare(NlsFile::GetString("DummyCATString")) != 0;
}

void CopyInfAction::logCopy(const CStdStr& copy, bool ahead) {
    if (copy.empty()) {
        return;
    }
    // Lower case comes before the replacement so that an extension written ".INF" is matched too:
    // "C:\Windows\Inf\OEM0.INF" becomes "c:\windows\inf\oem0.pnf".
    CStdStr pnf = copy;
    pnf.MakeLower();
    pnf.Replace(".inf", ".pnf");
    for (const CStdStr& item : {copy, pnf}) {
        if (ahead) {
            RecordItem(kItemFile, "", item);
        } else {
            LogItem(kItemFile, "", item);
        }
    }
}

bool CopyInfAction::Perform() {
    const OSInfo os;
    if (!os.Is2000OrLater()) {
        return false;
    }
    if (checkCatalog_ && !hasRealCatalog()) {
        return false;
    }
    const platform::SetupApiLibrary library;
    const auto copy = library.Get<platform::SetupCopyOemInfFunction>("SetupCopyOEMInfA");
    if (!library.IsLoaded() || copy == nullptr) {
        return false;
    }
    const CStdStr media = sourceMediaPath_.empty() ? inf_.GetDir() : sourceMediaPath_;
    char name[kNameBufferSize] = {};
    const CStdStr source = inf_.GetFullPath();
    // The name must be predicted here, because the library reports the real one only once the copy
    // is made.
    if (!os.IsVista()) {
        logCopy(platform::OemInfCopyName(source.c_str()), true);
    }
    // The first attempt never overwrites, so an INF already present shows up as kErrorFileExists
    // instead of being replaced unasked.
    uint32_t code = copy(source.c_str(), media.c_str(), platform::kSpostPath,
                         platform::kSpCopyNoOverwrite, name, kNameBufferSize, nullptr, nullptr)
                        ? platform::kErrorSuccess
                        : platform::GetLastError();
    if (replaceExistingCopy_ && code == platform::kErrorFileExists) {
        code = copy(source.c_str(), media.c_str(), platform::kSpostPath,
                    platform::kSpCopyReplaceOnly, name, kNameBufferSize, nullptr, nullptr)
                   ? platform::kErrorSuccess
                   : platform::GetLastError();
    }
    GetDebugLog() << "CopyInfAction::Perform: SetupCopyOemInf of " << source << " ended with code "
                  << code << std::endl;
    if (code != platform::kErrorSuccess && code != platform::kErrorFileExists) {
        GetDebugLog() << "CopyInfAction::Perform: SetupCopyOemInf of " << source
                      << " failed with code " << platform::GetLastError() << std::endl;
        return false;
    }
    const CStdStr copied = name;
    if (!os.IsVista()) {
        logCopy(copied, false);
    }
    // With an existing INF on Windows Vista, oemInfName_ keeps the value it had before this call.
    if (!(os.IsVista() && code == platform::kErrorFileExists)) {
        oemInfName_ = copied;
    }
    return true;
}
