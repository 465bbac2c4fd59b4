/*
 * The tests run real expansions: each writes a compressed file below C:\pkg, expands it into
 * C:\dst and checks the result, the destination's name, the contents and the log. Most go through
 * Expand, which passes a destination with no name of its own, so a name found there afterwards was
 * taken from the compressed file. The test of missing functions also calls the type query directly
 * and steers the setup library, whose loaded state outlives a single call and has to be forgotten
 * before the library itself can be made missing.
 */
#include "actions/Uncompress.h"

#include <gtest/gtest.h>

#include <string>

#include "actions/testsupport/DecompressionTestSupport.h"
#include "core/testsupport/SystemTestSupport.h"
#include "platform/Machine.h"
#include "platform/Registry.h"

namespace {

using actiontest::Lz;
using actiontest::MsZip;
using actiontest::VersionedImage;

// Adds the destination folder to the base fixture's machine and gives the tests one way to expand
// into it.
class UncompressTest : public actiontest::DecompressionTest {
  protected:
    void SetUp() override {
        DecompressionTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the folder.
        ASSERT_TRUE(MakeDirs("C:\\dst"));
    }
    // Expands the source into C:\dst\ (the destination's name comes from the file).
    static bool Expand(const std::string& source, PathObject& destination, CStdStr& copiedTo,
                       bool versionCheck = true) {
        // The trailing backslash leaves the name part empty. The destination is replaced on each
        // call, so no name carries over from an earlier expansion, while copiedTo is passed on as
        // the caller set it.
        destination = PathObject(CStdStr("C:\\dst\\"));
        return Uncompress::UncompressFile(PathObject(source), destination, copiedTo, versionCheck);
    }
};

// Lets one test body run over both formats. The builder gets the expanded name, not the name
// ending in "_", and the label marks the failing format in messages.
struct FormatCase {
    const char* label;
    std::string (*build)(const std::string& name, const std::string& data);
};

// An LZ file carries only the last character of the name, so "oemsetup.inf" is passed on as 'f'.
// The name must not be empty, because back() needs a character.
std::string BuildLz(const std::string& name, const std::string& data) {
    return Lz(data, name.back());
}

const FormatCase kFormats[] = {{"LZ", &BuildLz}, {"MSZIP", &MsZip}};

TEST_F(UncompressTest, ExpandsToTheExpandedNameInBothFormats) {
    for (const FormatCase& format : kFormats) {
        // The label makes the text differ per format, so the file left in C:\dst by the LZ round
        // cannot pass for the result of the MSZIP round.
        const std::string text = std::string("[Version]\r\nformat=") + format.label + "\r\n";
        ASSERT_TRUE(WriteFile("C:\\pkg\\oemsetup.in_", format.build("oemsetup.inf", text)));
        PathObject destination;
        CStdStr copiedTo;
        EXPECT_TRUE(Expand("C:\\pkg\\oemsetup.in_", destination, copiedTo)) << format.label;
        EXPECT_EQ(destination.GetName(), "oemsetup.inf") << format.label;
        EXPECT_EQ(copiedTo, "C:\\dst\\oemsetup.inf") << format.label;
        EXPECT_EQ(ReadFile("C:\\dst\\oemsetup.inf"), text) << format.label;
        // The expanded file does not stay in the temporary folder.
        EXPECT_FALSE(Exists(SystemPath(22).GetDir() + "\\oemsetup.inf")) << format.label;
    }
}

// The version test keeps a newer destination, in both formats: MSZIP files are expanded beside
// the destination first, never over it.
TEST_F(UncompressTest, VersionTestKeepsANewerDestination) {
    for (const FormatCase& format : kFormats) {
        ASSERT_TRUE(WriteFile("C:\\pkg\\unidrv.dl_",
                              format.build("unidrv.dll", VersionedImage("1, 0, 0, 0"))));
        const std::string newer = VersionedImage("2, 0, 0, 0");
        // Written again in each round, because the expansion without the version test at the end
        // of the previous round has replaced it with version 1.
        ASSERT_TRUE(WriteFile("C:\\dst\\unidrv.dll", newer));
        PathObject destination;
        // The preset value shows that copiedTo is left alone when the version test holds back the
        // copy, although the call still returns true.
        CStdStr copiedTo = "unchanged";
        EXPECT_TRUE(Expand("C:\\pkg\\unidrv.dl_", destination, copiedTo)) << format.label;
        EXPECT_EQ(copiedTo, "unchanged") << format.label;
        EXPECT_EQ(ReadFile("C:\\dst\\unidrv.dll"), newer) << format.label;

        // Without the version test the older file is copied.
        EXPECT_TRUE(Expand("C:\\pkg\\unidrv.dl_", destination, copiedTo, false));
        EXPECT_EQ(copiedTo, "C:\\dst\\unidrv.dll");
        EXPECT_NE(ReadFile("C:\\dst\\unidrv.dll"), newer) << format.label;
    }
}

TEST_F(UncompressTest, FailedExpansionLeavesTheDestinationUntouched) {
    ASSERT_TRUE(WriteFile("C:\\dst\\oemsetup.inf", "kept"));
    // The entry's name fits the source's name, so the expanded name can be had and the failure
    // comes from the later expansion step. The log message checked below is the one for that step.
    ASSERT_TRUE(WriteFile(
        "C:\\pkg\\oemsetup.in_",
        platform::testsupport::BuildCabinet({{"oemsetup.inf", std::string(5000, 'x')}},
                                            platform::testsupport::CabCompression::kMsZip, true)));
    PathObject destination;
    CStdStr copiedTo;
    EXPECT_FALSE(Expand("C:\\pkg\\oemsetup.in_", destination, copiedTo));
    EXPECT_EQ(ReadFile("C:\\dst\\oemsetup.inf"), "kept");
    EXPECT_TRUE(
        Logged("Uncompress::UncompressFile: could not uncompress file "
               "C:\\pkg\\oemsetup.in_."));
    // The failed expansion leaves nothing behind in the temporary folder either.
    EXPECT_FALSE(Exists(SystemPath(22).GetDir() + "\\oemsetup.inf"));
}

TEST_F(UncompressTest, MissingSourceKeepsTheDestinationName) {
    // The destination starts with a name of its own here. The source cannot be opened, so the call
    // ends before a name from the file could replace "keep.inf".
    PathObject destination(CStdStr("C:\\dst\\keep.inf"));
    CStdStr copiedTo;
    EXPECT_FALSE(Uncompress::UncompressFile(PathObject(CStdStr("C:\\pkg\\none.in_")), destination,
                                            copiedTo, true));
    EXPECT_EQ(destination.GetName(), "keep.inf");
    EXPECT_TRUE(Logged("Uncompress::UncompressFile: Could not open file C:\\pkg\\none.in_."));
}

struct NameCase {
    const char* source;
    std::string content;
    const char* expected;  // nullptr: the expanded name cannot be had
};

// The name under which the contents are placed: the next-to-last character decides the case of
// the last; a cabinet must hold the base name in its first bytes; a name that would leave the
// folder is refused.
TEST_F(UncompressTest, ExpandedNames) {
    // In the LZ rows the stored 'E' becomes 'e' after the 'x' of "setup.ex_" and stays 'E' after
    // the 'X' of "SETUP.EX_". The cabinet name "oemsetup/../../win.ini" does begin with the base
    // name, so only its separators and ".." stop it; below C:\dst it would lead to C:\win.ini. A
    // stored '\' would end the name in a separator and is refused as well.
    const NameCase cases[] = {
        {"C:\\pkg\\setup.ex_", Lz("x", 'E'), "setup.exe"},
        {"C:\\pkg\\SETUP.EX_", Lz("x", 'E'), "SETUP.EXE"},
        {"C:\\pkg\\oemsetup.in_", MsZip("OEMSETUP.INF", "x"), "oemsetup.inf"},
        {"C:\\pkg\\oemsetup.in_", MsZip("other.inf", "x"), nullptr},
        {"C:\\pkg\\oemsetup.in_", MsZip("oemsetup/../../win.ini", "x"), nullptr},
        {"C:\\pkg\\oemsetup.in_", Lz("x", '\\'), nullptr},
        {"C:\\pkg\\noextension_", MsZip("noextension", "x"), nullptr},
    };
    for (const NameCase& c : cases) {
        ASSERT_TRUE(WriteFile(c.source, c.content));
        PathObject destination;
        CStdStr copiedTo;
        // Success has to agree with the table in both directions: a refused name must also make
        // the whole call fail.
        EXPECT_EQ(Expand(c.source, destination, copiedTo), c.expected != nullptr) << c.source;
        if (c.expected != nullptr) {
            EXPECT_EQ(destination.GetName(), c.expected) << c.source;
            EXPECT_TRUE(Exists(std::string("C:\\dst\\") + c.expected)) << c.source;
        } else {
            EXPECT_TRUE(
                Logged("Uncompress::UncompressFile: Could not get the uncompressed name "
                       "of the file " +
                       PathObject(CStdStr(c.source)).GetName() + "."))
                << c.source;
        }
    }
    // Nothing escaped the destination folder.
    EXPECT_FALSE(Exists("C:\\win.ini"));
}

// On Windows 9x the source's base name stays and only the last extension comes from the file.
TEST_F(UncompressTest, Windows9xTakesOnlyTheExtensionFromTheFile) {
    // Two extensions make the two rules give different names: the whole cabinet name yields
    // "longdrivername.dll.bak", while base name plus last extension yields "longdrivername.bak".
    ASSERT_TRUE(WriteFile("C:\\pkg\\longdrivername.dl_", MsZip("longdrivername.dll.bak", "x")));
    PathObject destination;
    CStdStr copiedTo;
    EXPECT_TRUE(Expand("C:\\pkg\\longdrivername.dl_", destination, copiedTo));
    EXPECT_EQ(copiedTo, "C:\\dst\\longdrivername.dll.bak");

    UseWindows(machinetest::kWin98);
    // The temporary folder is asked for again after the switch of system and created, since every
    // expansion goes there before the copy.
    ASSERT_TRUE(MakeDirs(SystemPath(22).GetDir()));
    EXPECT_TRUE(Expand("C:\\pkg\\longdrivername.dl_", destination, copiedTo));
    EXPECT_EQ(copiedTo, "C:\\dst\\longdrivername.bak");
}

TEST_F(UncompressTest, MissingSetupLibraryAndFunctionsAreLogged) {
    ASSERT_TRUE(WriteFile("C:\\pkg\\oemsetup.in_", MsZip("oemsetup.inf", "x")));
    PathObject destination;
    CStdStr copiedTo;

    // With only this function missing the library still loads, so the failure appears at the
    // expansion step and not at loading.
    platform::SetMissingSetupApiFunction("SetupDecompressOrCopyFileA");
    EXPECT_FALSE(Expand("C:\\pkg\\oemsetup.in_", destination, copiedTo));
    EXPECT_TRUE(Logged("Uncompress::LoadSetupApi: Loaded SetupAPI Library."));
    EXPECT_TRUE(
        Logged("Uncompress::UncompressFile: could not uncompress file "
               "C:\\pkg\\oemsetup.in_."));

    // The older query stands in for the missing newer one.
    platform::SetMissingSetupApiFunction("SetupGetFileCompressionInfoExA");
    EXPECT_EQ(Uncompress::GetCompressionType("C:\\pkg\\oemsetup.in_"), Uncompress::kTypeMsZip);
    // Missing functions add up: the newer query is already gone, so with this one neither is left
    // and the type becomes unknown.
    platform::SetMissingSetupApiFunction("SetupGetFileCompressionInfoA");
    EXPECT_EQ(Uncompress::GetCompressionType("C:\\pkg\\oemsetup.in_"), Uncompress::kTypeUnknown);
    EXPECT_TRUE(
        Logged("Uncompress::GetCompressionType: Function in SetupApi.dll "
               "GetFileCompressionInfoEx or GetFileCompressionInfo failed to load. "));

    // A loaded library is kept for the life of the process. Without this reset the next call would
    // use the loaded one and never notice that the library is missing.
    Uncompress::ResetForTests();
    platform::SetSetupApiLibraryMissing(true);
    EXPECT_FALSE(Expand("C:\\pkg\\oemsetup.in_", destination, copiedTo));
    EXPECT_TRUE(Logged("Uncompress::LoadSetupApi: SetupAPI library was not loaded. Stop."));
    EXPECT_EQ(Uncompress::GetCompressionType("C:\\pkg\\oemsetup.in_"), Uncompress::kTypeUnknown);
}

TEST_F(UncompressTest, LongPathsKeepWorking) {
    // The full path has 210 characters: 7 for "C:\pkg\", 190 for the folder and 13 for
    // "\oemsetup.in_". That is well over the limit of 127.
    const std::string folder = "C:\\pkg\\" + std::string(190, 'd');
    PathObject path(CStdStr(folder + "\\oemsetup.in_"));
    // This machine keeps no short names, so a long path cannot be shortened.
    EXPECT_FALSE(Uncompress::ShortenLongPath(path));
    // A failed attempt leaves the path as it was.
    EXPECT_EQ(path.GetFullPath(), folder + "\\oemsetup.in_");
    PathObject shortPath(CStdStr("C:\\pkg\\a.in_"));
    // At 12 characters the path is already below the limit, so the result is true with nothing to
    // shorten.
    EXPECT_TRUE(Uncompress::ShortenLongPath(shortPath));

    // Expansion has to work with the long path itself, since shortening it has just been shown to
    // fail.
    ASSERT_TRUE(WriteFile(folder + "\\oemsetup.in_", Lz("long", 'f')));
    PathObject destination;
    CStdStr copiedTo;
    EXPECT_TRUE(Expand(folder + "\\oemsetup.in_", destination, copiedTo));
    EXPECT_EQ(ReadFile("C:\\dst\\oemsetup.inf"), "long");
}

}  // namespace
