/*
 * Binds a list to a function of an outside library. The constructor builds the full path, loads
 * the library, passes it the debug log's path, looks the function up and prepares the parameters;
 * Fill then calls the function and turns its texts into items. The library and the function
 * pointer are either both set or both null once the constructor ends, so Fill and IsLoaded agree,
 * and a failed load costs later fills only a test.
 */
#include "framework/controldata/DllBoxData.h"
#include "framework/base/WindowScripts.h"

#include "core/DebugLog.h"
#include "core/NlsFile.h"
#include "core/SystemPath.h"
#include "core/Tokenizer.h"
#include "platform/LastError.h"

namespace {

constexpr char kSetupDebugLog[] = "SetupDebugLog";
// The language key of the text a list shows while the provider works.
constexpr char kWaitTextKey[] = "ListBoxSearching";

// Whether the directory part names its folder from a root: a drive ("C:\x"), a network path or
// a host path ("\opt\x").
bool IsRooted(const CStdStr& dir) {
    return (dir.size() >= 2 && dir[1] == ':') || (!dir.empty() && dir[0] == '\\');
}

}  // namespace

DllBoxData::DllBoxData(const PathObject& library, const CStdStr& functionName,
                       const CStdStr& parameterText) {
    needsThread_ = true;
    waitText_ = NlsFile::GetString(kWaitTextKey);

    const CStdStr path = LibraryPath(library);
    library_.reset(platform::LoadLibrary(path));
    if (!library_) {
        GetDebugLog() << "DllBoxData::ctor: DLL not loaded: " << path
                      << " (Error code: " << platform::GetLastError() << ")" << std::endl;
        return;
    }
    if (const auto setup = reinterpret_cast<SetupDebugLogFunction>(
            platform::GetProcAddress(library_.get(), kSetupDebugLog))) {
        // A named local keeps the text alive until setup returns.
        const CStdStr logPath = GetDebugLog().GetFileName();
        setup(logPath.c_str());
    }
    listFunction_ =
        reinterpret_cast<ListFunction>(platform::GetProcAddress(library_.get(), functionName));
    if (listFunction_ == nullptr) {
        GetDebugLog() << "DllBoxData::ctor: GetProcAddress failed.  Function: " << functionName
                      << " (Error code: " << platform::GetLastError() << ")" << std::endl;
        library_.reset();
    }
    if (parameterText.empty()) {
        return;
    }
    Tokenizer(parameterText.c_str(), '|', 0).GetAllTokens(parameters_);
    // The output starts as a copy of the field, so a resolver that writes nothing leaves the field
    // as it was.
    for (CStdStr& parameter : parameters_) {
        CStdStr resolved = parameter;
        WindowScripts::Get().ResolveScriptString(parameter, resolved);
        parameter = resolved;
    }
}

DllBoxData::~DllBoxData() = default;

CStdStr DllBoxData::LibraryPath(const PathObject& library) {
    if (IsRooted(library.GetDir())) {
        return library.GetFullPath();
    }
    // For "sub\list.dll" the folder "sub" goes below the program's folder and "list.dll" becomes
    // the name.
    PathObject full = SystemPath(SystemPath::kWorkingFolder, true);
    full.AppendDir(library.GetDir());
    full.SetName(library.GetName());
    return full.GetFullPath();
}

void DllBoxData::Fill() {
    if (!library_ || listFunction_ == nullptr) {
        return;
    }
    // Cleared before the call, so a null list cannot leave the previous fill's items standing.
    items_.clear();
    // The function may write through the pointer it gets; a local copy keeps parameters_ the same
    // for the next fill.
    std::vector<CStdStr> parameters = parameters_;
    const std::vector<CStdStr>* texts = listFunction_(&parameters);
    if (texts == nullptr) {
        GetDebugLog() << "DllBoxData::Fill: list function gave no list." << std::endl;
        return;
    }
    for (const CStdStr& text : *texts) {
        items_.push_back(NlsFile::Resolve(text));
    }
}

void DllBoxData::SetParameters(const std::vector<CStdStr>& parameters) {
    parameters_ = parameters;
}
