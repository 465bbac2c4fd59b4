// Fuzz target of the registry's text files: any bytes as the key file of a root (a registry
// export, which a package or a user may have written) and as its access-list file. Whatever part
// of the text was read must be written back in a form that reads again to the same text: a
// registry that saves what it cannot load again loses it at the next start.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzMachine.h"
#include "platform/RegistryFile.h"
#include "platform/RegistryTree.h"
#include "platform/Security.h"

namespace {

constexpr char kRootName[] = "HKEY_LOCAL_MACHINE";

platform::Acl RootAcl() {
    platform::Acl acl;
    platform::SddlToAcl("D:(A;CI;0xf003f;;;S-1-5-32-544)", &acl);
    return acl;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput()) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::RegistryTree tree(RootAcl());
    std::string error;
    platform::RegistryFile::ReadKeys(text, kRootName, &tree, &error);
    platform::RegistryFile::ReadAccessLists(text, kRootName, &tree, &error);

    const std::string keys = platform::RegistryFile::WriteKeys(tree, kRootName);
    const std::string lists = platform::RegistryFile::WriteAccessLists(tree, kRootName);
    platform::RegistryTree again(RootAcl());
    fuzz::Require(platform::RegistryFile::ReadKeys(keys, kRootName, &again, &error),
                  "the written key file does not read again", error + "\n" + keys);
    fuzz::Require(platform::RegistryFile::ReadAccessLists(lists, kRootName, &again, &error),
                  "the written access-list file does not read again", error + "\n" + lists);
    fuzz::Require(platform::RegistryFile::WriteKeys(again, kRootName) == keys,
                  "the key file read again writes differently", keys);
    fuzz::Require(platform::RegistryFile::WriteAccessLists(again, kRootName) == lists,
                  "the access lists read again write differently", lists);
    return 0;
}
