// Fuzz target of the CGF script reader: any bytes as the lines of a section of a package's GUI
// script, parsed by a driver that knows one template element and a start-up variable; the first
// half of the lines as one section, then all of them as a second section of the same driver.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "FuzzMachine.h"
#include "cgf/CGFControl.h"
#include "core/CStdStr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput()) {
        return 0;
    }
    std::vector<CStdStr> lines;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        CStdStr line(text.substr(0, end));
        line.TrimLeft();
        line.TrimRight();
        lines.push_back(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    CGFControl driver;
    driver.SetControlNames({"OkButton"});
    driver.Initialize({{"ProductName", "Vantrel"}});
    driver.Parse(std::vector<CStdStr>(lines.begin(), lines.begin() + lines.size() / 2), false);
    driver.Parse(lines, true);
    return 0;
}
