/*
 * Answers string-resource calls from a small built-in table instead of real library files. A path
 * is first reduced to an upper-cased file name, accepted only when it lies in the machine's system
 * folder or, for a language file, in the user's language folder below it. That name is the key to
 * the built-in texts, to the texts and missing marks that tests set, and it is the value kept
 * behind a module handle. Loading stores just the name; reading a string looks the texts up again,
 * so a module sees the machine profile and test changes of that moment.
 */
#include "platform/ResourceStrings.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/AsciiText.h"
#include "platform/FileIo.h"
#include "platform/HandleTable.h"
#include "platform/LastError.h"
#include "platform/Locale.h"
#include "platform/Machine.h"
#include "platform/SystemFolders.h"

namespace platform {

namespace {

// Upper case because these are compared exactly with the keys that LibraryAt makes with
// AsciiUpper.
constexpr char kNewDevice[] = "NEWDEV.DLL";
constexpr char kNewDeviceMui[] = "NEWDEV.DLL.MUI";
// GetFileMUIPath appends this as it stands, so callers see it in lower case; LibraryAt compares it
// ignoring case.
constexpr char kMuiSuffix[] = ".mui";

struct ResourceState {
    // Guards both containers below; take it before touching either.
    std::mutex mutex;
    // By upper-cased file name: the texts that tests set (none: removed).
    std::map<std::string, std::map<uint32_t, std::optional<std::string>>> changed;
    // Upper-cased names, looked at only when a library is loaded: a module opened earlier stays
    // readable after its library is marked missing.
    std::set<std::string> missing;
};

ResourceState& State() {
    static ResourceState state;
    return state;
}

// The loaded modules: the upper-cased file name of each.
HandleTable<ResourceModule, std::string>& Modules() {
    static HandleTable<ResourceModule, std::string> modules(0x6E000000, 4);
    return modules;
}

bool IsVista() {
    return Machine::Local().Profile().osMajor >= 6;
}

// The user's language as a language resource folder names it: "en-US".
std::string UserLanguageName() {
    char language[16] = {};
    char country[16] = {};
    // Either query failing gives the whole default name, so a half-filled name such as "de-"
    // cannot arise.
    if (GetLocaleInfo(kLocaleUserDefault, kLocaleSIso639LangName, language, sizeof language) == 0 ||
        GetLocaleInfo(kLocaleUserDefault, kLocaleSIso3166CtryName, country, sizeof country) == 0) {
        return "en-US";
    }
    return std::string(language) + "-" + country;
}

// The texts that the machine's copy of the library holds; none when the machine has no such
// library.
std::optional<std::map<uint32_t, std::string>> MachineStrings(const std::string& library) {
    const bool vista = IsVista();
    if (library == kNewDevice) {
        if (vista) {
            // An empty map is not the same as no map: the library exists and loads, but each
            // built-in lookup in it finds no string.
            return std::map<uint32_t, std::string>{};
        }
        return std::map<uint32_t, std::string>{
            {kNewDeviceWizardTitle, "Found New Hardware Wizard"}};
    }
    // Below major version 6 the language file falls through to nullopt, so loading it fails there.
    if (library == kNewDeviceMui && vista) {
        return std::map<uint32_t, std::string>{{kNewDeviceWizardTitleVista, "Found New Hardware"}};
    }
    return std::nullopt;
}

// The upper-cased file name of the library at the path when the layer has it there (see the
// header); empty otherwise.
std::string LibraryAt(std::string_view path) {
    const std::string text(path);
    const size_t slash = text.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    const std::string key = AsciiUpper(name);
    std::string folder;
    // A name with neither a slash nor a colon is taken as lying in the system folder.
    // "C:newdev.dll" has a colon, so it is resolved to a full path first.
    if (slash == std::string::npos && text.find(':') == std::string::npos) {
        folder = GetSystemDirectory();
    } else {
        const std::string full = GetFullPathName(text);
        const size_t last = full.find_last_of('\\');
        folder = last == std::string::npos ? std::string() : full.substr(0, last);
    }
    std::string expected = GetSystemDirectory();
    // A language file must lie one folder deeper, as in "<system folder>\en-US\newdev.dll.mui".
    // Its bare name stands for the system folder itself, so it never matches. The size test keeps
    // the substr in range and asks for something before the suffix.
    if (key.size() > 4 && EqualIgnoringCase(key.substr(key.size() - 4), kMuiSuffix)) {
        expected += "\\" + UserLanguageName();
    }
    return EqualIgnoringCase(folder, expected) ? key : std::string();
}

}  // namespace

ResourceModule LoadResourceLibrary(std::string_view path) {
    const std::string library = LibraryAt(path);
    bool missing = library.empty() || !MachineStrings(library).has_value();
    if (!missing) {
        std::lock_guard lock(State().mutex);
        missing = State().missing.count(library) != 0;
    }
    if (missing) {
        SetLastError(kErrorModNotFound);
        return kNullResourceModule;
    }
    // The handle stands for the name alone, so each load adds an entry that needs its own
    // FreeResourceLibrary.
    return Modules().Add(library);
}

int LoadString(ResourceModule module, uint32_t id, char* buffer, int bufferMax) {
    std::string library;
    // The module is checked before the buffer: a closed module with a null buffer gives 6, not 87.
    if (!Modules().Get(module, &library)) {
        SetLastError(kErrorInvalidHandle);
        return 0;
    }
    if (buffer == nullptr || bufferMax < 1) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    std::optional<std::string> text;
    // The built-in text comes first and a test's change, looked up below, replaces it.
    if (const auto strings = MachineStrings(library); strings.has_value()) {
        if (const auto found = strings->find(id); found != strings->end()) {
            text = found->second;
        }
    }
    {
        std::lock_guard lock(State().mutex);
        const auto changed = State().changed.find(library);
        if (changed != State().changed.end()) {
            if (const auto found = changed->second.find(id); found != changed->second.end()) {
                // The entry may hold no value. Assigning that too is what lets a test remove a
                // built-in string.
                text = found->second;
            }
        }
    }
    if (!text.has_value()) {
        // The caller's buffer becomes an empty string even on failure, so old content is not taken
        // for the text.
        buffer[0] = '\0';
        SetLastError(kErrorResourceNameNotFound);
        return 0;
    }
    // bufferMax is at least 1 here, so the subtraction cannot go below 0; a buffer of 1 receives
    // just the NUL.
    const size_t length = std::min(text->size(), static_cast<size_t>(bufferMax - 1));
    std::memcpy(buffer, text->data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

bool FreeResourceLibrary(ResourceModule module) {
    if (!Modules().Remove(module)) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    return true;
}

namespace {

// Copies the text into the buffer of *length characters; false with 122 and the size needed
// when it does not fit.
bool CopyOut(const std::string& text, char* buffer, uint32_t* length) {
    // The NUL is counted: "en-US" needs 6.
    const uint32_t needed = static_cast<uint32_t>(text.size() + 1);
    if (buffer == nullptr || *length < needed) {
        *length = needed;
        SetLastError(kErrorInsufficientBuffer);
        return false;
    }
    std::memcpy(buffer, text.c_str(), needed);
    *length = needed;
    return true;
}

}  // namespace

bool GetFileMUIPath(uint32_t /*flags*/, const char* filePath, char* language,
                    uint32_t* languageLength, char* muiPath, uint32_t* muiPathLength,
                    uint64_t* /*enumerator*/) {
    if (filePath == nullptr || muiPathLength == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    const std::string name = UserLanguageName();
    const std::string full = GetFullPathName(filePath);
    const size_t last = full.find_last_of('\\');
    if (last == std::string::npos) {
        SetLastError(kErrorFileNotFound);
        return false;
    }
    // The tail from the last backslash keeps that backslash, so "C:\W\a.dll" becomes "C:\W\" +
    // "en-US" + "\a.dll" + ".mui".
    const std::string mui = full.substr(0, last) + "\\" + name + full.substr(last) + kMuiSuffix;
    if (LibraryAt(mui).empty() || !MachineStrings(LibraryAt(mui)).has_value()) {
        SetLastError(kErrorFileNotFound);
        return false;
    }
    // The language name goes out first. If its buffer is too small, the path buffer and its length
    // are left as they were.
    if (language != nullptr && languageLength != nullptr &&
        !CopyOut(name, language, languageLength)) {
        return false;
    }
    return CopyOut(mui, muiPath, muiPathLength);
}

void SetResourceString(std::string_view library, uint32_t id, std::string_view text) {
    std::lock_guard lock(State().mutex);
    // An empty text stores an entry without a value rather than erasing the entry, since erasing
    // would bring the built-in text back.
    State().changed[AsciiUpper(library)][id] =
        text.empty() ? std::nullopt : std::optional<std::string>(text);
}

void SetResourceLibraryMissing(std::string_view library, bool missing) {
    std::lock_guard lock(State().mutex);
    if (missing) {
        State().missing.insert(AsciiUpper(library));
    } else {
        State().missing.erase(AsciiUpper(library));
    }
}

void ResetResourceStringsForTests() {
    {
        std::lock_guard lock(State().mutex);
        State().changed.clear();
        State().missing.clear();
    }
    Modules().Clear();
}

}  // namespace platform
