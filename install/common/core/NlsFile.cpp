/*
 * Keeps one process-wide message set, fills it from the files of a language folder and looks texts
 * up in it. InitializeFromFiles turns a request into a language code, lists the installed
 * languages, selects one and has LoadFile read three files in turn. GetString passes what it finds
 * to the resolver, which comes back to GetString for each reference. SwitchLanguage finds the
 * folder through the file name that LoadFile stored, so it depends on an earlier load.
 */
#include "core/NlsFile.h"

#include <cctype>
#include <cstdlib>
#include <memory>

#include "core/DebugLog.h"
#include "core/FileFinder.h"
#include "core/FileOp.h"
#include "core/IniFile.h"
#include "core/Resolver.h"
#include "core/TextFile.h"
#include "platform/TestReset.h"

namespace {

struct NlsState {
    std::unique_ptr<IniFile> messages = std::make_unique<IniFile>(false);
    CStdStr language;
    CStdStr langIdText;
    CStdStringList available{CStdStringList::kNoDuplicates};
    CStdStr firstLanguage;
};

NlsState& State() {
    // Both statics are set up on the first call, so the reset function is registered once, and no
    // sooner than the state is used.
    static NlsState state;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&NlsFile::ResetForTests);
    return state;
}

const CStdStr& DefaultSection() {
    static const CStdStr section("Global");
    return section;
}

PathObject FileIn(const PathObject& folder, const char* name) {
    PathObject path = folder;
    path.SetName(name);
    return path;
}

// True when the text begins with a decimal number as C's sscanf "%d" reads one (white space, an
// optional sign, digits); the number, clamped to the range of long, goes to value.
bool LeadingNumber(const CStdStr& text, long& value) {
    size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])) != 0) {
        ++pos;
    }
    // digits steps over the sign while pos stays on it, so strtol still sees the sign: " -5x" has
    // pos 1 and digits 2, and gives -5.
    size_t digits = pos;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) {
        ++digits;
    }
    if (digits >= text.size() || std::isdigit(static_cast<unsigned char>(text[digits])) == 0) {
        return false;
    }
    value = std::strtol(text.c_str() + pos, nullptr, 10);
    return true;
}

}  // namespace

namespace NlsFile {

CStdStr Resolve(const CStdStr& text) {
    Resolver resolver;
    return resolver.Resolve(text);
}

CStdStr GetString(const CStdStr& key) {
    CStdStr section = DefaultSection();
    CStdStr name = key;
    const int dot = key.Find('.');
    // The first dot splits the key, so "Remote.Deep.Name" is value "Deep.Name" of section
    // "Remote". With the dot at position 0 the whole key, dot included, stays the value name.
    if (dot > 0) {
        section = key.Left(dot);
        name = key.Mid(dot + 1);
    }
    CStdStr text = State().messages->GetValue(section, name);
    text.Replace("\\n", "\n");
    return text.empty() ? text : Resolve(text);
}

bool InitializeFromFiles(PathObject folder, CStdStr language) {
    NlsState& state = State();
    if (language.empty()) {
        language = GetUserLocaleCode();
    }

    const PathObject langConv = FileIn(folder, "LangConv.ini");
    CStdStr converted;
    long langId = 0;
    // NOTE: QuickReadIniString reports a file it cannot open; the conversion file is optional.
    if (FileOp::FileExists(langConv) &&
        QuickReadIniString(langConv.GetFullPath(), "Conversion", language, converted)) {
        GetDebugLog() << "- Passed in language: " << language << ", using language " << converted
                      << std::endl;
        language = converted;
    } else if (LeadingNumber(language, langId)) {
        language = LangIdToLocaleCode(static_cast<uint32_t>(langId));
    }

    // The list outlives the call, so codes of a folder loaded earlier must go before the selection
    // below.
    state.available.clear();
    for (FileFinder finder(FileIn(folder, "*.nls")); finder.HasEntry(); finder.Next()) {
        const CStdStr name = finder.GetName();
        if (CompareIgnoreCase(name.c_str(), "Common.nls") == 0 ||
            CompareIgnoreCase(name.c_str(), "OEM.nls") == 0) {
            continue;
        }
        const int dot = name.Find('.');
        // "en.backup.nls" counts as "en", while ".hidden.nls" has its dot at 0 and is left out.
        if (dot > 0) {
            state.available.Add(name.Left(dot));
        }
    }

    const CStdStr chosen = SelectLanguage(state.available, language);
    // This call must come first because a non-empty language clears the set; the two calls after
    // it pass an empty one and merge their values on top.
    LoadFile(FileIn(folder, (chosen + ".nls").c_str()).GetFullPath(), chosen);
    LoadFile(FileIn(folder, "Common.nls").GetFullPath(), CStdStr());
    LoadFile(FileIn(folder, "OEM.nls").GetFullPath(), CStdStr());
    return true;
}

void LoadFile(const CStdStr& path, const CStdStr& language) {
    NlsState& state = State();
    if (!language.empty()) {
        state.messages->Clear();
        // Mid(2) drops the "0x". An unknown code leaves an empty text, which the loop fills up to
        // "0000".
        CStdStr langId = GetLanguageInfo(language, kLanguageColumnWinCode).Mid(2);
        while (langId.GetLength() < 4) {
            langId = "0" + langId;
        }
        state.langIdText = langId;
        state.messages->SetFileName(path);
        state.language = language;
    }
    state.messages->Read(path);
}

bool SwitchLanguage(CStdStr language) {
    NlsState& state = State();
    if (language.empty()) {
        language = state.firstLanguage;
        if (language.empty()) {
            return false;
        }
    }
    if (language == state.language) {
        return false;
    }
    const PathObject folder = PathObject::FolderOf(state.messages->GetFileName());
    // Copied now because the reload overwrites the current language, and both the log line and the
    // first language need the old one.
    const CStdStr previous = state.language;
    InitializeFromFiles(folder, language);
    GetDebugLog() << "NlsFile::SwitchLanguage: Language changed from '" << previous << "' to '"
                  << language << "'." << std::endl;
    // Set once and then kept: after en, de, fr it is still "en", so an empty request leads back
    // there.
    if (state.firstLanguage.empty()) {
        state.firstLanguage = previous;
    }
    return true;
}

CStdStr GetLanguage() {
    return State().language;
}

CStdStr GetLangIdText() {
    return State().langIdText;
}

CStdStringList GetAvailableLanguages() {
    return State().available;
}

void ResetForTests() {
    State() = NlsState();
}

CStdStr FillName(const CStdStr& text, const CStdStr& name) {
    CStdStr filled = text;
    filled.Replace("%s", name.c_str());
    return filled;
}

CStdStr FailureText(const CStdStr& reference, const CStdStr& name, uint32_t code) {
    CStdStr detail;
    detail.Format("\n%s (%d)", GetSystemErrorText(code).c_str(), static_cast<int>(code));
    // The name is filled in before the detail is appended, so a "%s" in the system's error text
    // stays as it is.
    return FillName(Resolve(reference), name) + detail;
}

}  // namespace NlsFile
