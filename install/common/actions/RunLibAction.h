// RunLibAction: a "RunLibFunction" line, one exported function of a DLL called with one text.
//
// Fields after the keyword (padded to three, cut to three): the DLL path, the export's name and
// the text argument. The export takes a zero-terminated 8-bit text and returns a 32-bit int,
// non-zero for success. When the DLL also exports "SetupDebugLog" (same signature, result
// ignored), it is called first with the path of the debug log, so the DLL can write to it.
//
// A DLL named without a folder is looked for in the package's folder (the working directory)
// and then in the system folder, never in the current directory. Each Perform loads the DLL
// again, freeing the load of the previous Perform first; the last load is held until the action
// is destroyed. Nothing is written to the uninstall log. One thread at a time.
#pragma once

#include <vector>

#include "actions/Action.h"
#include "core/CStdStr.h"
#include "platform/Library.h"

class RunLibAction : public Action {
  public:
    // From the line's fields (consumed).
    explicit RunLibAction(std::vector<CStdStr>& fields);
    // Frees the library when it is loaded.
    ~RunLibAction() override;

    bool Perform() override;
    // The DLL path (ignoring case), the export's name and the argument (exactly).
    void DescribeEffect(ActionEffect& effect) const override;

  private:
    // Loads the DLL as described above; null with the last error set when it cannot be loaded.
    platform::ModuleHandle load() const;

    CStdStr dllPath_;
    CStdStr argument_;
    CStdStr functionName_;
    CStdStr dllName_;
    platform::ModuleHandle module_ = nullptr;
};
