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
// - ShellExecute: carries out a verb ("open", "print", "openas"; empty for the file type's default
//   verb) on a file, a document or a URL, with parameters, a working folder and a show value for
//   the program's window (SW_SHOWNORMAL 1). It returns a value above 32 on success, else an
//   error: 2 file not found, 3 path not found, 5 access denied, 8 out of memory, 26 sharing
//   violation, 31 (SE_ERR_NOASSOC) no program is associated with the file's type, 32 a library
//   was not found.
// - ShellExecuteEx: the same with a SHELLEXECUTEINFO, whose mask holds options
//   (SEE_MASK_NOASYNC 0x100: the call ends only once the program has been started); the answer
//   goes to its hInstApp. TRUE when the answer is above 32; otherwise FALSE with the last error
//   of the answer: 1155 (no association) for 31, 32 for 26, 1157 for 32, the same number for 2,
//   3, 5 and 8.
//   Here no program is started: each call is recorded, and its answer is 42 unless a test set
//   another (SetShellExecuteAnswer).
//
// Paths are Windows paths; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WindowMessages.h"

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

inline constexpr uint32_t kSeeMaskNoAsync = 0x100;
// ShellExecute's answers.
inline constexpr int kShellExecuteDone = 42;
inline constexpr int kSeErrNoAssoc = 31;
// The last error of ShellExecuteEx when no program is associated with the file's type.
inline constexpr uint32_t kErrorNoAssociation = 1155;

// SHELLEXECUTEINFO's parts that a call uses.
struct ShellExecuteInfo {
    uint32_t mask = 0;
    WindowHandle window = 0;
    std::string verb;
    std::string file;
    std::string parameters;
    std::string directory;
    int show = 0;
    // Out: the answer.
    int instApp = 0;
};

// One call as it was made.
struct ShellExecuteCall {
    bool extended = false;  // ShellExecuteEx
    uint32_t mask = 0;      // ShellExecuteEx only
    WindowHandle window = 0;
    std::string verb;
    std::string file;
    std::string parameters;
    std::string directory;
    int show = 0;
    bool operator==(const ShellExecuteCall&) const = default;
};

// ShellExecuteA: records the call and returns the answer (see above).
int ShellExecute(WindowHandle window, std::string_view verb, std::string_view file,
                 std::string_view parameters, std::string_view directory, int show);
// ShellExecuteExA: records the call, sets info->instApp to the answer and returns whether it is
// above 32 (else the last error as above). A null info gives false with 87.
bool ShellExecuteEx(ShellExecuteInfo* info);

// Makes every later call answer this value (tests); the layer's reset brings back 42.
void SetShellExecuteAnswer(int answer);
// The calls made since the last reset, in order.
std::vector<ShellExecuteCall> ShellExecuteCalls();
void ResetShellExecuteForTests();

}  // namespace platform
