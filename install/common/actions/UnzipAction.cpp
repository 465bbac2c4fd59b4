/*
 * Reads an Unzip line, extracts or lists its archive, and reports the resulting files to the
 * uninstall log. The constructor parses the fields and lists the archive, which fills entryNames_
 * and sets the weight before Perform picks the operation. Both extracting operations first go
 * through makeDestination, which records the files that may be written, and afterwards log those
 * that were written. Listing logs the same computed paths without touching the destination.
 */
#include "actions/UnzipAction.h"

#include <iterator>
#include <ostream>

#include "actions/ActionEffect.h"
#include "actions/ZipArchive.h"
#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "uninstalllog/UninstallLog.h"

namespace {

constexpr size_t kFieldCount = 3;
// The order must match the values of Operation, because the constructor casts the index: "LIST" at
// index 1 becomes kList.
constexpr const char* kOperationNames[] = {"EXTRACT", "LIST", "EXTRACTANDLIST"};

}  // namespace

UnzipAction::UnzipAction(std::vector<CStdStr>& fields) {
    // Makes all three indexes valid however few fields the line gave.
    fields.resize(kFieldCount);
    archive_.SetFullPath(fields[1]);
    destination_.SetFullPath(fields[2]);
    for (size_t i = 0; i < std::size(kOperationNames); ++i) {
        if (CompareIgnoreCase(fields[0].c_str(), kOperationNames[i]) == 0) {
            operation_ = static_cast<Operation>(i);
        }
    }
    if (operation_ == kNoOperation) {
        GetDebugLog() << "UnzipAction::ctor: Invalid operation: " << fields[0] << std::endl;
    }
    fields.clear();
    // The result is ignored: an unreadable archive does not stop construction, and Perform meets
    // the failure again and reports it.
    listFiles(false);
}

bool UnzipAction::Perform() {
    switch (operation_) {
        case kExtract:
            return extractFiles();
        case kList:
            return listFiles(true);
        case kExtractAndList:
            return extractAndListFiles();
        default:
            return false;
    }
}

void UnzipAction::DescribeEffect(ActionEffect& effect) const {
    effect.Number(operation_).Path(archive_).Path(destination_);
}

bool UnzipAction::makeDestination(const char* method) {
    if (!FileOp::DirExists(destination_, true)) {
        GetDebugLog() << "UnzipAction::" << method << ": could not create path "
                      << destination_.GetDir() << "." << std::endl;
        return false;
    }
    // Comes before the extraction and uses the names from the constructor's listing, since nothing
    // has been written yet.
    for (const CStdStr& path : entryFiles()) {
        RecordItem(kItemFile, "", path);
    }
    return true;
}

std::vector<CStdStr> UnzipAction::entryFiles() const {
    std::vector<CStdStr> files;
    for (const CStdStr& name : entryNames_) {
        // The safety test must come first: it refuses empty names, on which back() would be
        // undefined. A name such as "sub\" is a folder entry and gives no file.
        if (IsSafeZipEntryName(name) && name.back() != '\\') {
            files.push_back(destination_.GetDir() + "\\" + name);
        }
    }
    return files;
}

bool UnzipAction::extractFiles() {
    if (!makeDestination("extractFiles")) {
        return false;
    }
    std::vector<CStdStr> written;
    const bool extracted = ZipExtract(archive_, destination_, &written);
    // What was written is recorded even when another entry failed, so that an uninstall finds it.
    for (const CStdStr& path : written) {
        LogItem(kItemFile, "", path);
    }
    if (!extracted) {
        GetDebugLog() << "UnzipAction::extractFiles: could not extract " << archive_.GetFullPath()
                      << "." << std::endl;
        return false;
    }
    return true;
}

bool UnzipAction::listFiles(bool record) {
    if (!ZipList(archive_, entryNames_)) {
        // Only a listing that was asked for logs and fails; the constructor's call just needs a
        // weight.
        if (record) {
            GetDebugLog() << "UnzipAction::listFiles: could not list the files of "
                          << archive_.GetFullPath() << "." << std::endl;
            return false;
        }
        SetWeight(static_cast<int>(entryNames_.size()));
        return true;
    }
    if (!record) {
        SetWeight(static_cast<int>(entryNames_.size()));
        return true;
    }
    for (const CStdStr& path : entryFiles()) {
        LogItem(kItemFile, "", path);
    }
    return true;
}

bool UnzipAction::extractAndListFiles() {
    if (!makeDestination("extractAndListFiles")) {
        return false;
    }
    std::vector<CStdStr> written;
    const bool extracted = ZipExtractAndList(archive_, destination_, entryNames_, &written);
    // Runs before the result is returned, so files written ahead of a failure are logged too.
    for (const CStdStr& path : written) {
        LogItem(kItemFile, "", path);
    }
    return extracted;
}
