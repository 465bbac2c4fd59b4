// Fuzz target of the driver and device factories: any bytes as a printer maker's INF file, from
// which the driver factory makes the component of every quoted model name the file lists and the
// device factory stages the files of every hardware id. Whatever the file says, every staged file
// must land in the staging folder itself (driver) or below it (device).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzMachine.h"
#include "actions/ActionSet.h"
#include "actions/FileAction.h"
#include "core/CStdStr.h"
#include "core/InfFile.h"
#include "core/OSInfo.h"
#include "core/PathObject.h"
#include "printing/DeviceComponent.h"
#include "printing/DeviceFactory.h"
#include "printing/DriverComponent.h"
#include "printing/DriverFactory.h"

namespace {

constexpr char kInputPath[] = "C:\\Fuzz\\printer.inf";
// Models looked at per input, so that a large input stays quick.
constexpr size_t kMaxModels = 8;

bool StartsWithNoCase(const CStdStr& text, const CStdStr& prefix) {
    return text.size() >= prefix.size() &&
           CompareIgnoreCase(text.Left(static_cast<int>(prefix.size())).c_str(), prefix.c_str()) ==
               0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput() ||
        !fuzz::FuzzMachine::WriteInput(kInputPath, data, size)) {
        return 0;
    }
    InfFile inf(kInputPath);
    // Quoted model names and the hardware ids after their install sections.
    std::vector<CStdStr> models;
    std::vector<CStdStr> ids;
    for (const auto& section : inf.GetSections()) {
        CStdStr name;
        CStdStr value;
        for (bool more = section->First();
             more && section->GetCurrentValue(name, value) && models.size() < kMaxModels;
             section->Next()) {
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
                models.push_back(name.Mid(1, static_cast<int>(name.size()) - 2));
                const std::vector<CStdStr> fields = InfFile::SplitFields(value);
                if (fields.size() > 1) {
                    ids.push_back(fields[1]);
                }
            }
        }
    }

    DriverFactory drivers;
    PathObject destination;
    for (const CStdStr& model : models) {
        std::unique_ptr<DriverComponent> component = drivers.Make(model, &inf, OSInfo(), 0);
        drivers.getDestination(destination);
        for (const CStdStr& file : drivers.GetFileList()) {
            fuzz::Require(CompareIgnoreCase(PathObject(file).GetDir().c_str(),
                                            destination.GetDir().c_str()) == 0,
                          "DriverFactory staged a file outside the driver folder", file);
        }
    }

    DeviceFactory devices;
    const CStdStr folder = devices.GetDriverDir();
    for (const CStdStr& id : ids) {
        std::unique_ptr<DeviceComponent> component = devices.Make("Model", &inf, id, false);
        ActionSet set;
        devices.addCopyFiles(set, inf.GetDecoratedSection(id));
        for (int i = 0; i < set.GetCount(); ++i) {
            const auto* copy = dynamic_cast<const FileAction*>(set.GetAt(i));
            const CStdStr target = copy == nullptr ? CStdStr() : copy->GetFileName();
            fuzz::Require(StartsWithNoCase(target, folder) && target.Find("..") < 0,
                          "DeviceFactory staged a file outside the device driver folder", target);
        }
    }
    return 0;
}
