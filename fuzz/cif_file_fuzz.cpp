// Fuzz target of the component-file reader: any bytes as a CIF file of a package, read as the
// component factory reads it (value-only lines, then the define set of its "Defines" section),
// then, for every section taken as a component, its resolved values, install folder, external
// requirements and action lists with their condition lists.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzMachine.h"
#include "core/CStdStr.h"
#include "script/CifExtReq.h"
#include "script/CifFile.h"
#include "script/CifSection.h"

namespace {

constexpr char kInputPath[] = "C:\\Pkg\\Install\\Config\\Fuzz.cif";
// Bounds the work of one input: every component resolves every section again.
constexpr size_t kMaxComponents = 8;
const char* const kActionSuffixes[] = {"_Actions",     "_Cleanup",       "_PreInstall",
                                       "_PostInstall", "_FinishInstall", "_Uninstall"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput() ||
        !fuzz::FuzzMachine::WriteInput(kInputPath, data, size)) {
        return 0;
    }
    CifFile cif(true);
    cif.SetFileName(kInputPath);
    if (!cif.Read(kInputPath)) {
        return 0;
    }
    cif.Initialize(nullptr);

    std::vector<CStdStr> components;
    for (const auto& section : cif.GetSections()) {
        const CStdStr name = section->GetName();
        if (components.size() < kMaxComponents && name.Find('_') < 0) {
            components.push_back(name);
        }
    }
    CStdStr name;
    CStdStr value;
    std::vector<CStdStr> actions;
    for (const CStdStr& component : components) {
        cif.SetComponent(component);
        for (const auto& section : cif.GetSections()) {
            for (bool more = section->First(); more && section->GetCurrentValue(name, value);
                 section->Next()) {
            }
        }
        if (CifSection* main = cif.GetCifSection(component)) {
            main->GetPlatformValue("SourceLocation", value);
        }
        CStdStr installDir;
        cif.GetInstallDir(installDir, component);
        if (CifExtReq* requirements = cif.GetExtReq(component, "_ExtReq")) {
            requirements->IsExtReqSatisfied();
        }
        for (const char* suffix : kActionSuffixes) {
            actions.clear();
            cif.GetActions(component, suffix, actions, true);
        }
    }
    for (const auto& section : cif.GetSections()) {
        actions.clear();
        cif.GetActions("", section->GetName(), actions, false);
    }
    return 0;
}
