// Fuzz target of the reader of scrambled user names and passwords: any bytes as the hexadecimal
// text of an "E" key in an install script, decoded and unscrambled with each key's alphabets.
// The decoded bytes must be one per pair of characters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzMachine.h"
#include "core/CStdStr.h"
#include "remote/CredentialScrambler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CStdStr text(std::string(reinterpret_cast<const char*>(data), size));
    const std::string bytes = CredentialScrambler::FromHex(text);
    fuzz::Require(bytes.size() == (size + 1) / 2, "CredentialScrambler::FromHex size", text);
    for (int position = 0; position < 3; ++position) {
        (void)CredentialScrambler::Unscramble(bytes, position);
    }
    return 0;
}
