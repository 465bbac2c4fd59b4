/*
 * Brings one file into a destination folder, by running the system's expand program on a cabinet
 * or by copying from the driver store. The constructor settles which of these applies and Perform
 * branches on it. doSystemExpand finds the cabinet through an index file, stores it in cabinet_
 * and hands over to doExpand, while doDriverStoreCopy works without either. In doExpand the order
 * matters: the state of the folder is noted and the coming files are recorded before the program
 * runs, and the result is logged after it.
 */
#include "actions/CabFileAction.h"

#include <ostream>

#include "actions/ActionEffect.h"
#include "actions/Launcher.h"
#include "core/DebugLog.h"
#include "core/FileFinder.h"
#include "core/FileOp.h"
#include "core/OSInfo.h"
#include "core/SystemPath.h"
#include "core/TextFile.h"
#include "core/Tokenizer.h"
#include "platform/FileSystem.h"
#include "platform/MachineProfile.h"
#include "platform/Process.h"
#include "platform/SystemInfo.h"
#include "uninstalllog/UninstallLog.h"

namespace {

constexpr size_t kFieldCount = 6;
constexpr int kCopyChecks = FileOp::kCopyIfVersionDiffers | FileOp::kCopyIfTimeDiffers;

}  // namespace

CabFileAction::CabFileAction(std::vector<CStdStr>& fields) {
    // After this all six fields can be read; a missing one is empty, so a line that stops after
    // the destination has keepExisting_ 0.
    fields.resize(kFieldCount);
    operation_ = EqualIgnoreCase(fields[0], "Expand") ? kExpand : kInvalid;
    // The Vista test comes first and replaces whatever field 0 gave, so there an unknown word is
    // not reported below and cabinet_ stays empty.
    if (OSInfo().IsVista()) {
        operation_ = kDriverStoreCopy;
    } else if (EqualIgnoreCase(fields[1], "DriverCab")) {
        operation_ = kSystemExpand;
    } else {
        cabinet_.SetFullPath(fields[1]);
    }
    if (operation_ == kInvalid) {
        GetDebugLog() << "CabFileAction::ctor: Invalid operation: " << fields[0] << std::endl;
    }
    fileName_ = fields[2];
    destination_.SetFullPath(fields[3]);
    keepExisting_ = EqualIgnoreCase(fields[4], "KeepExisting") ? 1 : 0;
    if (IsNotLogIt(fields[5])) {
        SetLogFlag(false);
    }
    fields.clear();
}

bool CabFileAction::Perform() {
    switch (operation_) {
        case kExpand:
            return doExpand();
        case kSystemExpand:
            return doSystemExpand();
        case kDriverStoreCopy:
            return doDriverStoreCopy();
        default:
            return false;
    }
}

void CabFileAction::DescribeEffect(ActionEffect& effect) const {
    effect.Number(operation_)
        .Path(cabinet_)
        .Name(fileName_)
        .Path(destination_)
        .Number(keepExisting_);
}

bool CabFileAction::doExpand() {
    PathObject expand{SystemPath(SystemPath::kSystemFolder)};
    expand.SetName("expand.exe");
    if (!FileOp::FileExists(expand)) {
        GetDebugLog() << "CabFileAction::doExpand: Expand program missing from system. Cannot "
                         "continue. "
                      << expand.GetFullPath() << std::endl;
        return false;
    }
    if (!FileOp::FileExists(cabinet_)) {
        GetDebugLog() << "CabFileAction::doExpand: Cab file does not exist; "
                      << cabinet_.GetFullPath() << std::endl;
        return false;
    }
    // The program writes the file under its cabinet name, whatever name the destination has, so
    // this is the path to look at before and after the run.
    PathObject target;
    target.SetDir(destination_.GetDir());
    target.SetName(fileName_);
    // Must be read before the program runs: afterwards a new file and a replaced one look the
    // same, and the logging and clean-up below depend on the difference.
    const bool existed = FileOp::FileExists(target);
    if (existed && keepExisting_ != 0) {
        // The file there is kept, as the line asks.
        return true;
    }
    PathObject folder;
    folder.SetDir(destination_.GetDir());
    if (!FileOp::DirExists(folder, true)) {
        return false;
    }
    // What the expansion is about to make goes on record: the file it writes when that was not
    // there, and the copy under the destination's name.
    if (!existed) {
        RecordItem(kItemFile, "", target.GetFullPath());
    }
    if (destination_.HasName()) {
        RecordItem(kItemFile, "", destination_.GetFullPath());
    }
    // For example: expand.exe "C:\Cabs\driver.cab" -F:UNIDRV.DLL "C:\Dest", with the full path of
    // expand.exe in front. The folder goes in without a trailing backslash, which before a closing
    // quote would be read as an escape.
    const CStdStr commandLine = expand.GetFullPath() + " \"" + cabinet_.GetFullPath() +
                                "\" -F:" + fileName_ + " \"" + destination_.GetDir() + "\"";
    // Starts as a failure, so a launch that never sets it cannot pass for exit code 0.
    uint32_t exitCode = static_cast<uint32_t>(-1);
    Launcher::SpawnAndWait(commandLine.c_str(), true, exitCode, true, platform::kNullTokenHandle,
                           platform::kSwShowNa, Launcher::kActionCreationFlags, false);
    // The file counts as produced only when the program succeeded and left it there.
    const bool produced = exitCode == 0 && FileOp::FileExists(target);
    if (destination_.HasName()) {
        if (produced && FileOp::Copy(target, destination_, kCopyChecks)) {
            LogItem(kItemFile, "", destination_.GetFullPath());
        }
        // The expanded file was just a step towards the copy. It stays if it was there before, or
        // if both names are equal ignoring case, as then it is the destination itself and removing
        // it would delete the result.
        if (produced && !existed && !EqualIgnoreCase(target.GetName(), destination_.GetName())) {
            FileOp::Remove(target, 0);
        }
    } else if (produced && !existed) {
        LogItem(kItemFile, "", target.GetFullPath());
    }
    return exitCode == 0;
}

