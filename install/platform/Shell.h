// The shell's file operations and change notices (shell32).
//
// Windows behaviour reproduced:
// - SHFileOperation with FO_DELETE (3): deletes each path of the list (a list of texts ended by
//   an empty one; here a single path) and, for a folder, everything in it, depth first. With
//   FOF_ALLOWUNDO (0x40) the items would go to the recycle bin; this machine has none, so they
//   are deleted as without it. Nothing is shown (FOF_SILENT 0x4, FOF_NOCONFIRMATION 0x10,
//   FOF_NOERRORUI 0x400 are taken as given). The result is 0 when every item went, otherwise
//   the Windows error of the first item that could not be deleted (2 or 3 for a path that does
//   not exist, 5 for a read-only file, 32 for a file in use, 145 for a folder left non-empty);
//   the deletion goes on with the other items.
// - SHChangeNotify: tells the shell's windows that something changed. This machine shows no
//   shell windows, so the notice is accepted and goes nowhere.
//
// Paths are Windows paths; any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

inline constexpr uint32_t kFoDelete = 3;
inline constexpr uint32_t kFofSilent = 0x4;
inline constexpr uint32_t kFofNoConfirmation = 0x10;
inline constexpr uint32_t kFofAllowUndo = 0x40;
inline constexpr uint32_t kFofNoErrorUi = 0x400;

// SHFileOperationA for one path: see above. Only FO_DELETE is done; another operation gives 87.
int ShFileOperation(uint32_t operation, std::string_view path, uint32_t flags);

inline constexpr uint32_t kShcneUpdateDir = 0x1000;
inline constexpr uint32_t kShcnfPathA = 0x1;

// SHChangeNotify with one path text.
void ShChangeNotify(uint32_t event, uint32_t flags, std::string_view path);

}  // namespace platform
