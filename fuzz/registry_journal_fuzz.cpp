// Fuzz target of the registry journal's replay: any bytes as the journal of a root (the file
// that every process of the machine appends its registry changes to), replayed by a store over
// an empty snapshot, then changed and compacted; the compacted files must read again.
//
// Records carry a checksum, so mutated records would mostly end the replay at once. Inputs whose
// first byte is odd are therefore taken as framed records after the journal's header: each
// record's checksum is set to that of its payload before the journal is written, so that the
// replay reaches the decoding and application of any payload.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "FuzzMachine.h"
#include "platform/RegistryStore.h"
#include "platform/RegistryTree.h"
#include "platform/Security.h"

namespace {

constexpr char kRootName[] = "HKEY_LOCAL_MACHINE";
constexpr char kJournalMagic[] = "VRJNL001";
constexpr size_t kJournalHeaderSize = sizeof kJournalMagic - 1;

platform::Acl RootAcl() {
    platform::Acl acl;
    platform::SddlToAcl("D:(A;CI;0xf003f;;;S-1-5-32-544)", &acl);
    return acl;
}

// The journal's checksum of a record payload (32-bit FNV-1a).
uint32_t Checksum(std::string_view bytes) {
    uint32_t hash = 2166136261u;
    for (char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

uint32_t GetU32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    }
    return value;
}

void PutU32(std::string& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// The header, then the records (payload length, checksum, payload) with their checksums set.
std::string FramedJournal(std::string_view records) {
    std::string journal = std::string(kJournalMagic, kJournalHeaderSize) + std::string(records);
    size_t at = kJournalHeaderSize;
    while (journal.size() - at >= 8) {
        const uint32_t length = GetU32(journal, at);
        if (journal.size() - at - 8 < length) {
            break;
        }
        PutU32(journal, at + 4, Checksum(std::string_view(journal).substr(at + 8, length)));
        at += 8 + length;
    }
    return journal;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput()) {
        return 0;
    }
    const std::filesystem::path folder = fuzz::FuzzMachine::Root() / "registry-fuzz";
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string journal =
        !input.empty() && (data[0] & 1) != 0 ? FramedJournal(input.substr(1)) : std::string(input);
    {
        std::ofstream stream(folder / "HKLM.journal", std::ios::binary | std::ios::trunc);
        stream.write(journal.data(), static_cast<std::streamsize>(journal.size()));
        if (!stream) {
            return 0;
        }
    }

    platform::RegistryStore store(folder, "HKLM", kRootName, RootAcl());
    if (store.Refresh() != 0) {
        return 0;
    }
    const uint32_t changed = store.Change([](platform::RegistryStore::Writer& writer) {
        writer.Record(platform::RegistryRecord{platform::RegistryRecord::kSetValue, "", "Fuzz", 4,
                                               std::string(4, '\1')});
        return 0u;
    });
    fuzz::Require(changed == 0, "a change after the replay failed");
    fuzz::Require(store.Compact() == 0, "the replayed tree could not be compacted");

    platform::RegistryStore reopened(folder, "HKLM", kRootName, RootAcl());
    fuzz::Require(reopened.Refresh() == 0, "the compacted files do not read again");
    return 0;
}
