#include "functions/ScriptFileFunctions.h"

#include <wx/window.h>

#include <string_view>
#include <vector>

#include "core/ConfigFolder.h"
#include "core/FileOp.h"
#include "core/IniSyntax.h"
#include "core/LanguageName.h"
#include "core/NlsFile.h"
#include "core/PathObject.h"
#include "core/SystemPath.h"
#include "core/Tokenizer.h"
#include "framework/base/FileLookup.h"
#include "framework/base/MessageDialog.h"
#include "framework/controls/WindowRegistry.h"
#include "platform/AsciiText.h"

namespace scriptfunctions {

namespace {

constexpr char kPathSeparator = '.';
// The value a section path gives to each of its parts in the section before it.
constexpr char kListedValue[] = "1";

// The boxes of SaveScript: a question (Yes and No, No the default) and an error (OK, error icon).
constexpr long kQuestionStyle = wxYES_NO | wxNO_DEFAULT;
constexpr long kErrorStyle = wxOK | wxICON_ERROR;
static_assert(kQuestionStyle == 138 && kErrorStyle == 516);

std::vector<CStdStr> SplitSectionPath(const CStdStr& path) {
    std::vector<CStdStr> parts;
    Tokenizer(path.c_str(), kPathSeparator, 0).GetAllTokens(parts);
    return parts;
}

// A section header "[name]" reads back as that name only when the name holds no "]" and no line
// break.
bool IsWritableSectionName(std::string_view name) {
    return name.find_first_of("]\r\n") == std::string_view::npos;
}

// Whether every section and key that the parts name, with their values, reads back as written.
bool IsWritablePath(const std::vector<CStdStr>& parts, const CStdStr& value) {
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        if (!last && !IsWritableSectionName(parts[i])) {
            return false;
        }
        if (i > 0 && (parts[i].empty() ||
                      !inisyntax::IsWritableEntry(parts[i], last ? value : kListedValue))) {
            return false;
        }
    }
    return true;
}

CStdStr ScriptValue(const CStdStr& value) {
    if (platform::EqualIgnoringCase(value, "true")) {
        return "1";
    }
    if (platform::EqualIgnoringCase(value, "false")) {
        return "0";
    }
    return value;
}

void ShowError(const char* captionKey, const char* messageKey) {
    MessageDialog(nullptr, NlsFile::Resolve(messageKey), NlsFile::Resolve(captionKey), kErrorStyle)
        .ShowModal();
}

// The folder that holds the program's working folder, with a sub-folder.
CStdStr PackageFolder(const CStdStr& folder) {
    PathObject package = PathObject::FolderOf(SystemPath(SystemPath::kWorkingFolder).GetDir());
    package.AppendDir(folder);
    return package.GetDir();
}

// Where a bare file name is looked for, in order: the configuration folder, then the package's
// folders of the current language's code and of its name (each once, and none without a
// language).
std::vector<CStdStr> BareNameFolders() {
    std::vector<CStdStr> folders = {GetConfigFolder().GetDir()};
    const CStdStr language = NlsFile::GetLanguage();
    if (language.empty()) {
        return folders;
    }
    folders.push_back(PackageFolder(language));
    const CStdStr name = LocaleToLanguageName(language);
    if (!name.empty() && name != language) {
        folders.push_back(PackageFolder(name));
    }
    return folders;
}

}  // namespace

ScriptHost* HostOrLog(const FunctionCall& call) {
    ScriptHost* host = ScriptHost::Get();
    if (host == nullptr) {
        call.Log(kLogError, "ERROR - The program holds no uninstall script or variables.");
    }
    return host;
}

int WriteToScript(FunctionCall& call) {
    const CStdStr& path = call.Arg(0);
    const CStdStr& value = call.Arg(1);
    if (path.empty() || value.empty()) {
        call.Log(kLogError,
                 "Both parameters for WriteToScript cannot be empty:<WriteToScript(%s,%s)>.", path,
                 value);
        return kSuccess;
    }
    const std::vector<CStdStr> parts = SplitSectionPath(path);
    if (parts.size() < 2) {
        call.Log(kLogError,
                 "The first parameter for WriteToScript must have at least a section name and a "
                 "key.");
        return kSuccess;
    }
    const CStdStr written = ScriptValue(value);
    // An entry that would read back as another key, a comment or a section would change what
    // Engine runs: nothing of it is written.
    if (!IsWritablePath(parts, written)) {
        call.Log(kLogError, "WriteToScript: entry not written: %s", path);
        return kSuccess;
    }
    ScriptHost* host = HostOrLog(call);
    if (host == nullptr) {
        return kSuccess;
    }
    IniFile& script = host->GetUninstallScript();
    IniSection* section = nullptr;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (section != nullptr) {
            section->SetValue(parts[i], kListedValue);
        }
        IniSection* next = script.GetSection(parts[i]);
        if (next == nullptr) {
            if (parts[i].empty()) {
                return kSuccess;
            }
            next = script.GetOrCreateSection(parts[i]);
        }
        section = next;
    }
    section->SetValue(parts.back(), written);
    return kSuccess;
}

