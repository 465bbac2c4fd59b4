/*
 * Loads a DLL and calls one of its exports with a text argument, taking a zero result as failure.
 * The constructor splits the fields, load picks the file, and Perform looks up and calls the
 * exports. The module handle is the state that passes between runs: Perform replaces it and the
 * destructor frees the last one.
 */
#include "actions/RunLibAction.h"

#include <ostream>

#include "actions/ActionEffect.h"
#include "core/DebugLog.h"
#include "core/PathObject.h"
#include "core/SystemPath.h"
#include "platform/LastError.h"

namespace {

constexpr size_t kFieldCount = 3;

using TextFunction = int (*)(const char*);

}  // namespace

// Resizing first makes the three reads valid for a short line; a missing field becomes an empty
// text. The file name alone is kept for the log message.
RunLibAction::RunLibAction(std::vector<CStdStr>& fields) {
    fields.resize(kFieldCount);
    dllPath_ = fields[0];
    functionName_ = fields[1];
    argument_ = fields[2];
    PathObject path;
    path.SetFullPath(dllPath_);
    dllName_ = path.GetName();
    fields.clear();
}

RunLibAction::~RunLibAction() {
    if (module_ != nullptr) {
        platform::FreeLibrary(module_);
    }
}

platform::ModuleHandle RunLibAction::load() const {
    // A drive colon counts as a folder too, so "C:x.dll" is loaded as written and is not searched
    // for.
    if (dllPath_.find_first_of("\\/:") != std::string::npos) {
        return platform::LoadLibrary(dllPath_);
    }
    platform::ModuleHandle module = nullptr;
    for (int code : {SystemPath::kWorkingFolder, SystemPath::kSystemFolder}) {
        const CStdStr folder = SystemPath(code).GetDir();
        // With an empty folder the joined path would start with a backslash and point at the root
        // of the current drive.
        if (folder.empty()) {
            continue;
        }
        module = platform::LoadLibrary(folder + "\\" + dllPath_);
        // Only "module not found" moves the search on. A file that is there but cannot be loaded
        // ends it, so its error reaches the log instead of being hidden by the next folder's
        // result.
        if (module != nullptr || platform::GetLastError() != platform::kErrorModNotFound) {
            return module;
        }
    }
    // When both folders were skipped no load has set an error, so it is set here for Perform's
    // message.
    platform::SetLastError(platform::kErrorModNotFound);
    return nullptr;
}

bool RunLibAction::Perform() {
    if (module_ != nullptr) {
        platform::FreeLibrary(module_);
        module_ = nullptr;
    }
    module_ = load();
    if (module_ == nullptr) {
        GetDebugLog() << "RunLibAction::Perform: could not load the DLL" << dllName_ << "."
                      << " (error code: " << platform::GetLastError() << ")" << std::endl;
        return false;
    }
    // This export is optional: without it the call is skipped and the action goes on.
    if (const auto setup =
            reinterpret_cast<TextFunction>(platform::GetProcAddress(module_, "SetupDebugLog"))) {
        // The named copy keeps the text behind the pointer alive during the call.
        const CStdStr logPath = GetDebugLog().GetFileName();
        setup(logPath.c_str());
    }
    const auto function =
        reinterpret_cast<TextFunction>(platform::GetProcAddress(module_, functionName_));
    if (function == nullptr) {
        GetDebugLog() << "RunLibAction::Perform: Call to the function " << functionName_
                      << " failed." << std::endl;
        return false;
    }
    // On failure the module stays loaded, until the next Perform or the destructor frees it.
    if (function(argument_.c_str()) == 0) {
        GetDebugLog() << "RunLibAction::Perform: The function " << functionName_ << " failed."
                      << std::endl;
        return false;
    }
    return true;
}

void RunLibAction::DescribeEffect(ActionEffect& effect) const {
    // The export is looked up as written: its case counts, as the argument's does.
    effect.Name(dllPath_).Data(functionName_).Data(argument_);
}
