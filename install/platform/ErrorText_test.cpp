/*
 * Checks the error texts on two levels: SystemErrorText against literal English texts, and
 * FormatMessage against SystemErrorText and its failure codes. Because the second level compares
 * with the first, a wrong text in the table is caught by the literal list here and not by the
 * FormatMessage loop. The failure cases also check that the caller's string keeps its old content.
 */
#include "platform/ErrorText.h"

#include <gtest/gtest.h>

#include "platform/LastError.h"

namespace platform {
namespace {

// One code with the full text expected for it, line end included, whereas the table under test
// stores its texts without one.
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
    {kErrorInvalidPrinterName, "The printer name is invalid.\r\n"},
    {1804, "The specified datatype is invalid.\r\n"},
    {2000, "The pixel format is invalid.\r\n"},
};

// The list covers part of the table, so a code added there is checked word for word only if it
// gets a row here too.
TEST(ErrorTextTest, CommonCodesHaveTheirStandardText) {
    for (const TextCase& c : kTexts) {
        // FormatMessage gives the text ending with a carriage return and line feed.
        EXPECT_EQ(SystemErrorText(c.code), c.text) << "code " << c.code;
    }
}

// The codes reach both ways a lookup can miss: 7 falls in the gap between 6 and 8, while 9999 and
// 0xdeadbeef lie beyond the last entry.
TEST(ErrorTextTest, CodeWithoutTextGivesNothing) {
    // A code that has no message text gives no text.
    for (uint32_t code : {7u, 9999u, 0xdeadbeefu}) {
        EXPECT_EQ(SystemErrorText(code), "") << "code " << code;
    }
}

// The one flag combination that the success cases need; leaving out either flag gives
// kErrorInvalidParameter, as the failure cases show.
constexpr uint32_t kSystemText = kFormatMessageFromSystem | kFormatMessageIgnoreInserts;

TEST(ErrorTextTest, FormatMessageGivesTheSystemTextInTheDisplayLanguage) {
    // FormatMessage(FROM_SYSTEM | IGNORE_INSERTS) writes the text with its line end and gives its
    // length; the codes the spooler answers with have one.
    for (uint32_t code : {kErrorFileNotFound, kErrorAccessDenied, kErrorInvalidParameter,
                          kErrorInsufficientBuffer, kErrorInvalidPrinterName, 1804u, 2000u}) {
        // Covers each way a language is accepted: the three special ids by their whole value, and
        // 0x0409 and 0x0809 by their shared primary language 0x09. With seven codes that makes 35
        // calls.
        for (uint32_t language :
             {kLangNeutral, kLangUserDefault, kLangSystemDefault, 0x0409u, 0x0809u}) {
            // Made afresh for each call, so a call that wrote nothing cannot pass on the text of
            // the one before.
            std::string text = "sentinel";
            const uint32_t written = FormatMessage(kSystemText, code, language, text);
            EXPECT_EQ(text, SystemErrorText(code)) << code << " " << language;
            // The count includes the line end but no terminating NUL, unlike the length that
            // ExpandEnvironmentStrings returns.
            EXPECT_EQ(written, text.size()) << code << " " << language;
        }
    }
    // Inserts stay as they are.
    std::string text;
    FormatMessage(kSystemText, kErrorBadExeFormat, kLangUserDefault, text);
    EXPECT_EQ(text, "%1 is not a valid Win32 application.\r\n");
}

TEST(ErrorTextTest, FormatMessageFailsWithoutATextAndLeavesTheBuffer) {
    // Each row breaks a single condition and keeps the others valid, so the expected error points
    // to one check. A new row that breaks two would test the order of the checks instead.
    const struct {
        uint32_t flags;
        uint32_t code;
        uint32_t language;
        uint32_t error;
    } cases[] = {
        // No message for the code.
        {kSystemText, 9999, kLangUserDefault, kErrorMrMidNotFound},
        {kSystemText, 0xdeadbeef, kLangNeutral, kErrorMrMidNotFound},
        // The system's texts are English only: a French or German text is not found.
        {kSystemText, kErrorAccessDenied, 0x040C, kErrorResourceLangNotFound},
        {kSystemText, kErrorAccessDenied, 0x0407, kErrorResourceLangNotFound},
        // Only the system's message table, with inserts ignored, is offered here.
        {kFormatMessageFromSystem, kErrorAccessDenied, kLangNeutral, kErrorInvalidParameter},
        {kFormatMessageIgnoreInserts, kErrorAccessDenied, kLangNeutral, kErrorInvalidParameter},
    };
    for (const auto& c : cases) {
        // Reset in each round; otherwise the code left by the row before could satisfy the check,
        // as neighbouring rows expect the same one.
        SetLastError(0);
        std::string text = "sentinel";
        EXPECT_EQ(FormatMessage(c.flags, c.code, c.language, text), 0u) << c.code;
        EXPECT_EQ(GetLastError(), c.error) << c.code << " " << c.language;
        // A failed call must neither clear nor partly fill the string, so callers can keep a
        // default in it.
        EXPECT_EQ(text, "sentinel");
    }
}

}  // namespace
}  // namespace platform
