// Helpers of the port, monitor and service action tests: the action test machine with the default
// services and port monitors, a package below C:\Pkg (working folder C:\Pkg\Install\Win, so the
// CD root is C:\Pkg); the process-wide state of the product, the driver list, the language, the
// spooler and the monitor action is reset around each test with every other (MachineTest).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "actions/DriverOwnership.h"
#include "actions/MonitorAction.h"
#include "actions/testsupport/ActionTestSupport.h"
#include "core/NlsFile.h"
#include "core/RebootFlag.h"
#include "core/SpoolerControl.h"
#include "core/SystemPath.h"
#include "platform/Machine.h"
#include "platform/ServiceManager.h"
#include "platform/Spooler.h"
#include "script/DriversIni.h"
#include "script/ProductIni.h"

namespace printactiontest {

constexpr char kConfigDir[] = "C:\\Pkg\\Install\\Config";

class PrintActionTest : public actiontest::ActionTest {
  protected:
    void SetUp() override {
        ActionTest::SetUp();
        SystemPath::SetWorkingDir("C:\\Pkg\\Install\\Win");
    }

    // Within a test: the state of the classes above the machine as at the test's start.
    static void ResetState() {
        SpoolerControl::ResetForTests();
        MonitorAction::ResetForTests();
        DriverOwnership::ResetForTests();
        ProductIni::ResetForTests();
        DriversIni::ResetForTests();
        NlsFile::ResetForTests();
        RebootFlag::Lower();
    }

    static void UseProductIni(std::string_view text) {
        const std::string path = std::string(kConfigDir) + "\\product.ini";
        ASSERT_TRUE(WriteFile(path, text));
        ASSERT_TRUE(ProductIni::Read(path));
    }

    static void UseMessages(std::string_view messages) {
        const std::string path = std::string(kConfigDir) + "\\nls\\en.nls";
        ASSERT_TRUE(WriteFile(path, messages));
        NlsFile::LoadFile(path, "en");
    }

    static void AddPrinter(const std::string& name, const std::string& port,
                           const std::string& driver = "Generic Driver") {
        platform::PrinterInfo2 info;
        info.printerName = name;
        info.portName = port;
        info.driverName = driver;
        info.attributes = platform::kPrinterAttributeLocal;
        ASSERT_EQ(platform::SeedPrinter(info), 0u);
    }

    // The local printers in registry order.
    static std::vector<platform::PrinterInfo2> LocalPrinters() {
        uint32_t needed = 0;
        uint32_t returned = 0;
        std::vector<platform::PrinterInfo2> printers;
        platform::EnumPrinters(platform::kPrinterEnumLocal, "", 2, &printers, 1 << 20, &needed,
                               &returned);
        return printers;
    }

    // The local ports of the monitor (empty: every port), in enumeration order.
    static std::vector<std::string> PortsOf(const std::string& monitor) {
        std::vector<std::string> names;
        uint32_t needed = 0;
        uint32_t returned = 0;
        std::vector<platform::PortInfo2> ports;
        platform::EnumPorts("", 2, nullptr, 0, &needed, &returned);
        platform::EnumPorts("", 2, &ports, needed, &needed, &returned);
        for (const platform::PortInfo2& port : ports) {
            if (monitor.empty() || port.description == monitor) {
                names.push_back(port.portName);
            }
        }
        return names;
    }

    // The changing spooler calls of the test (platform::SpoolerCalls).
    static std::vector<std::string> Calls() { return platform::SpoolerCalls(); }

    // Lines of the debug log that contain the text.
    static std::vector<std::string> LogWith(std::string_view text) {
        std::vector<std::string> found;
        for (const std::string& line : LogLines()) {
            if (line.find(text) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }
};

}  // namespace printactiontest
