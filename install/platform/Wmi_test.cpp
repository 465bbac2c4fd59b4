/*
 * Checks the WMI query against the fixture's machine profile, which a test changes where it needs
 * to. One test covers the accepted spellings of the path, one the failure codes, and one a service
 * that is switched off. The output starts at kSentinel, so a failing call that wrote to it would
 * be noticed.
 */
#include "platform/Wmi.h"

#include <gtest/gtest.h>

#include "platform/Machine.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

using machinetest::kSentinel;

class WmiTest : public MachineTest {};

TEST_F(WmiTest, MaxClockSpeedOfTheFirstProcessor) {
    ChangeProfile([&](auto& profile) { profile.cpuMhz = 3066; });
    // The unnamed key, the named key and a different case all have to reach the same object.
    for (const char* path : {"Win32_Processor=\"cpu0\"", "Win32_Processor.DeviceID=\"CPU0\"",
                             "win32_processor.deviceid=\"Cpu0\""}) {
        // Set anew for each path, so a value left by the previous one cannot satisfy the check.
        uint32_t mhz = kSentinel;
        EXPECT_EQ(WmiGetUint32("root\\cimv2", path, "MaxClockSpeed", &mhz), kWbemOk) << path;
        EXPECT_EQ(mhz, 3066u) << path;
    }
}

TEST_F(WmiTest, FailuresLeaveTheValueUntouched) {
    // Each row spoils one part of a query that would otherwise succeed, so the result can be put
    // down to that part. The last three fail in parsing: no equals sign, no quotes, and a dot
    // without a key name.
    const struct {
        const char* nameSpace;
        const char* path;
        const char* property;
        uint32_t result;
    } cases[] = {
        {"root\\default", "Win32_Processor=\"cpu0\"", "MaxClockSpeed", kWbemInvalidNamespace},
        {"root\\cimv2", "Win32_Processor=\"cpu1\"", "MaxClockSpeed", kWbemNotFound},
        {"root\\cimv2", "Win32_Processor.Name=\"cpu0\"", "MaxClockSpeed", kWbemNotFound},
        {"root\\cimv2", "Win32_BIOS=\"cpu0\"", "MaxClockSpeed", kWbemNotFound},
        {"root\\cimv2", "Win32_Processor=\"cpu0\"", "L2CacheSize", kWbemNotFound},
        {"root\\cimv2", "Win32_Processor", "MaxClockSpeed", kWbemInvalidObjectPath},
        {"root\\cimv2", "Win32_Processor=cpu0", "MaxClockSpeed", kWbemInvalidObjectPath},
        {"root\\cimv2", "Win32_Processor.=\"cpu0\"", "MaxClockSpeed", kWbemInvalidObjectPath},
    };
    for (const auto& c : cases) {
        uint32_t mhz = kSentinel;
        EXPECT_EQ(WmiGetUint32(c.nameSpace, c.path, c.property, &mhz), c.result) << c.path;
        EXPECT_EQ(mhz, kSentinel) << c.path;
    }
    // The rest of this query is valid, so only the null pointer can cause the failure.
    EXPECT_EQ(WmiGetUint32("root\\cimv2", "Win32_Processor=\"cpu0\"", "MaxClockSpeed", nullptr),
              kWbemInvalidParameter);
}

TEST_F(WmiTest, AServiceThatDoesNotAnswerFailsEveryQuery) {
    ChangeProfile([&](auto& profile) { profile.wmiAvailable = 0; });
    uint32_t mhz = kSentinel;
    // A connection to a stopped WMI service: RPC_S_SERVER_UNAVAILABLE as an HRESULT.
    EXPECT_EQ(WmiGetUint32("root\\cimv2", "Win32_Processor=\"cpu0\"", "MaxClockSpeed", &mhz),
              kRpcServerUnavailable);
    EXPECT_EQ(mhz, kSentinel);
}

}  // namespace
}  // namespace platform