bool CabFileAction::doSystemExpand() {
    PathObject index{SystemPath(SystemPath::kInfFolder)};
    index.SetName("drvindex.inf");
    if (!FileOp::FileExists(index)) {
        GetDebugLog() << "CabFileAction::doSystemExpand: File does not exist: "
                      << index.GetFullPath() << std::endl;
        return false;
    }
    CStdStr sections;
    if (!QuickReadIniString(index.GetFullPath(), "Version", "CabFiles", sections) ||
        sections.empty()) {
        GetDebugLog() << "CabFileAction::doSystemExpand: drvindex.inf does not contain needed "
                         "Version section. Failing to copy system driver: "
                      << fileName_ << std::endl;
        return false;
    }
    CStdStr cabName;
    Tokenizer tokenizer(sections.c_str(), ',', Tokenizer::kSkipLeadingSpace);
    CStdStr section;
    // Stops at the first section that lists the file and has a cabinet under "Cabs". With
    // CabFiles=First,Second and unidrv.dll listed in [Second] alone, First is passed over and
    // Second=sp2.cab gives sp2.cab.
    while (cabName.empty() && tokenizer.NextToken(section)) {
        // A file name can stand in its section as a bare line, so just the found-or-not answer
        // counts and the value is dropped.
        CStdStr unused;
        CStdStr cab;
        if (!section.empty() &&
            QuickReadIniString(index.GetFullPath(), section, fileName_, unused) &&
            QuickReadIniString(index.GetFullPath(), "Cabs", section, cab) && !cab.empty()) {
            cabName = cab;
        }
    }
    if (cabName.empty()) {
        GetDebugLog() << "CabFileAction::doSystemExpand: System cabs do not contain driver file: "
                      << fileName_ << std::endl;
        return false;
    }
    PathObject cabinet;
    if (OSInfo().Is64Bit()) {
        cabinet = SystemPath(SystemPath::kDriverCacheAmd64Folder);
        cabinet.SetName(cabName);
        if (!FileOp::FileExists(cabinet)) {
            cabinet = SystemPath(SystemPath::kDriverCacheX64Folder);
            cabinet.SetName(cabName);
        }
    } else {
        cabinet = SystemPath(SystemPath::kDriverCacheI386Folder);
        cabinet.SetName(cabName);
    }
    // doExpand works on the member, so the found path replaces the empty one; DescribeEffect
    // reports it from then on.
    cabinet_ = cabinet;
    return doExpand();
}

bool CabFileAction::FindDriverStore(PathObject& folder) {
    PathObject pattern{SystemPath(SystemPath::kSystemFolder)};
    pattern.AppendDir("DriverStore\\FileRepository");
    pattern.SetName("ntprint.inf*");
    FileFinder finder(pattern);
    if (!finder.HasEntry()) {
        GetDebugLog() << "Couldn't locate any ntprint.inf** directory in the "
                         "\\DriverStore\\FileRepository."
                      << std::endl;
    } else if (finder.IsDots()) {
        GetDebugLog() << "Couldn't find any System_dir\\DriverStore\\FileRepository\\ntprint.inf** "
                         "directory."
                      << std::endl;
    } else if ((finder.GetAttributes() & platform::kFileAttributeDirectory) == 0) {
        GetDebugLog() << "Couldn't locate an ntprint.inf** directory in the DriverStore."
                      << std::endl;
    } else {
        // The entry found is itself a directory, so its full path becomes the directory part;
        // starting from a new PathObject drops any name the caller's object held.
        folder = PathObject();
        folder.SetDir(finder.GetPath().GetFullPath());
        return true;
    }
    return false;
}

bool CabFileAction::doDriverStoreCopy() {
    PathObject target;
    target.SetDir(destination_.GetDir());
    target.SetName(fileName_);
    // Stays empty unless the file is found; the copy from an empty path then fails, which makes
    // Perform return false.
    PathObject source;
    PathObject candidate;
    if (FindDriverStore(candidate)) {
        platform::SystemInfo info;
        platform::GetSystemInfo(&info);
        candidate.AppendDir(info.processorArchitecture == platform::kArchitectureIa64    ? "IA64"
                            : info.processorArchitecture == platform::kArchitectureAmd64 ? "Amd64"
                                                                                         : "I386");
        candidate.SetName(fileName_);
        if (FileOp::FileExists(candidate)) {
            source = candidate;
        } else {
            GetDebugLog() << "Can't locate system driver Include : " << fileName_ << std::endl;
        }
    }
    return FileOp::Copy(source, target, kCopyChecks);
}
