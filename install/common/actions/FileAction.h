// FileAction: the "File" line of an action section. It copies, merges, creates and deletes files
// and folders, expands compressed sources on the way (Uncompress), and records every file it puts
// in place in the uninstall log under the component being run, so that an uninstall can take it
// away again. Merges, created folders and deletions record nothing.
//
// Fields after the keyword (padded with empty fields to six, cut to six):
//   0 operation: COPY, COPYRECURSIVE, DELETE, DELETEDIR, DELETEWITHWILDCARD, CREATEDIR, MULTICOPY,
//     MERGE, COPYORMERGE or DELAYEDCOPY (any case; another word is logged and does nothing)
//   1 source: a file, a folder or a wildcard pattern; for CREATEDIR the folder to create
//   2 destination: a file, or a folder written with a trailing "\"
//   3 "TRUE": copy a compressed source as it is
//   4 "NotLogIt": record nothing in the uninstall log
//   5 "FALSE": no version test before copying (otherwise an older source never replaces a newer
//     destination)
//
// The constructor walks the source once without touching anything (the same routines as Perform,
// with the perform switch off) to count the files the action will handle: that is its weight, so
// the progress advances one step per file. Performing the action twice does the work twice.
//
// An existing INI destination is merged line by line (IniLines): every other line of it (comments,
// blank lines, repeated names, lines without "=") stays as it was; a destination that exists but
// cannot be read fails the merge rather than being replaced.
#pragma once

#include <vector>

#include "actions/Action.h"
#include "core/CStdStr.h"
#include "core/PathObject.h"

class FileAction : public Action {
  public:
    enum Operation {
        kNoOperation = -1,
        kCopy = 0,
        kCopyRecursive = 1,
        kDelete = 2,
        kDeleteDir = 3,
        kDeleteWithWildCard = 4,
        kCreateDir = 5,
        kMultiCopy = 6,
        kMerge = 7,
        kCopyOrMerge = 8,
        kDelayedCopy = 9,
    };

    // From the line's fields (consumed): reads them, then counts the weight.
    explicit FileAction(std::vector<CStdStr>& fields);

    // Runs the operation; false for an unknown operation and on failure (logged).
    bool Perform() override;
    // The operation and what it reads: source and destination (ignoring case), and for the
    // copies the compressed and version-test settings.
    void DescribeEffect(ActionEffect& effect) const override;

    // The destination text.
    CStdStr GetFileName() const { return destination_; }
    Operation GetOperation() const { return operation_; }

  private:
    // Runs the operation, or only counts (perform false).
    bool run(bool perform);
    void addWeight(int steps) { SetWeight(GetWeight() + steps); }

    // The COPY operation of source_ to destination_: a wildcard in the source's name copies every
    // matching file.
    bool copy(bool perform);
    // folderReady: the destination's folder is known to exist (made once for a whole wildcard).
    bool simpleCopy(const CStdStr& source, const CStdStr& destination, bool perform,
                    bool folderReady = false);
    bool copySomeOrAllFilesFile(const CStdStr& pattern, const CStdStr& destination, bool perform);
    bool copyRecursive(const CStdStr& source, const CStdStr& destination, bool perform);
    bool recursivelyCopyAllFiles(const CStdStr& pattern, const CStdStr& destination, bool perform);
    bool recursivelyCopySomeFiles(const CStdStr& pattern, const CStdStr& destination, bool perform);
    bool multiCopy(const CStdStr& source, const CStdStr& destination, bool perform);
    bool copyOrMergeFiles(const CStdStr& source, const CStdStr& destination);
    bool mergeFiles(const CStdStr& source, const CStdStr& destination);
    bool createPath(const CStdStr& path);
    bool deleteFile(bool perform);
    bool deleteDirectory(bool perform);
    bool deleteFilesWithWildCard(bool perform);
    void deleteFilesMatchingWildCard(const PathObject& path, bool perform);
    bool delayedCopy(const CStdStr& source, const CStdStr& destination);
    // Expands a compressed source through a copy in the temporary folder "LZ"; see simpleCopy.
    bool uncompressCopy(const PathObject& source, const PathObject& destination);

    CStdStr source_;
    CStdStr destination_;
    CStdStr folderToCreate_;
    bool keepCompressed_ = false;
    bool versionTest_ = true;
    Operation operation_ = kNoOperation;
    CStdStr sourceName_;
};
