/*
 * Turns the CopyFiles entries of an INF install section into copy actions and wraps them in a new
 * device component. Make keeps the caller's INF pointer in inf_ and the staging methods read it
 * from there, so they find no source before a Make with a usable INF. For each entry getFileSource
 * leaves the disk path in sourceDiskPath_ and makeCopyAction picks it up, so the two must run in
 * this order for the same file.
 */
#include "printing/DeviceFactory.h"

#include <ostream>

#include "actions/FileAction.h"
#include "core/DebugLog.h"
#include "core/OSInfo.h"
#include "core/SystemPath.h"
#include "platform/Locale.h"
#include "printing/DeviceComponent.h"
#include "printing/InfStaging.h"
#include "script/ProductIni.h"

DeviceFactory::DeviceFactory() {
    CStdStr folder = SystemPath(SystemPath::kProgramFilesFolder).GetDir() + "\\";
    CStdStr productKey;
    // A missing or empty key drops its folder level: with the key Vantrel the path ends in
    // \Vantrel\Drivers\, without one in \Drivers\.
    if (ProductIni::GetProductKey(productKey) && !productKey.empty()) {
        folder += productKey + "\\";
    }
    SetDriverDir(folder + "Drivers\\");
}

DeviceFactory::~DeviceFactory() = default;

void DeviceFactory::SetDriverDir(const CStdStr& folder) {
    driverDir_ = folder;
}

std::unique_ptr<DeviceComponent> DeviceFactory::MakeExisting(const CStdStr& driverName,
                                                             bool switched) {
    return std::make_unique<DeviceComponent>(driverName, switched);
}

std::unique_ptr<DeviceComponent> DeviceFactory::Make(const CStdStr& modelName, InfFile* inf,
                                                     const CStdStr& hardwareId, bool switched) {
    ActionSet set;
    if (inf == nullptr || inf->GetFileName().empty()) {
        return std::make_unique<DeviceComponent>(modelName, set, CStdStr(), hardwareId, switched,
                                                 CStdStr());
    }
    // The pointer stays in use after this call, so the INF must outlive later calls of the staging
    // methods.
    inf_ = inf;
    const CStdStr install = inf_->GetDecoratedSection(hardwareId);
    addCopyFiles(set, install);
    // With an empty section name addCopyFiles has added nothing and no print processor is read;
    // the component is made all the same, with the INF's file name.
    const CStdStr printProcessor =
        install.empty() ? CStdStr() : inf_->GetValue(install, "PrintProcessor");
    return std::make_unique<DeviceComponent>(modelName, set, inf_->GetFileName(), hardwareId,
                                             switched, printProcessor);
}

void DeviceFactory::addCopyFiles(ActionSet& set, const CStdStr& section) {
    if (inf_ == nullptr || section.empty()) {
        return;
    }
    for (const CopyListEntry& file : InfStaging::CopyFilesEntries(*inf_, section)) {
        std::unique_ptr<Action> action = makeFileAction(section, file);
        // An entry without a source is skipped, so one absent file does not keep the others from
        // being staged.
        if (action != nullptr) {
            set.Add(std::move(action));
        }
    }
}

std::unique_ptr<Action> DeviceFactory::makeFileAction(const CStdStr&, const CopyListEntry& file) {
    // NOTE: the staged folder is the media Windows installs the device from, where it looks for
    // each file under its source name.
    PathObject destination;
    getDestination(destination);
    destination.SetName(file.source);
    // A copy, because getFileSource overwrites its argument with the full path while the log line
    // below reports the bare name.
    CStdStr source = file.source;
    if (!getFileSource(source)) {
        GetDebugLog() << "PreTransfer::makeFileAction: Unable to determine destination for file: "
                      << file.source << std::endl;
        return nullptr;
    }
    std::unique_ptr<FileAction> action = makeCopyAction(source, destination);
    action->SetLogFlag(false);
    return action;
}

bool DeviceFactory::getDestination(PathObject& destination) const {
    if (!driverDir_.empty()) {
        destination = PathObject();
        destination.SetDir(driverDir_);
    } else if (OSInfo().Is9x()) {
        destination = SystemPath(SystemPath::kSystemFolder);
    } else {
        destination = SystemPath(SystemPath::kPrinterDriverFolder);
    }
    return true;
}

bool DeviceFactory::getFileSource(CStdStr& file) {
    // Cleared first, so that a file found without a disk path does not inherit the folder of the
    // previous one.
    sourceDiskPath_.clear();
    PathObject source;
    CStdStr diskPath;
    const InfFile* inf = inf_;
    if (inf == nullptr ||
        !InfStaging::FindSource(
            *inf, file, InfStaging::SourcePairs({IsBuild64Bit() ? ".AMD64" : ".x86"}),
            [inf](const CStdStr& text) { return inf->GetResolvedString(text); }, source,
            diskPath)) {
        return false;
    }
    file = source.GetFullPath();
    sourceDiskPath_ = diskPath;
    return true;
}

std::unique_ptr<FileAction> DeviceFactory::makeCopyAction(const CStdStr& source,
                                                          const PathObject& destination) const {
    PathObject target = destination;
    if (!sourceDiskPath_.empty()) {
        CStdStr diskPath = sourceDiskPath_;
        const unsigned int userLang = platform::GetUserDefaultLangId();
        CStdStr byLanguage;
        // A language id of 0x0807 tries Strings.0807, then Strings.0007, then Strings; the first
        // section that exists and for which First() succeeds decides.
        byLanguage.Format("Strings.%04x", userLang);
        CStdStr byPrimary;
        byPrimary.Format("Strings.%04x", userLang & 0xFF);
        for (const CStdStr& name : {byLanguage, byPrimary, CStdStr("Strings")}) {
            IniSection* strings = inf_->GetSection(name);
            if (strings == nullptr || !strings->First()) {
                continue;
            }
            CStdStr userPath;
            strings->GetValue("LANG_PATH", userPath);
            CStdStr installPath = inf_->GetResolvedString("%LANG_PATH%");
            // All three are upper-cased so that the match ignores case: \Drivers\English\x64 with
            // English and Deutsch becomes \DRIVERS\DEUTSCH\X64. The path keeps its own case only
            // when no strings section was usable.
            userPath.MakeUpper();
            installPath.MakeUpper();
            diskPath.MakeUpper();
            // NOTE: a language folder that climbs with ".." would stage outside the folder.
            if (userPath.Find("..") < 0) {
                diskPath.Replace(installPath.c_str(), userPath.c_str());
            }
            break;
        }
        target.SetDir(destination.GetDir());
        target.AppendDir(diskPath);
    }
    std::vector<CStdStr> fields{"COPY", source, target.GetFullPath()};
    return std::make_unique<FileAction>(fields);
}
