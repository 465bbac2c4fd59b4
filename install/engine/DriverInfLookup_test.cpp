/*
 * Checks the INF lookup against a one-model driver list and files in the test machine's folders:
 * which candidate folder wins, and what is logged and returned when there is none.
 */
#include "engine/DriverInfLookup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/Registry.h"
#include "script/testsupport/ProductTestSupport.h"

namespace {

using producttest::kConfigDir;
using ::testing::Contains;

constexpr char kDrivers[] =
    "[Manufacturer]\nM1=Vantrel\n[Vantrel]\nP1=Model A\n"
    "[Model A]\nStreams=PCL\nPCLName=Vantrel A PCL\nPCL.INF=a_pcl.inf\n";

// Loads the driver list for each test after the base setup; product.ini is left to the tests,
// which need different driver folders.
class DriverInfLookupTest : public producttest::ProductTest {
  protected:
    void SetUp() override {
        ProductTest::SetUp();
        ASSERT_TRUE(WriteFile(std::string(kConfigDir) + "\\Drivers.ini", kDrivers));
        ASSERT_TRUE(InitDriversIni(true));
    }
};

TEST_F(DriverInfLookupTest, ThePreinstalledFolderComesFirstUnlessSkipped) {
    // Only the X64 folder gets the file, so the second lookup also proves that the 64-bit key was
    // chosen for a default OSInfo.
    UseProductIni(
        "[GENERAL]\nDriverDirXP=Drivers\\XP\nDriverDirX64=Drivers\\X64\n"
        "DriverDir2K=Drivers\\XP\nDriverDirNT=Drivers\\XP\nDriverDir9X=Drivers\\XP\n");
    ASSERT_TRUE(WriteFile("C:\\Pre\\a_pcl.inf", "x"));
    SetText("SOFTWARE\\Vantrel\\Install", "DriverPreInstallDir", "C:\\Pre");
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Drivers\\X64\\a_pcl.inf", "x"));
    const OSInfo os;
    CStdStr path;
    EXPECT_TRUE(lookupDriverInf("Model A", "PCL", path, os, false));
    EXPECT_EQ(path, "C:\\Pre\\a_pcl.inf");
    // The path still holds the C:\Pre result here, so the next check also shows that a hit
    // overwrites it.
    EXPECT_TRUE(lookupDriverInf("Model A", "PCL", path, os, true));
    EXPECT_EQ(path, "C:\\Pkg\\Drivers\\X64\\a_pcl.inf");
}

TEST_F(DriverInfLookupTest, MissingFoldersAreLoggedAndMissingFilesFail) {
    UseProductIni("[GENERAL]\nProductKey=P\n");
    ClearLog();
    CStdStr path = "kept";
    // The first call has no folder to probe; the second also asks for a model the list lacks.
    EXPECT_FALSE(lookupDriverInf("Model A", "PCL", path, OSInfo(), false));
    EXPECT_FALSE(lookupDriverInf("Unknown", "PCL", path, OSInfo(), true));
    EXPECT_EQ(path, "kept");
    EXPECT_THAT(LogLines(),
                Contains("lookupDriverInf: Warning - no pre-installed driver dir found!"));
    EXPECT_THAT(LogLines(), Contains("lookupDriverInf: No driver directory exists!"));
}

}  // namespace
