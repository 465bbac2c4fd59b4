/*
 * Builds the process-wide state of the uninstaller in an order where one step feeds the next.
 * product.ini is read first because the log's name may come from it; the log is named before the
 * messages, the driver list and the variables are loaded. UninstallApp parses the command line
 * before it calls OnInit, so a log file or a variable given there is already in place and is left
 * as it is.
 */
#include "Uninstall/InstallGuiApp.h"

#include <clocale>
#include <vector>

#include "core/ConfigFolder.h"
#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/NlsFile.h"
#include "core/PathObject.h"
#include "core/SystemPath.h"
#include "script/ProductIni.h"

namespace {

// The log's file name when product.ini names none.
constexpr char kDefaultLogName[] = "install.log";

}  // namespace

namespace InstallGuiApp {

bool OnInit(const CStdStr& language, ScriptVariables* variables) {
    const SystemPath temp(SystemPath::kTempFolder, true);
    FileOp::DirExists(temp, true);

    PathObject productIni =
        PathObject::FolderOf(SystemPath(SystemPath::kWorkingFolder, true).GetDir());
    productIni.AppendDir("config");
    productIni.SetName("product.ini");
    const bool productRead = ProductIni::Read(productIni.GetFullPath());
    if (!productRead) {
        GetDebugLog() << "InstallGuiApp::OnInit:Initialize: invalid product.ini." << std::endl;
        GetDebugLog() << "\t(path: " << productIni.GetFullPath() << ")" << std::endl;
    }

    DebugLog& log = GetDebugLog();
    if (log.GetFileName().empty()) {
        CStdStr logName;
        // When product.ini was not read, GetLogName is not asked at all; a failed or empty answer
        // ends in the default name too.
        if (!productRead || !ProductIni::GetLogName(logName) || logName.empty()) {
            logName = kDefaultLogName;
        }
        PathObject logFile(temp);
        logFile.SetName(logName);
        log.SetFileName(logFile.GetFullPath());
    }

    SelectLanguage(language, variables);
    InitDriversIni(true);
    if (variables != nullptr) {
        SetProductVariables(variables);
    }
    return true;
}

bool SelectLanguage(const CStdStr& language, ScriptVariables* variables) {
    std::setlocale(LC_ALL, "");
    PathObject messages = GetConfigFolder();
    messages.AppendDir("NLS");
    NlsFile::InitializeFromFiles(messages, language);
    if (variables != nullptr) {
        (*variables)["CurrentLanguage"] = NlsFile::GetLanguage();
    }
    return true;
}

bool SetProductVariables(ScriptVariables* variables) {
    if (variables == nullptr) {
        return false;
    }
    std::vector<CStdStr> texts;
    ProductIni::GetVariables(texts);
    for (const CStdStr& text : texts) {
        const int equals = text.Find('=');
        // A text without an equals sign names no variable and is passed over. "Dir=C:\A=B" is
        // split at its first equals sign into "Dir" and "C:\A=B".
        if (equals < 0) {
            continue;
        }
        // emplace leaves a name that is already in the map untouched, so of two texts with the
        // same name the first one counts.
        variables->emplace(text.Left(equals), text.Mid(equals + 1));
    }
    return true;
}

}  // namespace InstallGuiApp
