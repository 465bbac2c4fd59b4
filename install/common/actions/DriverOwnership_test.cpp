/*
 * Checks that the OEM driver list, scanned once and then kept, is filtered anew for each question.
 * The fixture puts one INF with three models into the INF folder, and the test walks through
 * filter settings while asking for all three.
 */
#include "actions/DriverOwnership.h"

#include <gtest/gtest.h>

#include "actions/testsupport/PrintActionTestSupport.h"

namespace {

// One of the maker's OEM INF files: models of levels 1 and 0 and one without its install section.
constexpr char kOemInf[] = R"([Version]
Provider=%Mfr%     ; the maker
[QK_DRV_DEFAULT]
QK_DRV_TYPE=PCL
[Manufacturer]
%Mfr%=Models,NTx86,NTamd64
[Models.NTamd64]
"Oem Level 1"=Install1,HWID1   ; level 1
"Oem Level 0"=Install0,HWID0
Oem No Section=Missing,HWID2
[Install1]
QK_DRV_NETSUPPORT=1
[Install0]
CopyFiles=x
[Strings]
Mfr="Big VENDOR ; Inc."
)";

class DriverOwnershipTest : public printactiontest::PrintActionTest {
  protected:
    void SetUp() override {
        PrintActionTest::SetUp();
        // The INF's provider is "Big VENDOR ; Inc.", so recognising it needs a comparison that
        // ignores case, accepts a part of the name and keeps the semicolon inside the quotes.
        UseMessages("[Global]\nOEM=Vendor ; Inc\n");
        ASSERT_TRUE(WriteFile("C:\\Windows\\Inf\\oem4.inf", kOemInf));
    }
};

TEST_F(DriverOwnershipTest, TheOemDriverListFollowsTheFilterOfEachQuestion) {
    // The last row repeats the first, to show that models hidden by earlier filters were not
    // dropped from the list. In the row with -1, the level 0 model passes through the exception in
    // the filter.
    const struct {
        bool set;
        int level;
        bool level1;
        bool level0;
        bool noSection;
    } cases[] = {
        {false, 0, true, true, true},   {true, 1, true, false, false},
        {true, 0, false, true, false},  {true, -1, false, true, false},
        {true, 2, false, false, false}, {false, 0, true, true, true},
    };
    // The list is scanned by the first question and kept; each later filter still applies.
    for (const auto& c : cases) {
        if (c.set) {
            DriverOwnership::SetNWLevelFilter(c.level);
        } else {
            DriverOwnership::ClearNWLevelFilter();
        }
        EXPECT_EQ(DriverOwnership::IsOemInfDriver("Oem Level 1"), c.level1) << c.set << c.level;
        EXPECT_EQ(DriverOwnership::IsOemInfDriver("Oem Level 0"), c.level0) << c.set << c.level;
        EXPECT_EQ(DriverOwnership::IsOemInfDriver("Oem No Section"), c.noSection)
            << c.set << c.level;
    }
    DriverOwnership::ClearNWLevelFilter();
    // No filter is set here, so only the letter case can make the answer false.
    EXPECT_FALSE(DriverOwnership::IsOemInfDriver("oem level 1"));
}

}  // namespace
