/*
 * Performs CabFile lines on the machine the test support sets up and checks the files, the
 * launched command line, the log and the uninstall items they leave. The fixture puts one cabinet
 * with two members there, so that a test can pick a member by name. The tests go through the plain
 * cabinet, the driver cabinet index and the driver store, and end with the comparison that
 * DescribeEffect feeds.
 */
#include "actions/CabFileAction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "actions/testsupport/ActionTestSupport.h"
#include "core/SystemPath.h"
#include "core/testsupport/SystemTestSupport.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"
#include "platform/testsupport/CompressedFileBuilder.h"
#include "platform/testsupport/PeImageBuilder.h"

namespace {

// The constructor empties the vector it is given, so each line gets its own copy.
std::unique_ptr<CabFileAction> Line(std::vector<CStdStr> fields) {
    return std::make_unique<CabFileAction>(fields);
}

class CabFileActionTest : public actiontest::ActionTest {
  protected:
    void SetUp() override {
        ActionTest::SetUp();
        WriteCabinet("C:\\Cabs\\driver.cab");
    }

    // Returns nothing because ASSERT_TRUE needs a void function; a failure here ends just this
    // function, not the caller.
    static void WriteCabinet(std::string_view windowsPath) {
        ASSERT_TRUE(
            WriteFile(windowsPath, platform::testsupport::BuildCabinet(
                                       {{"unidrv.dll", "UNIDRV"}, {"pscript5.dll", "PSCRIPT"}},
                                       platform::testsupport::CabCompression::kMsZip)));
    }