int ReadFromScript(FunctionCall& call) {
    const CStdStr& path = call.Arg(0);
    CStdStr joined;
    for (const CStdStr& part : SplitSectionPath(path)) {
        if (!joined.empty()) {
            joined += kPathSeparator;
        }
        joined += part;
    }
    const size_t keyDot = joined.rfind(kPathSeparator);
    if (keyDot == CStdStr::npos) {
        call.Store(1, path);
        return kFailure;
    }
    ScriptHost* host = HostOrLog(call);
    if (host == nullptr) {
        return kFailure;
    }
    const CStdStr key = joined.substr(keyDot + 1);
    CStdStr section = joined.substr(0, keyDot);
    if (const size_t sectionDot = section.rfind(kPathSeparator); sectionDot != CStdStr::npos) {
        section = section.substr(sectionDot + 1);
    }
    call.Store(1, host->GetUninstallScript().GetValue(section, key));
    return kSuccess;
}

int ClearScript(FunctionCall& call) {
    ScriptHost* host = HostOrLog(call);
    if (host == nullptr) {
        return kFailure;
    }
    host->GetPrinterNames().clear();
    host->GetShareNames().clear();
    // The file name stays: a later save to it still asks before it replaces the file.
    host->GetUninstallScript().Clear();
    return kSuccess;
}

int SaveScript(FunctionCall& call) {
    ScriptHost* host = HostOrLog(call);
    if (host == nullptr) {
        return kFailure;
    }
    const CStdStr& control = call.Arg(0);
    const int id = WindowRegistry::GetId(control);
    PathObject target;
    if (id != -1) {
        target.SetFullPath(WindowRegistry::GetText(id));
    }
    bool save = false;
    if (FileOp::FileExists(target)) {
        save = MessageDialog(nullptr, NlsFile::Resolve("%OverwriteFile%"),
                             NlsFile::Resolve("%OverwriteFileTitle%"), kQuestionStyle)
                   .ShowModal() != wxID_NO;
    } else if (!target.HasName()) {
        ShowError("%Script.ScriptInvalidTitle%", "%Script.ScriptInvalid%");
    } else if (FileOp::DirExists(target, true)) {
        save = true;
    } else {
        ShowError("%Script.PathInvalidTitle%", "%Script.PathInvalid%");
    }
    if (save) {
        const CStdStr path = target.GetFullPath();
        IniFile& script = host->GetUninstallScript();
        if (script.Write(path)) {
            script.SetFileName(path);
            return kSuccess;
        }
        // A refused write (a read-only file, a folder of that name) is never reported as saved.
        call.Log(kLogError, "ERROR - Could not write the script to <%s>.", path);
        ShowError("%Script.PathInvalidTitle%", "%Script.PathInvalid%");
    }
    if (wxWindow* window = WindowRegistry::FindWindow(control); window != nullptr) {
        window->SetFocus();
    }
    return kFailure;
}

int ReadTextFile(FunctionCall& call) {
    PathObject file;
    file.SetFullPath(call.Arg(0));
    std::vector<CStdStr> folders;
    if (file.HasDir()) {
        folders.push_back(file.GetDir());
        call.Log(kLogInfo, "Using path:  %s", file.GetDir());
    } else {
        call.Log(kLogInfo, "No path specified.  Looking in Config or Lanuage folder.");
        file.SetName(NlsFile::Resolve(file.GetName()));
        folders = BareNameFolders();
    }
    if (!file.HasName() || !LocateFileInDirs(file, folders)) {
        call.Log(kLogInfo, "Could not find file.");
        return kFailure;
    }
    CStdStr text;
    if (!LoadTextFile(file.GetFullPath(), text)) {
        call.Log(kLogInfo, "Could not read file <%s>.", file.GetFullPath());
        return kFailure;
    }
    call.Store(1, text);
    return kSuccess;
}

}  // namespace scriptfunctions
