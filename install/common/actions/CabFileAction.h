// CabFileAction: a "CabFile" line, one file taken out of a cabinet with the system's expand
// program into a destination folder.
//
// Fields after the keyword (padded to six, cut to six): "Expand"; the cabinet's full path, or
// "DriverCab" for the system's driver cabinets (found through the index "drvindex.inf" of the
// INF folder); the file's name in the cabinet; the destination, read as a full path (a folder is
// written with a trailing backslash; a name part makes the file be copied onto that name);
// "KeepExisting" (an existing file is kept, and that is success); "NotLogIt".
//
// On Windows Vista the file is copied from the system's driver store (the folder
// "DriverStore\FileRepository\ntprint.inf*" of the system folder) instead, whatever the line says.
//
// The file is recorded in the uninstall log (a file item of the running component) only when the
// expansion produced it: a file that was in the destination before is kept at uninstall. The
// expand program's failures show only as its exit code, which must be 0.
#pragma once

#include <vector>

#include "actions/Action.h"
#include "core/CStdStr.h"
#include "core/PathObject.h"

class CabFileAction : public Action {
  public:
    enum Operation { kExpand = 0, kSystemExpand = 1, kDriverStoreCopy = 2, kInvalid = 3 };

    // From the line's fields (consumed).
    explicit CabFileAction(std::vector<CStdStr>& fields);
    ~CabFileAction() override = default;

    bool Perform() override;
    // The operation, cabinet, file name and destination (ignoring case) and the keep-existing
    // flag.
    void DescribeEffect(ActionEffect& effect) const override;

    Operation GetOperation() const { return operation_; }

    // The system's printer INF folder of the driver store ("ntprint.inf*" below
    // DriverStore\FileRepository of the system folder): true with the folder when the first entry
    // found is one; otherwise each case is logged and folder is untouched.
    static bool FindDriverStore(PathObject& folder);

  private:
    bool doExpand();
    bool doSystemExpand();
    bool doDriverStoreCopy();

    Operation operation_ = kInvalid;
    int keepExisting_ = 0;
    PathObject cabinet_;
    CStdStr fileName_;
    PathObject destination_;
};
