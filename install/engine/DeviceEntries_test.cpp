/*
 * Runs the device reader on one script whose five entries cover a wrong count, both sources of a
 * name, a quoted comma and missing product.ini data, and compares the callback's pairs and the log
 * in order.
 */
#include "engine/DeviceEntries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "script/testsupport/ProductTestSupport.h"

namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

class DeviceEntriesTest : public producttest::ProductTest {};

TEST_F(DeviceEntriesTest, OnlyCountsOfTwoAreTakenWithDefaultNamesInOrder) {
    UseProductIni(
        "[Devices]\nScan=scan.inf, USB\\VID_1\nFax=fax.inf,\"USB\\VID,2\"\nCam=cam.inf\n"
        "One=one.inf,x\n");
    ASSERT_TRUE(WriteFile("C:\\Pkg\\remove.isf",
                          "[Devices]\nOne=1\nScan=2\nFax=2\nCam=2\nNamed=2\n"
                          "[Fax]\nModel=Vantrel Fax\n"));
    IniFile script(false);
    ASSERT_TRUE(script.Read("C:\\Pkg\\remove.isf"));
    // Drops what the setup and the reading of the script may have logged, so that the exact match
    // at the end sees the reader's lines alone.
    ClearLog();
    std::vector<std::pair<std::string, std::string>> taken;
    ReadUninstallDevices(script, [&](const CStdStr& name, const CStdStr& second) {
        taken.emplace_back(name, second);
    });
    // Named has no product.ini line: counted, not handed on.
    EXPECT_THAT(taken, ElementsAre(Pair("Device0", "USB\\VID_1"), Pair("Vantrel Fax", "USB\\VID,2"),
                                   Pair("Device2", "")));
    EXPECT_THAT(LogLines(), ElementsAre("Value != 2, skip"));
}

}  // namespace
