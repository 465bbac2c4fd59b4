// The message texts of Windows error codes.
//
// Windows gives the text of a system error code in the user's language, each ending with a
// carriage return and line feed ("The system cannot find the file specified.\r\n"); a code
// without a message text gives nothing. This machine speaks English: the table holds the standard
// English texts of the codes that the system meets (files, registry, services, spooler, network).
// Texts with inserts keep them unexpanded ("%1 is not a valid Win32 application.\r\n").
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The message text of the code, ending in "\r\n"; empty for a code without a text.
std::string SystemErrorText(uint32_t code);

}  // namespace platform
