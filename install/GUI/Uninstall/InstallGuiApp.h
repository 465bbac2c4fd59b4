// InstallGuiApp: the product start-up of the uninstaller, the process-wide state that every later
// step relies on: the product description (product.ini), the debug log's file, the runtime
// library's locale and the language's message files, the driver list, and the script variables
// that the product gives.
//
// Folders: product.ini and Drivers.ini lie in the configuration folder, the folder "Config" in the
// folder that holds the program's working folder (C:\Pkg\install\Config for the program
// C:\Pkg\install\x64\Uninstall.exe); the message files in its folder "NLS". The log goes to the
// temporary folder unless the command line named a file.
//
// Free functions over the global models of the install library; they run once, on the GUI
// thread, before any window exists, and never fail: a file that is missing or cannot be read is
// logged and the start goes on.
#pragma once

#include <map>

#include "core/CStdStr.h"

// The application's script variables: name to value.
using ScriptVariables = std::map<CStdStr, CStdStr>;

namespace InstallGuiApp {

// The start-up: creates the temporary folder when it is missing; reads product.ini (an unreadable
// one is logged as "InstallGuiApp::OnInit:Initialize: invalid product.ini." and "\t(path: <path>)"
// and the start goes on without a product); names the log file when none is named yet: the
// temporary folder's file of product.ini's LogName, else "install.log"; selects the language
// (SelectLanguage); reads Drivers.ini; adds the product's variables (SetProductVariables). An
// empty language lets the message files choose. variables may be null. Always true.
bool OnInit(const CStdStr& language, ScriptVariables* variables);

// Sets the runtime library's locale to the user's default, loads the message files of the
// language (or of the language the message files fall back to when it has none) and, with a map,
// sets its "CurrentLanguage" to the language whose files were loaded. Always true.
bool SelectLanguage(const CStdStr& language, ScriptVariables* variables);

// Adds each variable of product.ini's section Variables that the map does not hold yet, so that a
// variable given on the command line wins; values are taken as written. False only for a null
// map.
bool SetProductVariables(ScriptVariables* variables);

}  // namespace InstallGuiApp
