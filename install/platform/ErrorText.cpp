/*
 * Finds the English text of a Windows error code in a constant table and answers FormatMessage
 * from it. SystemErrorText does the lookup and adds the line end; FormatMessage first checks the
 * flags, then the language, then whether the code has a text. The first check that fails sets the
 * last error and ends the call with 0, before the caller's string is written.
 */
#include "platform/ErrorText.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/LastError.h"

namespace platform {

namespace {

struct ErrorTextEntry {
    // Key of the binary search. A row out of order can make codes that are in the table impossible
    // to find, and of two rows with the same code only the first would be used.
    uint32_t code;
    // Kept without a line end, since SystemErrorText appends it; a row that carried its own would
    // end in two.
    const char* text;
};

// Sorted by code.
constexpr ErrorTextEntry kTexts[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough storage is available to process this command."},
    {13, "The data is invalid."},
    {14, "Not enough storage is available to complete this operation."},
    {15, "The system cannot find the drive specified."},
    {16, "The directory cannot be removed."},
    {17, "The system cannot move the file to a different disk drive."},
    {18, "There are no more files."},
    {19, "The media is write protected."},
    {21, "The device is not ready."},
    {32, "The process cannot access the file because it is being used by another process."},
    {33,
     "The process cannot access the file because another process has locked a portion of the "
     "file."},
    {50, "The request is not supported."},
    {53, "The network path was not found."},
    {67, "The network name cannot be found."},
    {80, "The file exists."},
    {82, "The directory or file cannot be created."},
    {87, "The parameter is incorrect."},
    {112, "There is not enough space on the disk."},
    {120, "This function is not supported on this system."},
    {122, "The data area passed to a system call is too small."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {126, "The specified module could not be found."},
    {127, "The specified procedure could not be found."},
    {145, "The directory is not empty."},
    {161, "The specified path is invalid."},
    {183, "Cannot create a file when that file already exists."},
    {193, "%1 is not a valid Win32 application."},
    {206, "The filename or extension is too long."},
    {234, "More data is available."},
    {258, "The wait operation timed out."},
    {259, "No more data is available."},
    {267, "The directory name is invalid."},
    {1051,
     "A stop control has been sent to a service that other running services are dependent on."},
    {1052, "The requested control is not valid for this service."},
    {1053, "The service did not respond to the start or control request in a timely fashion."},
    {1055, "The service database is locked."},
    {1056, "An instance of the service is already running."},
    {1058,
     "The service cannot be started, either because it is disabled or because it has no enabled "
     "devices associated with it."},
    {1060, "The specified service does not exist as an installed service."},
    {1061, "The service cannot accept control messages at this time."},
    {1062, "The service has not been started."},
    {1072, "The specified service has been marked for deletion."},
    {1073, "The specified service already exists."},
    {1168, "Element not found."},
    {1219,
     "Multiple connections to a server or shared resource by the same user, using more than one "
     "user name, are not allowed."},
    {1223, "The operation was canceled by the user."},
    {1314, "A required privilege is not held by the client."},
    {1326, "The user name or password is incorrect."},
    {1359, "An internal error occurred."},
    {1460, "This operation returned because the timeout period expired."},
    {1722, "The RPC server is unavailable."},
    {1796, "The specified port is unknown."},
    {1797, "The printer driver is unknown."},
    {1798, "The print processor is unknown."},
    {1801, "The printer name is invalid."},
    {1802, "The printer already exists."},
    {1804, "The specified datatype is invalid."},
    {1805, "The environment specified is invalid."},
    {2000, "The pixel format is invalid."},
    {2250, "This network connection does not exist."},
    {3010,
     "The requested operation is successful. Changes will not be effective until the system is "
     "rebooted."},
};

}  // namespace

// A missing code is reported by an empty string alone, and the last error is left as it is. A code
// with a row can never give an empty result, because the line end is always added; FormatMessage
// relies on this.
std::string SystemErrorText(uint32_t code) {
    // Gives the first row whose code is not below the wanted one, which need not be the wanted
    // one.
    const auto* found = std::lower_bound(
        std::begin(kTexts), std::end(kTexts), code,
        [](const ErrorTextEntry& entry, uint32_t wanted) { return entry.code < wanted; });
    // The end is tested first because there is no row to read there: 9999 lies above the last
    // code, 3010. Code 7 stops at the row of 8 and is turned down by the comparison.
    if (found == std::end(kTexts) || found->code != code) {
        return std::string();
    }
    return std::string(found->text) + "\r\n";
}

uint32_t FormatMessage(uint32_t flags, uint32_t messageId, uint32_t languageId, std::string& text) {
    // Both flags are required: 0x1200 passes, 0x1000 or 0x0200 alone fails. Further flag bits are
    // ignored.
    if ((flags & kFormatMessageFromSystem) == 0 || (flags & kFormatMessageIgnoreInserts) == 0) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    // Only the low 16 bits are compared; an id with higher bits set is refused below, so 0x10409
    // fails although its low half is English.
    const uint32_t language = languageId & 0xFFFF;
    // The primary language is the low ten bits: 0x0809 gives 0x09 and is accepted, 0x040C gives
    // 0x0C and is not. The two default ids have a primary language of 0, so they are compared
    // whole; accepting every id with primary 0 would also let 0x0C00 in.
    const bool systemLanguage = language == kLangNeutral || language == kLangUserDefault ||
                                language == kLangSystemDefault ||
                                (language & kPrimaryLanguageMask) == kLangEnglish;
    // Comes before the lookup, so an unknown code asked for in French reports the language, not
    // the missing message.
    if (languageId > 0xFFFF || !systemLanguage) {
        SetLastError(kErrorResourceLangNotFound);
        return 0;
    }
    // Looked up into a local string, which keeps text untouched when there is no message.
    std::string found = SystemErrorText(messageId);
    if (found.empty()) {
        SetLastError(kErrorMrMidNotFound);
        return 0;
    }
    text = std::move(found);
    // Measured on text, as found has been moved from. The count includes the line end but no NUL:
    // "Access is denied." has 17 characters and gives 19.
    return static_cast<uint32_t>(text.size());
}

}  // namespace platform
