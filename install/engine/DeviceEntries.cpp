/*
 * Walks the script's device section with the section's own cursor, works out a name for each entry
 * it takes and passes that name on through a callback, so no component is built here.
 */
#include "engine/DeviceEntries.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/DebugLog.h"
#include "core/IniSection.h"
#include "core/Tokenizer.h"
#include "script/ProductIni.h"

void ReadUninstallDevices(const IniFile& script,
                          const std::function<void(const CStdStr&, const CStdStr&)>& take) {
    IniSection* devices = script.GetSection("Devices");
    if (devices == nullptr || !devices->First()) {
        return;
    }
    CStdStr defaultName = "Device0";
    int taken = 0;
    CStdStr entry;
    CStdStr value;
    for (; devices->GetCurrentValue(entry, value); devices->Next()) {
        if (std::atoi(value.c_str()) != 2) {
            GetDebugLog() << "Value != 2, skip" << std::endl;
            continue;
        }
        CStdStr name = script.GetValue(entry, "Model");
        if (name.empty()) {
            name = defaultName;
        }
        CStdStr line;
        if (ProductIni::GetDevicesValue(entry, line)) {
            std::vector<CStdStr> fields;
            Tokenizer(line.c_str(), ',', Tokenizer::kQuotes | Tokenizer::kSkipLeadingSpace)
                .GetAllTokens(fields);
            take(name, fields.size() > 1 ? fields[1] : CStdStr());
        }
        // Counted even when product.ini lacks the entry, so that later default names keep their
        // numbers: if the second of three taken entries is not listed, an unnamed third one is
        // still Device2.
        ++taken;
        defaultName = "Device" + std::to_string(taken);
    }
}
