// String resources of system libraries: LoadLibraryA of a library for its texts, LoadStringA,
// FreeLibrary, and GetFileMUIPath (kernel32, Windows Vista and later).
//
// Windows keeps a library's user-interface texts as string resources, numbered; LoadStringA copies
// one into the caller's buffer (at most the buffer's size less one characters, then a NUL) and
// returns the number of characters copied, 0 when the library has no string of that number
// (last error 1814). A language-neutral library of Windows Vista keeps its texts in a language
// resource file "<folder>\<language>\<name>.mui" (the language as "en-US"), which GetFileMUIPath
// names for the user's language: false with 2 when the library has no such file.
//
// Here the libraries with texts are those that the layer knows in the machine's system folder:
// "newdev.dll", the new-device library, holds string 2040, the title of its wizard, on Windows
// 2000 to Server 2003 (and 9x); on Vista it holds no texts, and "<language>\newdev.dll.mui" holds
// the wizard's title as string 2123. A library is named by its file name alone (the system folder)
// or by its full path there; any other name loads nothing (126). Tests can change a text or make a
// library missing.
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// A library loaded for its texts; 0 is none.
using ResourceModule = uint64_t;
inline constexpr ResourceModule kNullResourceModule = 0;

inline constexpr uint32_t kErrorResourceNameNotFound = 1814;

// The numbers of the new-device wizard's title.
inline constexpr uint32_t kNewDeviceWizardTitle = 2040;
inline constexpr uint32_t kNewDeviceWizardTitleVista = 2123;

// Loads the library for its texts (see above); 0 with 126 when the layer has no such library.
ResourceModule LoadResourceLibrary(std::string_view path);
// LoadStringA (see above). A module that is not loaded gives 0 with 6; a null buffer or a size
// below 1 gives 0 with 87.
int LoadString(ResourceModule module, uint32_t id, char* buffer, int bufferMax);
// False with 6 for a module that is not loaded.
bool FreeResourceLibrary(ResourceModule module);

// GetFileMUIPath with MUI_LANGUAGE_NAME semantics: the path of the language resource file of the
// library at filePath for the user's language, into muiPath (muiPathLength: in its size, out the
// characters with the NUL). language, when given, receives the language name the same way. False
// with 2 when there is none, 122 (with the size needed) when a buffer is too small, 87 for a null
// path or length. flags and enumerator are taken as given.
bool GetFileMUIPath(uint32_t flags, const char* filePath, char* language, uint32_t* languageLength,
                    char* muiPath, uint32_t* muiPathLength, uint64_t* enumerator);

// Tests: the text of a string of a library (its file name: "newdev.dll", "newdev.dll.mui"); an
// empty text removes the string.
void SetResourceString(std::string_view library, uint32_t id, std::string_view text);
// Tests: the library cannot be loaded.
void SetResourceLibraryMissing(std::string_view library, bool missing = true);
// Every text as the layer has it, every library there, every module unloaded.
void ResetResourceStringsForTests();

}  // namespace platform
