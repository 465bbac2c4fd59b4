// A host-name library for the tests of the define function VerifyHostName: the export
// "ResolveHostName" with the call contract of the real libraries, answering from a fixed table.
//
//   10.0.0.7   resolves to "printsrv"
//   10.0.0.8   resolves to a name longer than 32 bytes (the caller must ask again)
//   10.0.0.10  reports a buffer too small without saying how much is needed
//   any other  fails with 11001 (host not found)
#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t kInsufficientBuffer = 122;
constexpr uint32_t kHostNotFound = 11001;

uint32_t Answer(const char* name, char* buffer, uint32_t size, uint32_t* needed) {
    const uint32_t length = static_cast<uint32_t>(std::strlen(name)) + 1;
    *needed = length;
    if (size < length) {
        return kInsufficientBuffer;
    }
    std::memcpy(buffer, name, length);
    return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) uint32_t ResolveHostName(char* host, char* buffer,
                                                                           uint32_t size,
                                                                           uint32_t* needed) {
    if (std::strcmp(host, "10.0.0.7") == 0) {
        return Answer("printsrv", buffer, size, needed);
    }
    if (std::strcmp(host, "10.0.0.8") == 0) {
        return Answer("print-server-with-a-long-name.office.example", buffer, size, needed);
    }
    if (std::strcmp(host, "10.0.0.10") == 0) {
        *needed = 0;
        return kInsufficientBuffer;
    }
    *needed = 0;
    return kHostNotFound;
}
