#include "platform/ErrorText.h"

#include <gtest/gtest.h>

#include "platform/LastError.h"

namespace platform {
namespace {

struct TextCase {
    uint32_t code;
    const char* text;
};

// The standard English texts, as the system gives them.
constexpr TextCase kTexts[] = {
    {kErrorSuccess, "The operation completed successfully.\r\n"},
    {kErrorInvalidFunction, "Incorrect function.\r\n"},
    {kErrorFileNotFound, "The system cannot find the file specified.\r\n"},
    {kErrorPathNotFound, "The system cannot find the path specified.\r\n"},
    {kErrorAccessDenied, "Access is denied.\r\n"},
    {kErrorInvalidHandle, "The handle is invalid.\r\n"},
    {kErrorNotEnoughMemory, "Not enough storage is available to process this command.\r\n"},
    {kErrorInvalidData, "The data is invalid.\r\n"},
    {kErrorNoMoreFiles, "There are no more files.\r\n"},
    {kErrorSharingViolation,
     "The process cannot access the file because it is being used by another process.\r\n"},
    {kErrorLockViolation,
     "The process cannot access the file because another process has locked a portion of the "
     "file.\r\n"},
    {kErrorBadNetPath, "The network path was not found.\r\n"},
    {kErrorFileExists, "The file exists.\r\n"},
    {kErrorInvalidParameter, "The parameter is incorrect.\r\n"},
    {kErrorInsufficientBuffer, "The data area passed to a system call is too small.\r\n"},
    {kErrorAlreadyExists, "Cannot create a file when that file already exists.\r\n"},
    {kErrorBadExeFormat, "%1 is not a valid Win32 application.\r\n"},
    {kErrorMoreData, "More data is available.\r\n"},
    {kErrorNoMoreItems, "No more data is available.\r\n"},
    {kErrorServiceAlreadyRunning, "An instance of the service is already running.\r\n"},
    {kErrorServiceDoesNotExist,
     "The specified service does not exist as an installed service.\r\n"},
    {kErrorServiceNotActive, "The service has not been started.\r\n"},
    {kErrorServiceMarkedForDelete, "The specified service has been marked for deletion.\r\n"},
    {kErrorRpcServerUnavailable, "The RPC server is unavailable.\r\n"},
    {kErrorUnknownPrinterDriver, "The printer driver is unknown.\r\n"},
};

TEST(ErrorTextTest, CommonCodesHaveTheirStandardText) {
    for (const TextCase& c : kTexts) {
        // FormatMessage gives the text ending with a carriage return and line feed.
        EXPECT_EQ(SystemErrorText(c.code), c.text) << "code " << c.code;
    }
}

TEST(ErrorTextTest, CodeWithoutTextGivesNothing) {
    // A code that has no message text gives no text.
    for (uint32_t code : {7u, 9999u, 0xdeadbeefu}) {
        EXPECT_EQ(SystemErrorText(code), "") << "code " << code;
    }
}

}  // namespace
}  // namespace platform
