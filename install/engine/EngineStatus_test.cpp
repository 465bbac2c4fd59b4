/*
 * Checks the status of a component and the exported C functions against small packages written to
 * disk. The fixture lays down the install map and the message file, a test adds the CIF,
 * product.ini or script it needs, and then it queries and compares the answer, the reason and the
 * logged lines. Files have to be in place before the query, since the engine reads them during the
 * call. Each status query uses a new Engine, so a test can rewrite a file and ask again. The last
 * test needs no package: it loads the built shared library and looks up names in it.
 */
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/NlsFile.h"
#include "engine/Engine.h"
#include "engine/EngineApi.h"
#include "script/testsupport/ProductTestSupport.h"

namespace {

using producttest::kConfigDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Written to the message file and expected back as the reason. It has to stay longer than seven
// characters and shorter than 128, because the buffer test needs it to overflow one buffer and fit
// the other.
constexpr char kInvalidOs[] = "This component does not run on this version of Windows.";

// A package whose install map names Tool, Base.Sub and Ghost (a CIF that is not there), with an
// English message file; the machine is Vista x64.
class EngineStatusTest : public producttest::ProductTest {
  protected:
    void SetUp() override {
        ProductTest::SetUp();
        UseWindows(machinetest::kVista);
        // Only the map is written here. Tests that use Tool or Base.Sub write the CIF themselves,
        // while ghost.cif is never created.
        WriteConfig("install.map",
                    "[Components]\nTool=tool.cif\nBase.Sub=base.cif\nGhost=ghost.cif\n");
        WriteConfig("nls\\en.nls", std::string("[Global]\nMSG_INVALID_OS=") + kInvalidOs + "\n");
    }
    static bool RemoveFile(const std::string& path) {
        // The error_code overload does not throw on a file system error, and removing a file that
        // is not there just gives false. The script test relies on that for its first row.
        std::error_code error;
        return std::filesystem::remove(HostPath(path), error);
    }
    // ASSERT_TRUE needs a function returning void, and its failure leaves only this helper: the
    // calling test is marked failed but runs on.
    static void WriteConfig(const std::string& name, const std::string& text) {
        ASSERT_TRUE(WriteFile(std::string(kConfigDir) + "\\" + name, text));
    }
    // The status of the component through a fresh Engine: installable and the reason.
    static std::pair<bool, std::string> Status(const char* component) {
        Engine engine("", "", "");
        const bool installable = engine.IsComponentInstallable(component);
        return {installable, engine.GetReason()};
    }
    // The debug-log lines of the component status.
    static std::vector<std::string> StatusLines() {
        std::vector<std::string> lines;
        for (const std::string& line : LogLines()) {
            // Matches the method name alone because the messages begin with either "Engine::" or
            // "Engine.".
            if (line.find("IsComponentInstallable") != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }
};

// One tool.cif with the outcome expected from it. Reason and log line are independent: a platform
// mismatch gives a reason but logs nothing, while invalid requirements are logged and give no
// reason.
struct StatusCase {
    const char* name;
    const char* cif;  // tool.cif
    bool installable;
    const char* reason;
    const char* logLine;  // the status line logged; nullptr: none
};

// The cases assume the Vista x64 machine of the fixture. In the requirement rows, an Error line
// ending in ":true" hands its text to the caller as the reason; without that ending the component
// is refused with an empty reason.
const StatusCase kStatusCases[] = {
    {"NoConditions", "[Tool]\nVersion=1\n", true, "", nullptr},
    {"PlatformOfTheRunningSystem", "[Tool]\nPlatform=XP, VISTA64 \n", true, "", nullptr},
    {"PlatformOfOtherSystems", "[Tool]\nPlatform=XP,2K\n", false, kInvalidOs, nullptr},
    // Platform names are compared exactly: lower case never matches.
    {"PlatformInLowerCase", "[Tool]\nPlatform=vista64\n", false, kInvalidOs, nullptr},
    {"EmptyPlatformLeavesItToTheRequirements",
     "[Tool]\nPlatform=\n[Tool_ExtReq]\nError:Needs the network port:true\n", false,
     "Needs the network port",
     "Engine::IsComponentInstallable: External requirements not satisfied for component Tool"},
    {"RequirementThatHolds", "[Tool]\n[Tool_ExtReq]\n6.0,GTE:VER,6.0,,NEW\nError:old\n", true, "",
     nullptr},
    {"FailingRequirementWithoutUserMessage", "[Tool]\n[Tool_ExtReq]\nError:not for the user\n",
     false, "",
     "Engine::IsComponentInstallable: External requirements not satisfied for component Tool"},
    {"InvalidRequirements", "[Tool]\n[Tool_ExtReq]\na,XX\n", false, "",
     "Engine::IsComponentInstallable: External requirements invalid for component Tool"},
    // A missing source folder fails quietly.
    {"MissingSourceFolder", "[Tool]\nSourceLocation=C:\\Pkg\\NoSuchFolder\n", false, "", nullptr},
    {"ExistingSourceFolder", "[Tool]\nSourceLocation=C:\\Pkg\\Install\n", true, "", nullptr},
    {"NoMainSection", "[Other]\nVersion=1\n", false, "",
     "Engine.IsComponentInstallable: Could not find main section for component Tool, "
     "CIF=C:\\Pkg\\Install\\Config\\tool.cif"},
};

class EngineStatusCaseTest : public EngineStatusTest,
                             public ::testing::WithParamInterface<StatusCase> {};

TEST_P(EngineStatusCaseTest, AnswersWithTheReason) {
    const StatusCase& c = GetParam();
    WriteConfig("tool.cif", c.cif);
    const auto [installable, reason] = Status("Tool");
    EXPECT_EQ(installable, c.installable);
    EXPECT_EQ(reason, c.reason);
    const std::vector<std::string> lines = StatusLines();
    if (c.logLine == nullptr) {
        EXPECT_THAT(lines, IsEmpty());
    } else {
        // ElementsAre with one element also fails when the line is logged twice or another status
        // line joins it.
        EXPECT_THAT(lines, ElementsAre(c.logLine));
    }
}

// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EngineStatusCaseTest, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineStatusTest, ADottedNameIsTestedAgainstTheSectionOfItsShortName) {
    // The part after the last dot, "sub", selects [Sub], whose VISTA fits this machine. Had [Base]
    // been used, its XP would have refused the component. The lower-case query also shows that the
    // map and section lookups ignore case.
    WriteConfig("base.cif", "[Base]\nPlatform=XP\n[Sub]\nPlatform=VISTA\n");
    EXPECT_EQ(Status("base.sub"), std::make_pair(true, std::string()));
}

TEST_F(EngineStatusTest, MissingMapOrCifIsLogged) {
    EXPECT_EQ(Status("Ghost"), std::make_pair(false, std::string()));
    // A name absent from the map and a name whose CIF file is missing end in the same branch and
    // log the same text.
    EXPECT_EQ(Status("NotInTheMap"), std::make_pair(false, std::string()));
    // Removed last, because the two queries above need a valid map to get as far as the CIF.
    ASSERT_TRUE(RemoveFile(std::string(kConfigDir) + "\\install.map"));
    EXPECT_EQ(Status("Tool"), std::make_pair(false, std::string()));
    EXPECT_THAT(StatusLines(),
                ElementsAre("Engine::IsComponentInstallable: CIF does not exist for component "
                            "Ghost",
                            "Engine::IsComponentInstallable: CIF does not exist for component "
                            "NotInTheMap",
                            "Engine::IsComponentInstallable: Invalid install map."));
}

TEST_F(EngineStatusTest, TheDriversComponentFollowsItsDriverFolder) {
    WriteConfig("product.ini", "[GENERAL]\nDriverDirX64=Drivers\\x64\nDriverDir2K=Drivers\\x86\n");
    // Below the package root C:\Pkg, two folders above the working directory.
    EXPECT_EQ(Status("Drivers"), std::make_pair(false, std::string()));
    ASSERT_TRUE(MakeDirs("C:\\Pkg\\Drivers\\x86"));
    // The x86 folder now exists, but on this x64 machine the DriverDirX64 entry decides, so the
    // answer is still no.
    EXPECT_FALSE(Status("drivers").first);
    ASSERT_TRUE(MakeDirs("C:\\Pkg\\Drivers\\x64"));
    EXPECT_EQ(Status("DRIVERS"), std::make_pair(true, std::string()));
    // Without product.ini, or without a folder for this system: not installable.
    WriteConfig("product.ini", "[GENERAL]\nDriverDir2K=Drivers\\x86\n");
    // Drivers\x64 is still on disk. The answer changes because product.ini no longer names a
    // folder for x64, and the 2K entry does not stand in for it.
    EXPECT_FALSE(Status("Drivers").first);
    // The driver branch returns before the install map is read and logs no status line, even when
    // it refuses.
    EXPECT_THAT(StatusLines(), IsEmpty());
}

// ---- The exports ----

TEST_F(EngineStatusTest, GetComponentStatusCopiesTheReasonWhenItFits) {
    WriteConfig("tool.cif", "[Tool]\nVersion=1\n");
    char buffer[8];
    // Size 0: 4 even for an empty reason, the buffer untouched.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetComponentStatusA("Tool", buffer, 0), 4);
    EXPECT_EQ(buffer[0], 'x');
    // Size 1 and an empty reason: one NUL.
    EXPECT_EQ(GetComponentStatusA("Tool", buffer, 1), 3);
    EXPECT_EQ(buffer[0], '\0');
    // The second byte keeps its fill, which proves that just the NUL was written.
    EXPECT_EQ(buffer[1], 'x');

    WriteConfig("tool.cif", "[Tool]\nPlatform=XP,2K\n");
    char reason[128];
    EXPECT_EQ(GetComponentStatusA("Tool", reason, sizeof reason), 2);
    EXPECT_STREQ(reason, kInvalidOs);
    std::memset(buffer, 'x', sizeof buffer);
    // The component is refused as before, but the message does not fit in eight bytes, so 4 takes
    // the place of 2 and nothing is copied.
    EXPECT_EQ(GetComponentStatusA("Tool", buffer, sizeof buffer), 4);
    EXPECT_EQ(buffer[0], 'x');
    // A null buffer holds nothing.
    EXPECT_EQ(GetComponentStatusA("Tool", nullptr, 128), 4);
}

TEST_F(EngineStatusTest, GetComponentStatusWCountsWideCharacters) {
    // Six bytes of UTF-8, three wide characters.
    WriteConfig("tool.cif", "[Tool]\n[Tool_ExtReq]\nError:\xc3\xa4\xc3\xb6\xc3\xbc:true\n");
    // Four places are too few for six bytes plus NUL, yet exactly enough for three wide characters
    // plus NUL. The same size therefore fails in the narrow form and succeeds in the wide one.
    char narrow[4];
    EXPECT_EQ(GetComponentStatusA("Tool", narrow, sizeof narrow), 4);
    wchar_t wide[4];
    wmemset(wide, L'x', 4);
    EXPECT_EQ(GetComponentStatusW(L"Tool", wide, 4), 2);
    EXPECT_STREQ(wide, L"\u00e4\u00f6\u00fc");
    wmemset(wide, L'x', 4);
    EXPECT_EQ(GetComponentStatusW(L"Tool", wide, 3), 4);
    EXPECT_EQ(wide[0], L'x');
}

TEST_F(EngineStatusTest, ValidateScriptNeedsAValueInTheInstallSection) {
    const struct {
        const char* script;  // nullptr: no file
        bool valid;
    } cases[] = {
        {"[Install]\nTool=1\n", true},
        {"[install]\nTool=1\n", true},
        {"[Install]\n", false},
        {"[Uninstall]\nTool=1\n", false},
        {"", false},
        {nullptr, false},
    };
    const char path[] = "C:\\Pkg\\setup.isf";
    for (const auto& c : cases) {
        // Clears the script of the previous row, so that the row without a file really meets a
        // missing one.
        RemoveFile(path);
        if (c.script != nullptr) {
            ASSERT_TRUE(WriteFile(path, c.script));
        }
        EXPECT_EQ(ValidateScriptA(path), c.valid) << (c.script ? c.script : "(no file)");
        EXPECT_EQ(ValidateScriptW(L"C:\\Pkg\\setup.isf"), c.valid);
    }
    EXPECT_FALSE(ValidateScriptA(nullptr));
    EXPECT_FALSE(ValidateScriptW(nullptr));
}

// The shared library exports both forms by their plain names.
TEST(EngineStatusLibraryTest, TheStatusAndModelExportsResolve) {
    using Handle = std::unique_ptr<void, int (*)(void*)>;
    // RTLD_NOW resolves undefined symbols at load time, so a library with missing dependencies
    // fails here and not at a later call. After a failed load the handle is null, and unique_ptr
    // does not call dlclose on null.
    const Handle library(dlopen(VANTREL_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL), &dlclose);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name :
         {"ValidateScriptA", "ValidateScriptW", "GetComponentStatusA", "GetComponentStatusW",
          "GetAvailableModelsA", "GetAvailableModelsW", "GetModelInfoA", "GetModelInfoW"}) {
        EXPECT_NE(dlsym(library.get(), name), nullptr) << name;
    }
    // The mangled name of the C++ method must not be visible outside the library. It encodes the
    // signature, so it has to be updated when the signature changes; an outdated name would be
    // absent in any case and the check would prove nothing.
    EXPECT_EQ(dlsym(library.get(), "_ZN6Engine22IsComponentInstallableERK7CStdStr"), nullptr);
}

}  // namespace
