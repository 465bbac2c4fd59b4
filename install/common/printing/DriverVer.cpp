/*
 * Splits a DriverVer text at the comma, turns the first field into a file time and packs the
 * second into one 64-bit number. Each result is written only when its field is usable, so callers
 * must initialise both beforehand.
 */
#include "printing/DriverVer.h"

#include <cstdlib>
#include <ostream>
#include <vector>

#include "core/DebugLog.h"
#include "core/Tokenizer.h"
#include "platform/FileIo.h"
#include "platform/LastError.h"

namespace DriverVer {

namespace {

// The numbers of the text split at the separator, as decimal numbers (0 for a non-numeric part),
// made exactly count long.
std::vector<uint32_t> Numbers(const CStdStr& text, char separator, size_t count) {
    std::vector<CStdStr> parts;
    Tokenizer(text.c_str(), separator, Tokenizer::kSkipLeadingSpace).GetAllTokens(parts);
    // Parts not given stay 0 and surplus ones are dropped: "5.2" with a count of 4 gives 5, 2, 0,
    // 0.
    std::vector<uint32_t> numbers(count, 0);
    for (size_t i = 0; i < count && i < parts.size(); ++i) {
        numbers[i] = static_cast<uint32_t>(std::strtoul(parts[i].c_str(), nullptr, 10));
    }
    return numbers;
}

}  // namespace

void Read(const CStdStr& driverVer, uint64_t& version, uint64_t& date) {
    std::vector<CStdStr> fields;
    Tokenizer(driverVer.c_str(), ',', Tokenizer::kQuotes | Tokenizer::kSkipLeadingSpace)
        .GetAllTokens(fields);
    if (!fields.empty()) {
        const std::vector<uint32_t> mdy = Numbers(fields[0], '/', 3);
        platform::SystemTime time;
        time.month = static_cast<uint16_t>(mdy[0]);
        time.day = static_cast<uint16_t>(mdy[1]);
        time.year = static_cast<uint16_t>(mdy[2]);
        uint64_t fileTime = 0;
        // Checks the full numbers because the 16-bit casts wrap: a month of 65537 would otherwise
        // pass as 1.
        if (mdy[0] > 0xFFFF || mdy[1] > 0xFFFF || mdy[2] > 0xFFFF ||
            !platform::SystemTimeToFileTime(time, &fileTime)) {
            GetDebugLog() << "DriverFactory::getVersionAndDate: SystemTimeToFileTime returned "
                          << platform::GetLastError() << std::endl;
            GetDebugLog() << "\tDriver Date: " << fields[0] << std::endl;
        } else {
            date = fileTime;
        }
    }
    if (fields.size() > 1) {
        const std::vector<uint32_t> parts = Numbers(fields[1], '.', 4);
        // The masks keep an oversized part out of its neighbour. "6.1.7600.16385" gives high
        // 0x00060001 and low 0x1DB04001, so versions compare correctly as plain integers.
        const uint64_t high = static_cast<uint64_t>(parts[0] & 0xFFFF) << 16 | (parts[1] & 0xFFFF);
        const uint64_t low = static_cast<uint64_t>(parts[2] & 0xFFFF) << 16 | (parts[3] & 0xFFFF);
        version = high << 32 | low;
    }
}

}  // namespace DriverVer
