/*
 * Checks that the last error is kept per thread and that errno values translate to the expected
 * Windows codes, the latter from a table with one row per errno value.
 */
#include "platform/LastError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

namespace platform {
namespace {

TEST(LastErrorTest, EachThreadHasItsOwnCode) {
    // Not 0, so a code leaking into the new thread would show.
    SetLastError(0xdeadbeef);
    uint32_t seenByOther = 0;
    std::thread other([&] {
        // A thread starts with no error set (0).
        seenByOther = GetLastError();
        SetLastError(kErrorAccessDenied);
    });
    // The join must come before the check: it makes the other thread's write to seenByOther
    // visible and free of a race.
    other.join();
    EXPECT_EQ(seenByOther, kErrorSuccess);
    // Another thread's SetLastError leaves this thread's code alone.
    EXPECT_EQ(GetLastError(), 0xdeadbeefu);
    // The code outlives the test on this thread, so it is put back to 0.
    SetLastError(kErrorSuccess);
}

struct ErrnoCase {
    int error;
    uint32_t code;
};

constexpr ErrnoCase kErrnoCases[] = {
    {0, kErrorSuccess},
    {ENOENT, kErrorFileNotFound},
    {ENOTDIR, kErrorPathNotFound},
    {EACCES, kErrorAccessDenied},
    {EPERM, kErrorAccessDenied},
    {EEXIST, kErrorAlreadyExists},
    {ENOTEMPTY, kErrorDirNotEmpty},
    {ENOSPC, kErrorDiskFull},
    {EXDEV, kErrorNotSameDevice},
    {EROFS, kErrorWriteProtect},
    {ENAMETOOLONG, kErrorFilenameExcedRange},
    {EBUSY, kErrorSharingViolation},
    {EINVAL, kErrorInvalidParameter},
    {ENOMEM, kErrorNotEnoughMemory},
    {EIO, kErrorInvalidFunction},
};

TEST(LastErrorTest, ErrnoValuesMapToWindowsCodes) {
    for (const ErrnoCase& c : kErrnoCases) {
        EXPECT_EQ(ErrorFromErrno(c.error), c.code) << "errno " << c.error;
    }
}

}  // namespace
}  // namespace platform
