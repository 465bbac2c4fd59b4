/*
 * Tests LoadLibrary, GetProcAddress and FreeLibrary with the host's own math library, so a load is
 * proved by finding `cos` in it and no library has to be built. The fixture finds that library's
 * file before each test, and most tests link it under a Windows path with the folder and extension
 * they need. Tests of failures set the last error to a sentinel before the call, so a code left by
 * an earlier call can't pass for the expected one.
 */
#include "platform/Library.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/FileIo.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/SystemFolders.h"
#include "platform/testsupport/MachineTest.h"
#include "platform/testsupport/PeImageBuilder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using machinetest::kSentinel;

using CosFunction = double (*)(double);

// The host file of the loaded math library, which every test program links.
std::string MathLibraryPath() {
    Dl_info info{};
    // The typed pointer picks the double overload of `cos`; <cmath> may declare others.
    CosFunction cosine = &::cos;
    // dladdr gives 0 on failure, not an error code. The empty result then stops the test at
    // SetUp's assertion.
    if (dladdr(reinterpret_cast<void*>(cosine), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    // Links are made to this path from other folders, so it has to be absolute.
    return fs::canonical(info.dli_fname).string();
}

class LibraryTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        mathLibrary_ = MathLibraryPath();
        ASSERT_FALSE(mathLibrary_.empty());
    }

    // Makes the Windows path a link to the host math library.
    void LinkMathLibrary(const std::string& windowsPath) {
        // For "C:\Lib\engine.so" the folder is "C:\Lib". A failed assertion here leaves only this
        // helper; the calling test goes on, marked as failed.
        ASSERT_TRUE(MakeDirs(windowsPath.substr(0, windowsPath.find_last_of('\\'))));
        // Throws when the link exists already, so a test links each path once.
        fs::create_symlink(mathLibrary_, HostPath(windowsPath));
    }

    std::string mathLibrary_;
};

TEST_F(LibraryTest, LoadsAHostLibraryByItsHostPathAndFindsItsExports) {
    ModuleHandle module = LoadLibrary(WindowsPath(mathLibrary_));
    ASSERT_NE(module, nullptr);
    auto cosine = reinterpret_cast<CosFunction>(GetProcAddress(module, "cos"));
    ASSERT_NE(cosine, nullptr);
    // Calling the export shows that the address is the function itself, not just some non-null
    // value.
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

    // GetProcAddress of a name the module does not export: NULL, ERROR_PROC_NOT_FOUND.
    SetLastError(kSentinel);
    EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), kErrorProcNotFound);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(LibraryTest, ADllNameOfTheMachineLoadsTheHostLibraryBehindIt) {
    // The link ends in ".dll" but leads to an ELF file: the content decides whether it loads, not
    // the extension.
    LinkMathLibrary("C:\\Pkg\\Common\\x64\\MathHcp.dll");
    // Names are found ignoring case, as Windows finds them.
    ModuleHandle module = LoadLibrary("c:\\pkg\\common\\X64\\mathhcp.DLL");
    ASSERT_NE(module, nullptr);
    EXPECT_NE(GetProcAddress(module, "cos"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(LibraryTest, AMissingDllIsReplacedByTheSharedLibraryBesideIt) {
    struct Case {
        const char* file;
        const char* requested;
    };
    // The first case finds "<stem>.so", the second "lib<stem>.so". Separate folders keep them
    // apart: names ignore case, so in one folder "Engine.dll" could be served by engine.so.
    const Case cases[] = {
        {"C:\\Lib\\engine.so", "C:\\Lib\\engine.dll"},
        {"C:\\Lib2\\libEngine.so", "C:\\Lib2\\Engine.dll"},
    };
    for (const Case& c : cases) {
        LinkMathLibrary(c.file);
        ModuleHandle module = LoadLibrary(c.requested);
        ASSERT_NE(module, nullptr) << c.requested;
        EXPECT_NE(GetProcAddress(module, "cos"), nullptr) << c.requested;
        EXPECT_TRUE(FreeLibrary(module));
    }
}

TEST_F(LibraryTest, ANameWithoutFolderIsFoundInTheCurrentDirectoryAndTheSystemFolder) {
    LinkMathLibrary("C:\\Work\\inwork.dll");
    const std::string saved = GetCurrentDirectory();
    ASSERT_TRUE(SetCurrentDirectory("C:\\Work"));
    ModuleHandle inWork = LoadLibrary("inwork.dll");
    // Restored before the second half, so the system folder has to supply insystem.dll without
    // C:\Work as current directory.
    SetCurrentDirectory(saved);
    EXPECT_NE(inWork, nullptr);
    FreeLibrary(inWork);

    LinkMathLibrary(GetSystemDirectory() + "\\insystem.dll");
    ModuleHandle inSystem = LoadLibrary("insystem.dll");
    EXPECT_NE(inSystem, nullptr);
    FreeLibrary(inSystem);
}

TEST_F(LibraryTest, LoadsAreCountedUntilTheLastIsFreed) {
    const std::string path = WindowsPath(mathLibrary_);
    ModuleHandle first = LoadLibrary(path);
    ModuleHandle second = LoadLibrary(path);
    ASSERT_NE(first, nullptr);
    // LoadLibrary of a module that is loaded returns the same handle.
    EXPECT_EQ(first, second);
    // Both variables hold one handle value, so this frees one of two loads and the handle must
    // still serve the lookup below.
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_NE(GetProcAddress(second, "cos"), nullptr);
    EXPECT_TRUE(FreeLibrary(second));
}

TEST_F(LibraryTest, FilesThatAreNoHostLibraryFailAsWindowsFailsThem) {
    const std::vector<uint8_t> pe = testsupport::BuildPeImage(testsupport::PeResources::kNone);
    ASSERT_TRUE(MakeDirs("C:\\Bad"));
    ASSERT_TRUE(testsupport::WriteHostFile(HostPath("C:\\Bad\\windows.dll"), pe));
    ASSERT_TRUE(WriteFile("C:\\Bad\\text.dll", "not a library"));
    // A folder is no file to load, whatever its name: it gives 126 like a missing file, not 193.
    ASSERT_TRUE(MakeDirs("C:\\Bad\\folder.dll"));

    struct Case {
        const char* name;
        uint32_t error;
    };
    const Case cases[] = {
        // A Windows DLL: ERROR_BAD_EXE_FORMAT, as for a DLL of another architecture.
        {"C:\\Bad\\windows.dll", kErrorBadExeFormat},
        {"C:\\Bad\\text.dll", kErrorBadExeFormat},
        // No file of that name: ERROR_MOD_NOT_FOUND.
        {"C:\\Bad\\missing.dll", kErrorModNotFound},
        {"C:\\Bad\\folder.dll", kErrorModNotFound},
        {"", kErrorModNotFound},
        {"nowhere-at-all.dll", kErrorModNotFound},
    };
    for (const Case& c : cases) {
        SetLastError(kSentinel);
        EXPECT_EQ(LoadLibrary(c.name), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
}

TEST_F(LibraryTest, ANullModuleIsAnInvalidHandle) {
    SetLastError(kSentinel);
    EXPECT_EQ(GetProcAddress(nullptr, "cos"), nullptr);
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    // The call above left the very code expected next, so the sentinel must be set again.
    SetLastError(kSentinel);
    EXPECT_FALSE(FreeLibrary(nullptr));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

}  // namespace
}  // namespace platform
