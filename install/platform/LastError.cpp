/*
 * Keeps one error code in thread-local storage, so it needs no lock, and a failed call's code can
 * be read only on the thread that made the call. ErrorFromErrno is a pure translation: it neither
 * reads nor sets the stored code, so a caller that wants the result reported passes it to
 * SetLastError.
 */
#include "platform/LastError.h"

#include <cerrno>

namespace platform {

namespace {
thread_local uint32_t lastError = kErrorSuccess;
}  // namespace

uint32_t GetLastError() {
    return lastError;
}

void SetLastError(uint32_t code) {
    lastError = code;
}

uint32_t ErrorFromErrno(int error) {
    switch (error) {
        case 0:
            return kErrorSuccess;
        case ENOENT:
            return kErrorFileNotFound;
        case ENOTDIR:
        case ELOOP:
            return kErrorPathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
            return kErrorAccessDenied;
        case EEXIST:
            return kErrorAlreadyExists;
        case ENOTEMPTY:
            return kErrorDirNotEmpty;
        // A used-up quota counts as a full disk. Values that share a code can't be told apart
        // afterwards.
        case ENOSPC:
        case EDQUOT:
            return kErrorDiskFull;
        case EXDEV:
            return kErrorNotSameDevice;
        case EROFS:
            return kErrorWriteProtect;
        case ENAMETOOLONG:
            return kErrorFilenameExcedRange;
        case EBUSY:
        case ETXTBSY:
            return kErrorSharingViolation;
        case EINVAL:
            return kErrorInvalidParameter;
        case ENOMEM:
            return kErrorNotEnoughMemory;
        case EBADF:
            return kErrorInvalidHandle;
        default:
            return kErrorInvalidFunction;
    }
}

}  // namespace platform
