// NlsFile: the messages of the chosen language, process-wide.
//
// A language folder (the folder "nls" of the configuration folder) holds:
// - "<code>.nls": the messages of one language ("en.nls", "pt_BR.nls"), in INI syntax;
// - "Common.nls": messages for every language, read after the language file;
// - "OEM.nls": messages of an edition, read last (a value read later replaces an earlier one);
// - "LangConv.ini" (optional): section "Conversion" maps a requested language to the code to use.
//
// A message key is a section name, "." and a value name ("Remote.Connect"); a key without a dot,
// or one that begins with the dot, names a value of section "Global". Names ignore case. Message
// texts may hold "\n" (backslash, n) for a line break, %references% to other messages and
// $system variables$.
//
// State (empty at load, kept until unload): the message set, the current language code, its
// Windows language id as four hex digits (the language id text), the list of available languages
// (ignoring case, ascending, no duplicates) and the first language, the one that was loaded
// before the first successful SwitchLanguage. Used by one thread at a time; nothing throws.
#pragma once

#include <cstdint>

#include "core/CStdStr.h"
#include "core/CStdStringList.h"
#include "core/LanguageTable.h"
#include "core/PathObject.h"

namespace NlsFile {

// Resolver::Resolve with the base resolver, whose lookup is GetString.
CStdStr Resolve(const CStdStr& text);

// The message of the key with each "\n" pair turned into a line feed, resolved (Resolve); empty
// when the message set lacks it.
CStdStr GetString(const CStdStr& key);
// The text with each "%s" standing for the name. A translated text is never used as a format, so
// any other "%" in it shows as it stands.
CStdStr FillName(const CStdStr& text, const CStdStr& name);
// The failure message of an error box: the reference resolved (Resolve) with the name filled in
// (FillName), then "\n<system text of the code> (<code>)".
CStdStr FailureText(const CStdStr& reference, const CStdStr& name, uint32_t code);

// Loads the language from the folder. An empty request becomes the user's locale code. A request
// that "LangConv.ini" of the folder converts (section "Conversion") becomes its conversion, with
// the log line "- Passed in language: <request>, using language <conversion>"; else a request
// that begins with a decimal number is taken as a Windows language id (LangIdToLocaleCode).
// The available languages become the codes of the folder's "*.nls" files (the name up to its
// first dot, when that dot is not the first character; "Common.nls" and "OEM.nls" never count).
// SelectLanguage chooses among them; then "<chosen>.nls", "Common.nls" and "OEM.nls" are loaded.
// Missing files are skipped without a report. Always true.
bool InitializeFromFiles(PathObject folder, CStdStr language);

// With a language: empties the message set, makes the language current, sets the language id
// text from the language table (column 2 without "0x", padded with "0" to four characters;
// "0000" for a code the table lacks) and remembers the path as the set's file name. In every case
// the file is read into the set; a file that cannot be read adds nothing and is not reported.
void LoadFile(const CStdStr& path, const CStdStr& language);

// Loads another language from the folder of the language file loaded last. An empty language
// means the first language. False, doing nothing, for an empty language without a first language
// and for the current language (case counts). Otherwise reloads (InitializeFromFiles), writes
// "NlsFile::SwitchLanguage: Language changed from '<old>' to '<language>'.", remembers the old
// language as the first language when none was remembered, and returns true.
bool SwitchLanguage(CStdStr language);

// Copies of the current language code, the language id text and the available languages.
CStdStr GetLanguage();
CStdStr GetLangIdText();
CStdStringList GetAvailableLanguages();

// Returns every piece of state to its state at load.
void ResetForTests();

}  // namespace NlsFile
