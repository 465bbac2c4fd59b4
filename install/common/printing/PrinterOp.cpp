/*
 * Lists the spooler's printers and drivers, finds free printer and share names, matches
 * Drivers.ini models to installed printers, and changes a printer's share, port or default state.
 * Spooler and registry reads go in two calls, the first for the size and the second for the data.
 * The naming functions work only on the list the caller passes in, so that list must be current,
 * for example from GetInstalledPrinters. Failures kept by sharePrinter and SetPrinterPort go into
 * one process-wide code, which GetLastErrorCode returns and success does not reset.
 */
#include "printing/PrinterOp.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "actions/DriverOwnership.h"
#include "core/DebugLog.h"
#include "core/NlsFile.h"
#include "core/OSInfo.h"
#include "platform/LastError.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/WindowMessages.h"
#include "script/DriversIni.h"

namespace PrinterOp {

namespace {

// The characters of a printer name that a made-up share name keeps, as MS-DOS clients see 8.
constexpr int kShareBaseLength = 8;

// The error of the latest failed sharePrinter or SetPrinterPort.
std::atomic<uint32_t> gLastErrorCode{0};

// Keeps the calling thread's last error as PrinterOp's last error code.
void KeepLastError() {
    // Call this straight after the failing call: logging or closing a handle may replace the
    // thread's last error.
    gLastErrorCode.store(platform::GetLastError());
}

CStdStr CopyWord() {
    return NlsFile::GetString("Printer.CopyString");
}

// Leading white space (isspace) and trailing white space removed.
void TrimBase(CStdStr& base) {
    size_t start = 0;
    // The cast matters for characters above 127: isspace is undefined for the negative values a
    // signed char would give.
    while (start < base.size() && std::isspace(static_cast<unsigned char>(base[start])) != 0) {
        ++start;
    }
    base.erase(0, start);
    base.TrimRight();
}

// The record of an open printer; false when its size or the record cannot be read.
bool ReadPrinter(platform::PrinterHandle handle, platform::PrinterInfo2& info, uint32_t& size) {
    size = 0;
    // The size query is expected to fail with "insufficient buffer" and a size above zero.
    // Success, another error or a zero size means there is no record to read.
    if (platform::GetPrinter(handle, 2, nullptr, 0, &size) ||
        platform::GetLastError() != platform::kErrorInsufficientBuffer || size == 0) {
        return false;
    }
    return platform::GetPrinter(handle, 2, &info, size, &size);
}

bool EqualsAny(const CStdStr& name, const std::vector<CStdStr>& names) {
    for (const CStdStr& candidate : names) {
        if (CompareIgnoreCase(name.c_str(), candidate.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

// Appends the model when its driver of the stream is installed.
void AddIfInstalled(const CStdStr& model, const char* stream, const std::vector<CStdStr>& installed,
                    std::vector<CStdStr>& found) {
    // A model whose stream has no driver name in Drivers.ini is passed over, just like one whose
    // driver is not installed.
    CStdStr driver;
    if (DriversIni::GetDriverName(model, stream, driver) && EqualsAny(driver, installed)) {
        found.push_back(model);
    }
}

}  // namespace

// Names are appended, so the caller's vector keeps what it held. False means the size query
// reported nothing to fetch; the result of that first call is not looked at, since it normally
// fails for lack of a buffer.
bool GetInstalledDrivers(std::vector<CStdStr>& drivers) {
    uint32_t needed = 0;
    uint32_t returned = 0;
    platform::EnumPrinterDrivers("", "", 1, nullptr, 0, &needed, &returned);
    if (needed == 0) {
        return false;
    }
    std::vector<platform::DriverInfo6> installed;
    if (platform::EnumPrinterDrivers("", "", 1, &installed, needed, &needed, &returned)) {
        for (const platform::DriverInfo6& driver : installed) {
            drivers.emplace_back(driver.name);
        }
    }
    return true;
}

// Entries are added to the map, printer name to port, without clearing it. The result tells
// whether this call entered a printer, not whether the map has content. If the listing fails, the
// list is empty and the result is false.
bool GetPrintersUsingDrivers(PrinterPortMap& printers, const std::vector<CStdStr>& drivers) {
    std::vector<platform::PrinterInfo2> local;
    EnumLevel2Printers(platform::kPrinterEnumLocal, local);
    bool entered = false;
    for (const platform::PrinterInfo2& printer : local) {
        if (EqualsAny(printer.driverName, drivers)) {
            printers[printer.printerName] = printer.portName;
            entered = true;
        }
    }
    return entered;
}

bool IsModelInstalled(CStdStr& model) {
    std::vector<CStdStr> installed;
    GetInstalledDrivers(installed);
    std::vector<CStdStr> models;
    DriversIni::GetModels(models, "");
    std::vector<CStdStr> found;
    for (const CStdStr& candidate : models) {
        AddIfInstalled(candidate, "PCL", installed, found);
        if (found.empty()) {
            AddIfInstalled(candidate, "PS", installed, found);
        }
    }
    // One match gives its name. With several, the first that has more than one stream on this
    // system is chosen, and if none has, model stays empty while the result is still true. Callers
    // therefore cannot take true to mean that model is filled in.
    model.clear();
    if (found.size() == 1) {
        model = found.front();
    } else {
        std::vector<CStdStr> streams;
        for (const CStdStr& candidate : found) {
            if (DriversIni::GetStreamsForCurrentOS(candidate, streams) && streams.size() > 1) {
                model = candidate;
                break;
            }
        }
    }
    return !found.empty();
}

// Succeeds only when the model leads to one driver and that driver to one local printer; with none
// or several the answer would be a guess, so the result is false and printer is left untouched.
bool FindPrinterForModel(const CStdStr& model, CStdStr& printer) {
    std::vector<CStdStr> installed;
    GetInstalledDrivers(installed);
    std::vector<CStdStr> streams;
    DriversIni::GetStreamsForCurrentOS(model, streams);
    const CStdStr defaultStream = DriversIni::GetDefaultStream(model);
    std::vector<CStdStr> candidates;
    for (const CStdStr& stream : streams) {
        CStdStr driver;
        DriversIni::GetDriverName(model, stream, driver);
        // Streams without a driver name, or whose driver is not installed, do not count as
        // candidates.
        if (driver.empty() || !EqualsAny(driver, installed)) {
            continue;
        }
        // An installed driver of the default stream replaces those found before it and ends the
        // search. With PCL and PS both installed and PCL the default, only the PCL driver remains;
        // without this, two candidates would make the search fail.
        if (CompareIgnoreCase(stream.c_str(), defaultStream.c_str()) == 0) {
            candidates.assign(1, driver);
            break;
        }
        candidates.push_back(driver);
    }
    PrinterPortMap printers;
    if (candidates.size() != 1 || !GetPrintersUsingDrivers(printers, candidates) ||
        printers.size() != 1) {
        return false;
    }
    printer = printers.begin()->first;
    return true;
}

// The list is cleared on entry and again when the listing fails, so callers that ignore the result
// see no printers rather than old or partial ones.
bool EnumLevel2Printers(uint32_t flags, std::vector<platform::PrinterInfo2>& printers) {
    printers.clear();
    uint32_t needed = 0;
    uint32_t returned = 0;
    // The size query succeeds when there is nothing to list and fails with 122 when there is;
    // any other failure is the listing's failure.
    if (!platform::EnumPrinters(flags, "", 2, nullptr, 0, &needed, &returned) &&
        platform::GetLastError() != platform::kErrorInsufficientBuffer) {
        return false;
    }
    // Nothing to list is a success with an empty list, which keeps it apart from a failure.
    if (needed == 0) {
        return true;
    }
    if (!platform::EnumPrinters(flags, "", 2, &printers, needed, &needed, &returned)) {
        printers.clear();
        return false;
    }
    return true;
}

// Names and shares are appended, and a printer without a share adds no entry to shares, so the two
// vectors do not line up by index.
bool GetInstalledPrinters(std::vector<CStdStr>& names, std::vector<CStdStr>& shares) {
    std::vector<platform::PrinterInfo2> printers;
    if (!EnumLevel2Printers(platform::kPrinterEnumLocal, printers)) {
        GetDebugLog() << "PrinterOp::GetInstalledPrinters: EnumPrinters failed "
                      << platform::GetLastError() << std::endl;
        return false;
    }
    for (const platform::PrinterInfo2& printer : printers) {
        names.emplace_back(printer.printerName);
        if (!printer.shareName.empty()) {
            shares.emplace_back(printer.shareName);
        }
    }
    return true;
}

// Number 0 gives the plain base, and a higher one adds the copy suffix: "Laser" with 2 becomes
// "Laser (Copy 2)" when the copy word is "Copy". The base is taken by value because it is trimmed
// and may be cut.
void makeNameCandidate(CStdStr base, int n, CStdStr& out) {
    TrimBase(base);
    CStdStr suffix;
    if (n > 0) {
        suffix.Format(" (%s %i)", CopyWord().c_str(), n);
    }
    // On Windows 9x the whole name is held to 31 characters, or 30 with a suffix. The base is
    // shortened, not the suffix, since the number is what makes the name unique: " (Copy 2)" takes
    // 9, leaving 21 for the base.
    if (OSInfo().Is9x()) {
        const size_t limit = suffix.empty() ? 31 : 30;
        if (base.size() + suffix.size() > limit) {
            // Both sizes are unsigned, so the comparison keeps a suffix longer than the limit from
            // wrapping round to a huge length. The cut may end on a blank, hence the second trim.
            base = base.Left(static_cast<int>(limit > suffix.size() ? limit - suffix.size() : 0));
            TrimBase(base);
        }
    }
    // With an empty base the suffix would start the name with its blank; the final trim removes
    // it.
    out.Format("%s%s", base.c_str(), suffix.c_str());
    out.TrimLeft();
    out.TrimRight();
}

// Tries the plain base first, then numbered copies, until one is not in the list, ignoring case.
// The result is always true.
bool MakePrinterName(const std::vector<CStdStr>& existing, CStdStr requested, CStdStr& out) {
    CStdStr marker;
    marker.Format("(%s", CopyWord().c_str());
    // A copy suffix already in the request is dropped, so "Laser (Copy 3)" starts again from
    // "Laser" instead of growing a second suffix. A marker at position 0 is kept, as cutting there
    // would leave no base.
    const int at = requested.Find(marker.c_str());
    const CStdStr base = at >= 1 ? requested.Left(at) : requested;
    // Windows XP, 2003 and Vista number the first copy 1, other systems 2, so a taken "Laser"
    // gives "Laser (Copy 1)" or "Laser (Copy 2)".
    const int type = OSInfo().GetType();
    const int firstCopy =
        type == OSInfo::kWin2003 || type == OSInfo::kWinXP || type == OSInfo::kWinVista ? 1 : 2;
    // The numbers run 0, firstCopy, firstCopy + 1 and so on; each gives a different suffix, so a
    // finite list runs out of matches.
    for (int n = 0;; n = n == 0 ? firstCopy : n + 1) {
        makeNameCandidate(base, n, out);
        bool taken = false;
        for (const CStdStr& name : existing) {
            if (CompareIgnoreCase(name.c_str(), out.c_str()) == 0) {
                taken = true;
                break;
            }
        }
        if (!taken) {
            return true;
        }
    }
}

// Each pass changes the name at the first match and then scans the list again from the start,
// because the new name may equal an entry already passed. With LASER and LASER.2 taken, "LASER"
// becomes "LASER.2", then "LASER.3".
bool ValidateShareName(const std::vector<CStdStr>& existing, CStdStr requested, CStdStr& out) {
    out = requested;
    bool truncated = false;
    for (;;) {
        bool changed = false;
        for (const CStdStr& share : existing) {
            if (CompareIgnoreCase(share.c_str(), out.c_str()) != 0) {
                continue;
            }
            changed = true;
            const int dot = out.ReverseFind('.');
            // Without a dot, or with one only at the front, there is no number to raise, so ".2"
            // is added.
            if (dot <= 0) {
                out += ".2";
                break;
            }
            const CStdStr after = out.Mid(dot + 1);
            int number = 0;
            // Digits after the last dot are raised by one, and text behind them is lost: "A.2b"
            // becomes "A.3". Other text is kept, so "LASER.PS" becomes "LASER.PS.2", and a bare
            // trailing dot just gets the 2.
            if (std::sscanf(after.c_str(), "%d", &number) == 1) {
                CStdStr next;
                next.Format(".%d", number + 1);
                out = out.Left(dot) + next;
            } else if (!after.empty()) {
                out += ".2";
            } else {
                out += "2";
            }
            break;
        }
        // Tested before the exit below, so a name that is too long is cut even when it matches
        // nothing. Cutting to 76 leaves room for a dot and three digits, up to ".999", within the
        // 80.
        if (out.size() > 80) {
            // NOTE: a second truncation would start the same walk again and never end; the
            // shortened name then stays as it is.
            if (truncated) {
                out = requested.Left(76);
                break;
            }
            truncated = true;
            out = requested.Left(76);
            GetDebugLog()
                << "PrinterOp::ValidateShareName(): The share name exceeds 80 characters. "
                   "Truncating to accomodate Microsoft restrictions."
                << std::endl;
            GetDebugLog() << "PrinterOp::ValidateShareName(): New Share name : " << out
                          << std::endl;
            continue;
        }
        if (!changed) {
            break;
        }
    }
    // Only a warning; the name is returned as it is.
    if (out.size() > 12) {
        GetDebugLog() << "PrinterOp::ValidateShareName(): This sharename " << out
                      << " is over 12 characters and may not be accessible from some MS-DOS "
                         "workstations."
                      << std::endl;
    }
    return true;
}

// Builds a share name from the printer name. Blanks go before the cut, so they do not use up the 8
// characters: "Vantrel Laser PS" gives "VantrelL", and if that is taken "VantrelL.2", then
// "VantrelL.3".
bool MakeUniqueShareName(const std::vector<CStdStr>& existing, const CStdStr& printerName,
                         CStdStr& out) {
    CStdStr base = printerName;
    std::erase(base, ' ');
    base = base.Left(kShareBaseLength);
    for (int n = 0;; n = n == 0 ? 2 : n + 1) {
        if (n > 0) {
            out.Format("%s.%d", base.c_str(), n);
        } else {
            out = base;
        }
        if (!EqualsAny(out, existing)) {
            return true;
        }
    }
}

// The code is shared by the whole process and belongs to the latest kept failure, so read it right
// after a call that returned false.
uint32_t GetLastErrorCode() {
    return gLastErrorCode.load();
}

bool sharePrinter(const CStdStr& printerName, const CStdStr& shareName) {
    platform::PrinterDefaults defaults;
    defaults.desiredAccess = platform::kPrinterAllAccess;
    platform::PrinterHandle handle = 0;
    if (!platform::OpenPrinter(printerName, &handle, &defaults)) {
        KeepLastError();
        GetDebugLog() << "PrinterOp::sharePrinter: OpenPrinter for " << printerName << " failed "
                      << platform::GetLastError() << std::endl;
        return false;
    }
    bool result = true;
    platform::PrinterInfo2 info;
    uint32_t size = 0;
    if (ReadPrinter(handle, info, size)) {
        // SetPrinter takes the complete record, so the one just read is changed and written back;
        // adding the bit keeps the printer's other attributes.
        info.attributes |= platform::kPrinterAttributeShared;
        info.shareName = shareName;
        if (!platform::SetPrinter(handle, 2, &info, 0)) {
            KeepLastError();
            GetDebugLog() << "PrinterOp::sharePrinter SetPrinter failed with error "
                          << platform::GetLastError() << std::endl;
            result = false;
        }
    }
    platform::ClosePrinter(handle);
    return result;
}

// With a handle of 0 the printer is opened by name and closed again here. A handle passed in is
// used as it is and stays open for the caller, and the name is then not used.
bool SetPrinterPort(platform::PrinterHandle handle, const CStdStr& printerName,
                    const CStdStr& portName) {
    platform::PrinterHandle opened = 0;
    if (handle == 0) {
        platform::PrinterDefaults defaults;
        defaults.desiredAccess = platform::kPrinterAllAccess;
        if (!platform::OpenPrinter(printerName, &opened, &defaults)) {
            KeepLastError();
            GetDebugLog() << "PrinterOp::SetPrinterPort:Could not get handle to printer "
                          << printerName << std::endl;
            return false;
        }
        handle = opened;
    }
    // Clears an older error, so that a failure which sets no code of its own is not kept under an
    // unrelated one.
    platform::SetLastError(0);
    platform::PrinterInfo2 info;
    uint32_t size = 0;
    bool result = ReadPrinter(handle, info, size);
    if (result) {
        info.portName = portName;
        // Taking the printer out of offline mode goes with the new port in the same write.
        info.attributes &= ~platform::kPrinterAttributeWorkOffline;
        result = platform::SetPrinter(handle, 2, &info, 0);
    }
    // Comes before the close, which could overwrite the error.
    if (!result) {
        KeepLastError();
    }
    if (opened != 0) {
        platform::ClosePrinter(opened);
    }
    return result;
}

// Works on the user hives currently loaded under HKEY_USERS. In each, the printer's entry under
// Devices supplies the driver and port part, and the Device value becomes name plus that part:
// "Laser" with "winspool,Ne00:" gives "Laser,winspool,Ne00:". A hive that cannot be read is
// skipped and the others still get their turn.
void SetDefaultPrinterAllUsers(const CStdStr& printerName) {
    platform::RegKeyInfo users;
    if (platform::QueryRegKeyInfo(platform::kHKeyUsers, &users) != platform::kErrorSuccess ||
        users.subKeys == 0) {
        return;
    }
    // The longest subkey length does not count the terminator, hence the extra character.
    std::vector<char> name(users.maxSubKeyLength + 1);
    for (uint32_t index = 0; index < users.subKeys; ++index) {
        // Set afresh for each key, because the call replaces it with the length of the name it
        // returned.
        uint32_t nameSize = static_cast<uint32_t>(name.size());
        const uint32_t enumerated =
            platform::EnumRegKey(platform::kHKeyUsers, index, name.data(), &nameSize);
        if (enumerated != platform::kErrorSuccess && enumerated != platform::kErrorMoreData) {
            continue;
        }
        platform::RegKey hive = platform::kNullRegKey;
        if (platform::OpenRegKey(platform::kHKeyUsers, std::string(name.data(), nameSize),
                                 platform::kKeyRead, &hive) != platform::kErrorSuccess) {
            continue;
        }
        CStdStr device;
        platform::RegKey devices = platform::kNullRegKey;
        if (platform::OpenRegKey(hive, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Devices",
                                 platform::kKeyRead, &devices) == platform::kErrorSuccess) {
            uint32_t type = 0;
            uint32_t size = 0;
            if (platform::QueryRegValue(devices, printerName, &type, nullptr, &size) ==
                    platform::kErrorSuccess &&
                type == platform::kRegSz && size > 0) {
                // Only a string value with content gets this far; another type leaves device empty
                // and the hive unchanged.
                std::vector<uint8_t> data(size);
                if (platform::QueryRegValue(devices, printerName, &type, data.data(), &size) ==
                    platform::kErrorSuccess) {
                    // A registry string need not end in a zero, so the length is bounded by the
                    // size that was read.
                    device = CStdStr(reinterpret_cast<const char*>(data.data()),
                                     strnlen(reinterpret_cast<const char*>(data.data()), size));
                }
            }
            platform::CloseRegKey(devices);
        }
        platform::RegKey windows = platform::kNullRegKey;
        // A user without this printer keeps the present default; write access is asked for only
        // when there is something to write.
        if (!device.empty() &&
            platform::OpenRegKey(hive, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows",
                                 platform::kKeyAllAccess, &windows) == platform::kErrorSuccess) {
            CStdStr text;
            text.Format("%s,%s", printerName.c_str(), device.c_str());
            // The stored size includes the terminator, as the registry expects for strings.
            platform::SetRegValue(windows, "Device", platform::kRegSz,
                                  reinterpret_cast<const uint8_t*>(text.c_str()),
                                  static_cast<uint32_t>(text.size() + 1));
            platform::CloseRegKey(windows);
        }
        platform::CloseRegKey(hive);
    }
    // Tells running programs to read the setting again. The 500 millisecond timeout keeps a window
    // that does not answer from holding up the install.
    platform::SendMessageTimeout(platform::kHwndBroadcast, platform::kWmWinIniChange, 0, 0,
                                 platform::kSmtoNormal, 500, nullptr);
}

// This function and the next three only pass the call on to DriverOwnership; nothing is stored
// here.
void SetNWLevelFilter(int level) {
    DriverOwnership::SetNWLevelFilter(level);
}

void ClearNWLevelFilter() {
    DriverOwnership::ClearNWLevelFilter();
}

bool IsProductDriver(const CStdStr& driverName) {
    return DriverOwnership::IsProductDriver(driverName);
}

bool IsOemInfDriver(const CStdStr& driverName) {
    return DriverOwnership::IsOemInfDriver(driverName);
}

bool PrintTestPage(const CStdStr& printerName) {
    // The name is placed between quotes on the command line below, so a quote inside it would end
    // the argument early.
    if (printerName.find('"') != CStdStr::npos) {
        GetDebugLog() << "PrinterOp::PrintTestPage: printer name refused: " << printerName
                      << std::endl;
        return false;
    }
    // Before Windows 2000 no page is printed, yet the result is true, so callers do not treat it
    // as an error.
    if (!OSInfo().Is2000OrLater()) {
        return true;
    }
    CStdStr parameters;
    parameters.Format("printui.dll,PrintUIEntry /k /n\"%s\"", printerName.c_str());
    // The outcome of the launch is not checked: true means the page was asked for, not that it was
    // printed.
    platform::ShellExecute(0, "open", "rundll32.exe", parameters, "", platform::kSwHide);
    return true;
}

}  // namespace PrinterOp
