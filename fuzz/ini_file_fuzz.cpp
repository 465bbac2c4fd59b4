// Fuzz target of the INI reader: any bytes as an INI-syntax file (ANSI in the machine's code
// page, or UTF-16 with its byte-order mark), read into the model with and without value-only
// lines, walked with the lookups a reader of the model makes, written back and read again; and
// the quick single-value reader on the same file. Each is done on a machine whose ANSI code page
// is UTF-8 (the default) and on one with code page 1252, whose conversions go through iconv.
#include <cstddef>
#include <cstdint>

#include "FuzzMachine.h"
#include "core/CStdStr.h"
#include "core/IniFile.h"
#include "core/IniSection.h"
#include "core/TextFile.h"
#include "platform/CodePage.h"
#include "platform/Machine.h"

namespace {

constexpr char kInputPath[] = "C:\\Fuzz\\input.ini";
constexpr char kCopyPath[] = "C:\\Fuzz\\copy.ini";

// Every section's names and values through both cursors and the file's lookup; the first
// section and name seen are kept for the quick reader.
void Walk(const IniFile& ini, CStdStr& firstSection, CStdStr& firstName) {
    CStdStr name;
    CStdStr value;
    for (const auto& section : ini.GetSections()) {
        for (bool more = section->First(); more && section->GetCurrentValue(name, value);
             section->Next()) {
            (void)ini.GetValue(section->GetName(), name);
            if (firstName.empty()) {
                firstSection = section->GetName();
                firstName = name;
            }
        }
        for (bool more = section->First(); more && section->GetCurrentValueWithDups(name, value);
             section->Next()) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput() ||
        !fuzz::FuzzMachine::WriteInput(kInputPath, data, size)) {
        return 0;
    }
    platform::Machine& machine = platform::Machine::Local();
    for (uint32_t machineCodePage : {platform::kCodePageUtf8, 1252u}) {
        machine.ChangeProfile(
            [&](platform::MachineProfile& profile) { profile.codePage = machineCodePage; });
        CStdStr firstSection;
        CStdStr firstName;
        for (bool valueOnly : {false, true}) {
            IniFile ini(CStdStr(kInputPath), valueOnly);
            Walk(ini, firstSection, firstName);
            if (ini.Write(kCopyPath)) {
                IniFile copy(CStdStr(kCopyPath), valueOnly);
                CStdStr section;
                CStdStr name;
                Walk(copy, section, name);
            }
        }
        CStdStr value;
        QuickReadIniString(kInputPath, firstSection.empty() ? CStdStr("Section") : firstSection,
                           firstName.empty() ? CStdStr("Key") : firstName, value);
    }
    machine.ChangeProfile(
        [](platform::MachineProfile& profile) { profile.codePage = platform::kCodePageUtf8; });
    return 0;
}
