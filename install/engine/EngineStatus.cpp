// Engine::IsComponentInstallable: whether a component can be installed on this computer, and why
// not. Asked of an Engine that was not initialised, so it reads the install map, the component's
// CIF and product.ini itself.
#include <vector>

#include "core/ConfigFolder.h"
#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/LanguageTable.h"
#include "core/NlsFile.h"
#include "core/OSInfo.h"
#include "core/SystemPath.h"
#include "engine/Engine.h"
#include "script/CifExtReq.h"
#include "script/CifFile.h"
#include "script/CifSection.h"
#include "script/MatchConditions.h"
#include "script/ProductIni.h"

namespace {

// True when the list is empty or one of its names equals one of the running system's platform
// names exactly (a name in lower case never matches).
bool FitsRunningSystem(const std::vector<CStdStr>& platforms) {
    if (platforms.empty()) {
        return true;
    }
    std::vector<CStdStr> running;
    OSInfo().GetPlatformNames(running);
    for (const CStdStr& platform : platforms) {
        for (const CStdStr& name : running) {
            if (platform == name) {
                return true;
            }
        }
    }
    return false;
}

// The driver component: its driver folder for the running system, below the folder two levels
// above the working directory, exists.
bool DriverFolderExists() {
    PathObject productIni = GetConfigFolder();
    productIni.SetName("product.ini");
    if (!ProductIni::Read(productIni.GetFullPath())) {
        return false;
    }
    CStdStr driverDir;
    if (!ProductIni::GetDriverDir(driverDir)) {
        return false;
    }
    const PathObject workingDir = SystemPath(SystemPath::kWorkingFolder);
    PathObject folder = PathObject::FolderOf(PathObject::FolderOf(workingDir.GetDir()).GetDir());
    folder.AppendDir(NlsFile::Resolve(driverDir));
    return FileOp::DirExists(folder, false);
}

}  // namespace

bool Engine::IsComponentInstallable(const CStdStr& component) {
    reason_.clear();
    if (CompareIgnoreCase(component.c_str(), "Drivers") == 0) {
        return DriverFolderExists();
    }

    locale_ = MakeUserLocale(GetUserLocaleCode());
    makeInstallMap(false);
    if (!installMap_) {
        GetDebugLog() << "Engine::IsComponentInstallable: Invalid install map." << std::endl;
        return false;
    }
    if (NlsFile::GetLanguage().empty()) {
        LoadLanguage(GetUserLocaleCode());
    }

    CifFile* cif = installMap_->GetCif(component);
    if (cif == nullptr ||
        (!cif->GetFileName().empty() && !FileOp::FileExists(PathObject(cif->GetFileName())))) {
        GetDebugLog() << "Engine::IsComponentInstallable: CIF does not exist for component "
                      << component << std::endl;
        return false;
    }
    if (!cif->IsInitialized()) {
        // NOTE: reading merges into what the file holds; a file read before is not read again.
        const bool read = !cif->GetSections().empty() || cif->Read(cif->GetFileName());
        if (!read || !cif->Initialize(script_.get())) {
            GetDebugLog() << "Engine.IsComponentInstallable: could not initialize cif: "
                          << cif->GetFileName() << std::endl;
            return false;
        }
    }
    cif->SetComponent(component);

    const size_t dot = component.rfind('.');
    const CStdStr shortName = dot == CStdStr::npos ? component : CStdStr(component.substr(dot + 1));
    CifSection* section = cif->GetCifSection(shortName);
    if (section == nullptr) {
        GetDebugLog() << "Engine.IsComponentInstallable: Could not find main section for component "
                      << component << ", CIF=" << cif->GetFileName() << std::endl;
        return false;
    }

    CStdStr sourceLocation;
    if (section->GetValue("SourceLocation", sourceLocation) && !sourceLocation.empty()) {
        PathObject folder;
        folder.SetDir(sourceLocation);
        if (!FileOp::DirExists(folder, false)) {
            return false;
        }
    }

    CStdStr platforms;
    if (!section->GetValue("Platform", platforms)) {
        platforms.clear();
    }
    // A Platform list splits as a condition list does.
    if (!FitsRunningSystem(SplitConditions(platforms))) {
        reason_ = NlsFile::GetString("MSG_INVALID_OS");
        return false;
    }

    CifExtReq* extReq = cif->GetExtReq(shortName, "_ExtReq");
    if (extReq == nullptr) {
        return true;
    }
    if (!extReq->isValid()) {
        GetDebugLog() << "Engine::IsComponentInstallable: External requirements invalid for "
                         "component "
                      << component << std::endl;
        return false;
    }
    const int satisfied = extReq->IsExtReqSatisfied();
    if (satisfied == 0) {
        return true;
    }
    if (satisfied == -2) {
        extReq->GetMessage(reason_);
    }
    GetDebugLog() << "Engine::IsComponentInstallable: External requirements not satisfied for "
                     "component "
                  << component << std::endl;
    return false;
}
