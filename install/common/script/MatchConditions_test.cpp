#include "script/MatchConditions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "core/testsupport/SystemTestSupport.h"

namespace {

using ::testing::ElementsAre;

// "TRUE" and the platform names of XP x64 SP2 and of Windows 2000 SP4, as the running system
// gives them.
const std::vector<CStdStr> kXP = {"TRUE",     "XP",  "NT_XP", "2K_XP", "NT_VISTA",
                                  "2K_VISTA", "X64", "XPX64", "XPSP2"};
const std::vector<CStdStr> k2000 = {"TRUE",     "2K",       "2K_ONLY", "NT_XP", "2K_XP",
                                    "NT_VISTA", "2K_VISTA", "X86",     "2KSP4"};

struct MatchCase {
    std::vector<CStdStr> conditions;
    bool onXP;
    bool on2000;
};

const MatchCase kMatchCases[] = {
    {{}, true, true},
    {{"XP", "VISTA"}, true, false},
    {{"2K"}, false, true},
    // OS names match whatever their case.
    {{"xp"}, true, false},
    {{"Vista", "Xp"}, true, false},
    // Names of the platform list that are not OS names are labels: exact matches only.
    {{"2K_XP"}, true, true},
    {{"2k_xp"}, false, false},
    {{"X86"}, false, true},
    {{"2K3"}, false, false},
    // Both groups must hold when both have members.
    {{"2K_XP", "VISTA"}, false, false},
    {{"2K_XP", "XP"}, true, false},
    {{"TRUE"}, true, true},
    {{"FALSE"}, false, false},
    {{"FALSE", "TRUE"}, true, true},
    {{"true"}, false, false},
    {{"XPSP2"}, true, false},
    {{"2K3SP1", "2K"}, false, true},
};

TEST(MatchConditions, OsNamesAndLabelsFormTwoGroupsOfAlternatives) {
    for (const MatchCase& c : kMatchCases) {
        EXPECT_EQ(MatchConditions(c.conditions, kXP), c.onXP)
            << "XP " << ::testing::PrintToString(c.conditions);
        EXPECT_EQ(MatchConditions(c.conditions, k2000), c.on2000)
            << "2000 " << ::testing::PrintToString(c.conditions);
    }
}

TEST(MatchConditions, RequirementLabelsAreAvailableNames) {
    std::vector<CStdStr> names = kXP;
    names.push_back("LEGACY_PORT");
    EXPECT_TRUE(MatchConditions({"LEGACY_PORT"}, names));
    EXPECT_FALSE(MatchConditions({"LEGACY_PORT"}, kXP));
    EXPECT_FALSE(MatchConditions({"LEGACY_PORT", "2K"}, names));
}

TEST(MatchConditions, SplitsAConditionListAtCommas) {
    EXPECT_THAT(SplitConditions(" XP , VISTA ,LABEL"), ElementsAre("XP", "VISTA", "LABEL"));
    EXPECT_THAT(SplitConditions(""), ElementsAre());
}

class ConditionNamesTest : public systemtest::SystemTest {};

TEST_F(ConditionNamesTest, AreTrueAndThePlatformNamesOfTheRunningSystem) {
    UseWindows(machinetest::kXPx64);
    EXPECT_EQ(GetConditionNames(), kXP);
}

}  // namespace
