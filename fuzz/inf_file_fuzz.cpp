// Fuzz target of the driver INF reader: any bytes as a printer maker's INF file, read with its
// string table, every value resolved through the INF's %key% resolver, the class and the install
// section of a model (the decoration rules) looked up, the latter for the models the file names.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzMachine.h"
#include "core/CStdStr.h"
#include "core/InfFile.h"
#include "core/IniSection.h"

namespace {

constexpr char kInputPath[] = "C:\\Fuzz\\driver.inf";
// Bounds the work of one input: the decoration search scans every models section per model.
constexpr size_t kMaxModels = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput() ||
        !fuzz::FuzzMachine::WriteInput(kInputPath, data, size)) {
        return 0;
    }
    InfFile inf{CStdStr(kInputPath)};
    (void)inf.GetClass();
    std::vector<CStdStr> models = {"Vantrel Laser 5000"};
    CStdStr name;
    CStdStr value;
    for (const auto& section : inf.GetSections()) {
        (void)inf.GetResolvedString(section->GetName());
        for (bool more = section->First(); more && section->GetCurrentValue(name, value);
             section->Next()) {
            (void)inf.GetResolvedString(name);
            (void)inf.GetResolvedString(value);
            if (models.size() < kMaxModels && !value.empty()) {
                models.push_back(inf.GetResolvedString(name));
            }
        }
    }
    for (const CStdStr& model : models) {
        (void)inf.GetDecoratedSection(model);
    }
    return 0;
}
