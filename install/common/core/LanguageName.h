// LocaleToLanguageName: the name of the folder that holds a language's files in a package.
//
// A package may keep files of a language in a folder named after the language ("German") rather
// than after its locale code ("de_DE"). Section [LocaleToName] of "LangConv.ini" in the language
// folder of the configuration folder (Config\NLS) maps the codes to those names:
//
//   [LocaleToName]
//   de_DE=German
//
// Any thread; reads the file on every call.
#pragma once

#include "core/CStdStr.h"

// The value of the locale code in [LocaleToName] of Config\NLS\LangConv.ini; the locale code
// unchanged when the file, the section or the value is missing, or the value is empty.
CStdStr LocaleToLanguageName(const CStdStr& locale);
