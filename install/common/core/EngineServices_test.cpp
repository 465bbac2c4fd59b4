/*
 * Checks the version comparison against a table of pairs and the working-directory setters through
 * what SystemPath gives back afterwards.
 */
#include "core/EngineServices.h"

#include <gtest/gtest.h>

#include "core/SystemPath.h"
#include "platform/testsupport/MachineTest.h"

namespace {

struct VersionCase {
    const char* version;
    const char* reference;
    int expected;
};

const VersionCase kVersionCases[] = {
    // The engine upgrades a script whose version is empty or compares -1 with "10.6.0".
    {"10.6", "10.6.0", -1},
    {"10.6.0.1", "10.6.0", 1},
    {"", "10.6.0", -1},
    {"10.5.9", "10.6.0", -1},
    {"10.6.0", "10.6.0", 0},
    {"10.6.0", "10.6", 1},
    {"11", "10.6.0", 1},
    // Fields are numbers, not texts.
    {"10.10", "10.9", 1},
    {"10.06.0", "10.6.0", 0},
    {"9.99.99", "10.6.0", -1},
    {"", "", 0},
    {"1", "", 1},
};

TEST(CompareScriptVersionTest, ComparesFieldByFieldAsNumbers) {
    for (const VersionCase& c : kVersionCases) {
        EXPECT_EQ(CompareScriptVersion(c.version, c.reference), c.expected)
            << '"' << c.version << "\" against \"" << c.reference << '"';
    }
}

using SetWorkingDirTest = MachineTest;

TEST_F(SetWorkingDirTest, StoresTheTextUnchanged) {
    SetWorkingDirA("d:/Pkg/Install/ ");
    EXPECT_EQ(SystemPath::GetWorkingDir(), "d:/Pkg/Install/ ");
    // A text is stored beforehand, so the empty result shows that null replaces the old value and
    // does not leave it standing.
    SetWorkingDirA(nullptr);
    EXPECT_EQ(SystemPath::GetWorkingDir(), "");
}

TEST_F(SetWorkingDirTest, TheWideFormConvertsToTheAnsiCodePage) {
    SetWorkingDirW(L"D:\\Pakete\\\u00dcbersicht");
    // The expected bytes are the UTF-8 form of the letter U+00DC. The literal is split because a
    // hex escape takes in all hex digits that follow, and "be" would be read as part of it.
    EXPECT_EQ(SystemPath::GetWorkingDir(),
              "D:\\Pakete\\\xc3\x9c"
              "bersicht");
    SetWorkingDirW(nullptr);
    EXPECT_EQ(SystemPath::GetWorkingDir(), "");
}

}  // namespace