    static std::string Expand() { return platform::GetSystemDirectory() + "\\expand.exe"; }
};

TEST_F(CabFileActionTest, ExpandsIntoAFolderAndLogsTheNewFile) {
    // The name is asked for in upper case while the cabinet holds it in lower case; the log item
    // below keeps the spelling of the line.
    EXPECT_TRUE(Line({"Expand", "C:\\Cabs\\driver.cab", "UNIDRV.DLL", "C:\\Dest\\"})->Perform());
    EXPECT_EQ(ReadFile("C:\\Dest\\unidrv.dll"), "UNIDRV");
    EXPECT_EQ(Items(kItemFile, "Comp"), std::vector<std::string>());
    EXPECT_EQ(Items(kItemFile, ""), std::vector<std::string>{"C:\\Dest\\UNIDRV.DLL"});
    const std::vector<platform::ProcessRecord> records = platform::GetProcessRecords();
    ASSERT_EQ(records.size(), 1u);
    // doExpand passes the program's path without quotes, so the pair around it is added on the way
    // to the process.
    EXPECT_EQ(records[0].commandLine,
              "\"" + Expand() + "\" \"C:\\Cabs\\driver.cab\" -F:UNIDRV.DLL \"C:\\Dest\"");
    EXPECT_EQ(records[0].showWindow, 8u);
    EXPECT_EQ(records[0].creationFlags, 0x228u);
}

TEST_F(CabFileActionTest, ANamedDestinationGetsACopyAndTheExpandedFileGoes) {
    EXPECT_TRUE(
        Line({"Expand", "C:\\Cabs\\driver.cab", "pscript5.dll", "C:\\Dest\\ps5.dll"})->Perform());
    EXPECT_EQ(ReadFile("C:\\Dest\\ps5.dll"), "PSCRIPT");
    // pscript5.dll was not there before and differs from ps5.dll, so the expanded file is removed
    // after the copy.
    EXPECT_FALSE(std::filesystem::exists(HostPath("C:\\Dest\\pscript5.dll")));
    EXPECT_EQ(Items(kItemFile, ""), std::vector<std::string>{"C:\\Dest\\ps5.dll"});
}

TEST_F(CabFileActionTest, AnExistingFileIsReplacedButNotLoggedOrKeptWhenAsked) {
    ASSERT_TRUE(WriteFile("C:\\Dest\\unidrv.dll", "OLD"));
    EXPECT_TRUE(Line({"Expand", "C:\\Cabs\\driver.cab", "unidrv.dll", "C:\\Dest\\", "KeepExisting"})
                    ->Perform());
    EXPECT_EQ(ReadFile("C:\\Dest\\unidrv.dll"), "OLD");
    // KeepExisting returns before the launch, hence no process.
    EXPECT_TRUE(platform::GetProcessRecords().empty());
    EXPECT_TRUE(Line({"Expand", "C:\\Cabs\\driver.cab", "unidrv.dll", "C:\\Dest\\"})->Perform());
    EXPECT_EQ(ReadFile("C:\\Dest\\unidrv.dll"), "UNIDRV");
    // The second run replaced a file that was there before, so the uninstall log must not claim
    // it.
    EXPECT_TRUE(Items(kItemFile, "").empty());
}

TEST_F(CabFileActionTest, AFailedExpansionRecordsNothing) {
    EXPECT_FALSE(Line({"Expand", "C:\\Cabs\\driver.cab", "missing.dll", "C:\\Dest\\"})->Perform());
    EXPECT_TRUE(Items(kItemFile, "").empty());
    // The expand program answers with a failure although it wrote the file.
    platform::ProgramBehaviour failing;
    failing.hasExitCode = true;
    failing.exitCode = 1;
    ASSERT_TRUE(platform::SetProgramBehaviour("expand.exe", failing));
    EXPECT_FALSE(Line({"Expand", "C:\\Cabs\\driver.cab", "unidrv.dll", "C:\\Dest\\"})->Perform());
    // Exit code 1 keeps produced false, so LogItem is not reached, although RecordItem was called
    // before the launch.
    EXPECT_TRUE(Items(kItemFile, "").empty());
}

TEST_F(CabFileActionTest, RefusalsAreLogged) {
    EXPECT_FALSE(Line({"Expand", "C:\\Cabs\\none.cab", "unidrv.dll", "C:\\Dest\\"})->Perform());
    EXPECT_TRUE(Logged("CabFileAction::doExpand: Cab file does not exist; C:\\Cabs\\none.cab"));
    auto unknown = Line({"Shrink", "C:\\Cabs\\driver.cab", "unidrv.dll", "C:\\Dest\\"});
    EXPECT_TRUE(Logged("CabFileAction::ctor: Invalid operation: Shrink"));
    EXPECT_FALSE(unknown->Perform());
    // Removed last, because doExpand looks for the program before the cabinet and would otherwise
    // stop there in the earlier check.
    std::filesystem::remove(HostPath(Expand()));
    EXPECT_FALSE(Line({"Expand", "C:\\Cabs\\driver.cab", "unidrv.dll", "C:\\Dest\\"})->Perform());
    EXPECT_TRUE(
        Logged("CabFileAction::doExpand: Expand program missing from system. Cannot "
               "continue. " +
               Expand()));
}

TEST_F(CabFileActionTest, TheDriverCabinetIsFoundThroughTheIndex) {
    const std::string inf = platform::GetWindowsDirectory() + "\\Inf\\drvindex.inf";
    // [First] is there to be passed over: it does not list unidrv.dll, so the search must go on to
    // [Second] and its sp2.cab.
    ASSERT_TRUE(WriteFile(inf,
                          "[Version]\r\nCabFiles=First,Second\r\n\r\n[First]\r\nother.dll\r\n\r\n"
                          "[Second]\r\nunidrv.dll\r\n\r\n[Cabs]\r\nFirst=first.cab\r\n"
                          "Second=sp2.cab\r\n"));
    WriteCabinet(platform::GetWindowsDirectory() + "\\Driver Cache\\amd64\\sp2.cab");
    EXPECT_TRUE(
        Line({"Expand", "DriverCab", "unidrv.dll", "C:\\Dest\\", "KeepExisting", "NotLogIt"})
            ->Perform());
    EXPECT_EQ(ReadFile("C:\\Dest\\unidrv.dll"), "UNIDRV");
    // The file is new, so without NotLogIt it would be listed.
    EXPECT_TRUE(Items(kItemFile, "").empty());
    EXPECT_FALSE(Line({"Expand", "DriverCab", "nowhere.dll", "C:\\Dest\\"})->Perform());
    EXPECT_TRUE(
        Logged("CabFileAction::doSystemExpand: System cabs do not contain driver file: "
               "nowhere.dll"));
}

TEST_F(CabFileActionTest, OnVistaTheFileComesFromTheDriverStore) {
    // Must come before Line, since the constructor asks for the Windows version and fixes the
    // operation.
    UseWindows(machinetest::kVista);
    const std::string store =
        platform::GetSystemDirectory() + "\\DriverStore\\FileRepository\\ntprint.inf_1234\\Amd64";
    ASSERT_TRUE(WriteFile(store + "\\unidrv.dll", "STORE"));
    // Field 0 does not matter on Vista.
    auto action = Line({"Anything", "DriverCab", "unidrv.dll", "C:\\Dest\\"});
    EXPECT_EQ(action->GetOperation(), CabFileAction::kDriverStoreCopy);
    // Made here because doDriverStoreCopy, unlike doExpand, does not check for the destination
    // folder itself.
    ASSERT_TRUE(MakeDirs("C:\\Dest"));
    EXPECT_TRUE(action->Perform());
    EXPECT_EQ(ReadFile("C:\\Dest\\unidrv.dll"), "STORE");
    // The store folder is found but holds no gone.dll, so the source stays empty and the copy
    // fails.
    EXPECT_FALSE(Line({"Expand", "DriverCab", "gone.dll", "C:\\Dest\\"})->Perform());
    EXPECT_TRUE(Logged("Can't locate system driver Include : gone.dll"));
}

TEST_F(CabFileActionTest, EqualityComparesPathsAndNamesIgnoringCase) {
    auto action = Line({"Expand", "C:\\Cabs\\Driver.cab", "UNIDRV.DLL", "C:\\Dest\\"});
    EXPECT_TRUE(
        action->IsEqual(*Line({"expand", "c:\\cabs\\driver.CAB", "unidrv.dll", "c:\\dest\\"})));
    // Differs in the keep-existing flag alone, 1 against 0.
    EXPECT_FALSE(action->IsEqual(
        *Line({"Expand", "C:\\Cabs\\Driver.cab", "UNIDRV.DLL", "C:\\Dest\\", "KeepExisting"})));
    EXPECT_FALSE(
        action->IsEqual(*Line({"Expand", "C:\\Cabs\\Driver.cab", "UNIDRV.DLL", "C:\\Other\\"})));
}

}  // namespace
