/*
 * Builds the list of candidate folders first and only then asks the driver list for the file name,
 * so missing folders are logged even when the model is unknown. The folders are then probed in
 * list order.
 */
#include "engine/DriverInfLookup.h"

#include <vector>

#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/NlsFile.h"
#include "core/PathObject.h"
#include "core/Registry.h"
#include "core/SystemPath.h"
#include "script/DriversIni.h"
#include "script/ProductIni.h"

bool lookupDriverInf(const CStdStr& model, const CStdStr& stream, CStdStr& path, const OSInfo& os,
                     bool skipPreinstalled) {
    std::vector<PathObject> folders;
    if (!skipPreinstalled) {
        const CStdStr preinstalled =
            Registry().ReadString("HKLM", "Software\\Vantrel\\Install", "DriverPreInstallDir");
        if (preinstalled.empty()) {
            GetDebugLog() << "lookupDriverInf: Warning - no pre-installed driver dir found!"
                          << std::endl;
        } else {
            PathObject folder;
            folder.SetDir(preinstalled);
            folders.push_back(folder);
        }
    }
    CStdStr driverDir;
    if (ProductIni::GetDriverDirForOS(driverDir, os) && !driverDir.empty()) {
        // Two steps up: D:\pkg\install\x64 gives D:\pkg\install here, and the next FolderOf gives
        // the package root.
        const PathObject install =
            PathObject::FolderOf(SystemPath(SystemPath::kWorkingFolder).GetDir());
        PathObject root = PathObject::FolderOf(install.GetDir());
        root.AppendDir(NlsFile::Resolve(driverDir));
        folders.push_back(root);
    } else {
        GetDebugLog() << "lookupDriverInf: No driver directory exists!" << std::endl;
    }
    CStdStr infName;
    // A model that is not in the list and one with an empty INF value end alike, before any folder
    // is probed.
    if (!DriversIni::GetStreamValue(model, stream, infName, os, "INF") || infName.empty()) {
        return false;
    }
    for (PathObject& folder : folders) {
        folder.SetName(infName);
        if (FileOp::FileExists(folder)) {
            path = folder.GetFullPath();
            return true;
        }
    }
    return false;
}
