// The calling thread's last Windows error code.
//
// Windows keeps one error code per thread: a function that fails sets it, and most functions that
// succeed leave it as it was, so a caller reads it right after a failed call. The functions of this
// layer follow the same rule and use the Windows code numbers below.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace platform {

inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorInvalidFunction = 1;
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorPathNotFound = 3;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorInvalidData = 13;
inline constexpr uint32_t kErrorNotSameDevice = 17;
inline constexpr uint32_t kErrorNoMoreFiles = 18;
inline constexpr uint32_t kErrorWriteProtect = 19;
inline constexpr uint32_t kErrorNotReady = 21;
inline constexpr uint32_t kErrorWriteFault = 29;
inline constexpr uint32_t kErrorGenFailure = 31;
inline constexpr uint32_t kErrorSharingViolation = 32;
inline constexpr uint32_t kErrorLockViolation = 33;
inline constexpr uint32_t kErrorNotSupported = 50;
inline constexpr uint32_t kErrorBadNetPath = 53;
inline constexpr uint32_t kErrorBadNetName = 67;
inline constexpr uint32_t kErrorFileExists = 80;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorDiskFull = 112;
inline constexpr uint32_t kErrorCallNotImplemented = 120;
inline constexpr uint32_t kErrorInsufficientBuffer = 122;
inline constexpr uint32_t kErrorInvalidName = 123;
inline constexpr uint32_t kErrorModNotFound = 126;
inline constexpr uint32_t kErrorProcNotFound = 127;
inline constexpr uint32_t kErrorDirNotEmpty = 145;
inline constexpr uint32_t kErrorBadPathname = 161;
inline constexpr uint32_t kErrorAlreadyExists = 183;
inline constexpr uint32_t kErrorBadExeFormat = 193;
inline constexpr uint32_t kErrorFilenameExcedRange = 206;
inline constexpr uint32_t kErrorMoreData = 234;
inline constexpr uint32_t kErrorWaitTimeout = 258;
inline constexpr uint32_t kErrorNoMoreItems = 259;
inline constexpr uint32_t kErrorDirectory = 267;
inline constexpr uint32_t kErrorDependentServicesRunning = 1051;
inline constexpr uint32_t kErrorInvalidServiceControl = 1052;
inline constexpr uint32_t kErrorServiceRequestTimeout = 1053;
inline constexpr uint32_t kErrorServiceAlreadyRunning = 1056;
inline constexpr uint32_t kErrorServiceDisabled = 1058;
inline constexpr uint32_t kErrorServiceDoesNotExist = 1060;
inline constexpr uint32_t kErrorServiceCannotAcceptCtrl = 1061;
inline constexpr uint32_t kErrorServiceNotActive = 1062;
inline constexpr uint32_t kErrorServiceMarkedForDelete = 1072;
inline constexpr uint32_t kErrorServiceExists = 1073;
inline constexpr uint32_t kErrorNoToken = 1008;
inline constexpr uint32_t kErrorNotFound = 1168;
inline constexpr uint32_t kErrorSessionCredentialConflict = 1219;
inline constexpr uint32_t kErrorCancelled = 1223;
inline constexpr uint32_t kErrorNotAllAssigned = 1300;
inline constexpr uint32_t kErrorNoSuchPrivilege = 1313;
inline constexpr uint32_t kErrorPrivilegeNotHeld = 1314;
inline constexpr uint32_t kErrorLogonFailure = 1326;
inline constexpr uint32_t kErrorInternalError = 1359;
inline constexpr uint32_t kErrorTimeout = 1460;
inline constexpr uint32_t kErrorRpcServerUnavailable = 1722;
inline constexpr uint32_t kErrorUnknownPort = 1796;
inline constexpr uint32_t kNerrUseNotFound = 2250;
inline constexpr uint32_t kErrorUnknownPrinterDriver = 1797;
inline constexpr uint32_t kErrorUnknownPrintProcessor = 1798;
inline constexpr uint32_t kErrorInvalidPrinterName = 1801;
inline constexpr uint32_t kErrorPrinterAlreadyExists = 1802;
inline constexpr uint32_t kErrorInvalidEnvironment = 1805;
inline constexpr uint32_t kErrorSuccessRebootRequired = 3010;
inline constexpr uint32_t kErrorMrMidNotFound = 317;
inline constexpr uint32_t kErrorResourceLangNotFound = 15100;

// The calling thread's last error; 0 in a thread that has not set one.
uint32_t GetLastError();
// Sets the calling thread's last error.
void SetLastError(uint32_t code);

// The Windows code for a POSIX errno value of a failed file-system call: ENOENT 2, ENOTDIR 3,
// EACCES/EPERM 5, EEXIST 183, ENOTEMPTY 145, ENOSPC 112, EXDEV 17, EROFS 19, ENAMETOOLONG 206,
// EBUSY 32, EINVAL 87, ENOMEM 8; anything else 1 (incorrect function).
uint32_t ErrorFromErrno(int error);

// The first code of the results that is not kErrorSuccess, or kErrorSuccess when every one is:
// the answer of a step made of several calls that all run, such as the values of one record
// written one by one.
inline uint32_t FirstError(std::initializer_list<uint32_t> results) {
    for (const uint32_t result : results) {
        if (result != kErrorSuccess) {
            return result;
        }
    }
    return kErrorSuccess;
}

}  // namespace platform
