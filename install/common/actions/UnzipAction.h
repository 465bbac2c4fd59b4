// UnzipAction: the "Unzip" line of an action section. It extracts a zip archive (ZipArchive) into
// a folder and records the files it wrote in the uninstall log under the component being run, or
// only records the files that the archive would put there.
//
// Fields after the keyword (padded with empty fields to three, cut to three):
//   0 operation: EXTRACT, LIST or EXTRACTANDLIST (any case; another word does nothing)
//   1 the archive
//   2 the destination folder; written without a trailing "\" its last element counts as a file
//     name, and the entries go into the folder above it
//
// EXTRACT and EXTRACTANDLIST record exactly the files written; LIST records, without extracting,
// the files that an extraction would write (the entries' paths below the destination's folder,
// folder entries and entries that extraction refuses left out). The weight is the number of
// entries, counted when the action is built (0 when the archive cannot be read then).
#pragma once

#include <vector>

#include "actions/Action.h"
#include "core/CStdStr.h"
#include "core/PathObject.h"

class UnzipAction : public Action {
  public:
    enum Operation {
        kNoOperation = -1,
        kExtract = 0,
        kList = 1,
        kExtractAndList = 2,
    };

    // From the line's fields (consumed); lists the archive once for the weight.
    explicit UnzipAction(std::vector<CStdStr>& fields);

    // Runs the operation; false without one and on failure (logged).
    bool Perform() override;
    // The operation, the archive and the destination (ignoring case): a LIST records what an
    // EXTRACT of the same archive writes, without writing it.
    void DescribeEffect(ActionEffect& effect) const override;

    const std::vector<CStdStr>& GetEntryNames() const { return entryNames_; }

  private:
    bool extractFiles();
    bool listFiles(bool record);
    bool extractAndListFiles();
    // Makes sure the destination's folder exists; logs with the method's name when it cannot.
    // Then puts the files that the extraction may write on the uninstall log's record.
    bool makeDestination(const char* method);
    // The full paths of the files that the entries listed give below the destination.
    std::vector<CStdStr> entryFiles() const;

    PathObject archive_;
    PathObject destination_;
    std::vector<CStdStr> entryNames_;
    Operation operation_ = kNoOperation;
};
