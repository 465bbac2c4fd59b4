// Fuzz target of the language files and the message resolver: any bytes as a package's message
// file ("<code>.nls"), loaded as the current language, then every message fetched by its key and
// resolved, so that its "\n" pairs, %references% to other messages (nested, self-referring,
// unpaired) and $variables$ are expanded.
#include <cstddef>
#include <cstdint>

#include "FuzzMachine.h"
#include "core/CStdStr.h"
#include "core/IniFile.h"
#include "core/IniSection.h"
#include "core/NlsFile.h"

namespace {

constexpr char kInputPath[] = "C:\\Pkg\\Install\\Config\\nls\\en.nls";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput() ||
        !fuzz::FuzzMachine::WriteInput(kInputPath, data, size)) {
        return 0;
    }
    NlsFile::LoadFile(kInputPath, "en");
    // The keys, from the same file read as plain INI.
    const IniFile keys(CStdStr(kInputPath), false);
    CStdStr name;
    CStdStr value;
    for (const auto& section : keys.GetSections()) {
        for (bool more = section->First(); more && section->GetCurrentValue(name, value);
             section->Next()) {
            (void)NlsFile::GetString(section->GetName() + "." + name);
            (void)NlsFile::Resolve(value);
        }
    }
    (void)NlsFile::GetString("Global");
    return 0;
}
