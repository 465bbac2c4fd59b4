/*
 * Runs NetComputer and NetComputerList against a simulated machine: SetUp creates an image for
 * PC1, and the tests compare the open connections, the folders inside that image and the debug log
 * with what each call should have left. Failures come from wrong accounts, absent computers,
 * unresolved names and injected errors. NetComputerAddressTest builds on the same fixture and adds
 * addresses and a host entry for name resolution. Many tests compare the entire log, so an
 * additional log line makes them fail.
 */
#include "remote/NetComputer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/IniFile.h"
#include "core/testsupport/LogTestSupport.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/Network.h"
#include "platform/Sockets.h"
#include "remote/CredentialScrambler.h"
#include "remote/NetComputerList.h"

namespace fs = std::filesystem;

namespace {

// The computer PC1 that takes the account admin / "Secret#1".
class NetComputerTest : public logtest::LogTest {
  protected:
    // The image folder network/PC1 stands for the computer; what is created on its C$ share shows
    // up under drive_c there.
    void SetUp() override {
        LogTest::SetUp();
        platform::MachineProfile profile;
        profile.computerName = "PC1";
        profile.logonUser = "admin";
        profile.logonPassword = "Secret#1";
        profile.logonRequired = 1;
        ASSERT_TRUE(platform::Machine::CreateImage(Root() / "network/PC1", profile));
    }

    // Matches a part of a line, so it can also show that a password appears nowhere in the log.
    static bool LogMentions(const std::string& text) {
        for (const std::string& line : LogLines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(NetComputerTest, ConnectPreparesTheRemoteTempFolderAndDisconnectDropsBoth) {
    // Name and account differ in case from the profile and are still accepted; the share name
    // below keeps the caller's spelling.
    NetComputer computer("pc1", "Admin", "Secret#1");
    PathObject temp;
    EXPECT_FALSE(computer.GetRemoteTempDir(temp));
    ASSERT_TRUE(computer.Connect());
    EXPECT_EQ(computer.GetAdminShare(), "\\\\pc1\\C$");
    ASSERT_TRUE(computer.GetRemoteTempDir(temp));
    EXPECT_EQ(temp.GetDir(), "\\\\pc1\\C$\\instdir.tmp");
    EXPECT_TRUE(fs::is_directory(Root() / "network/PC1/drive_c/instdir.tmp"));
    EXPECT_EQ(platform::NetworkConnections().size(), 2u);

    EXPECT_TRUE(computer.Disconnect());
    EXPECT_TRUE(platform::NetworkConnections().empty());
    EXPECT_TRUE(computer.GetRemoteTempDir(temp)) << "kept after Disconnect";
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(NetComputerTest, OpenConnectionsNamesTheTempFolderWithoutMakingIt) {
    NetComputer computer("PC1", "admin", "Secret#1");
    // Without a connection the folder name is empty; this call alone causes the two log lines
    // expected at the end.
    EXPECT_FALSE(computer.PrepareRemoteTempDir()) << "not connected";
    ASSERT_TRUE(computer.OpenConnections());
    PathObject temp;
    ASSERT_TRUE(computer.GetRemoteTempDir(temp));
    EXPECT_EQ(temp.GetDir(), "\\\\PC1\\C$\\instdir.tmp");
    EXPECT_FALSE(fs::exists(Root() / "network/PC1/drive_c/instdir.tmp"));
    EXPECT_TRUE(computer.PrepareRemoteTempDir());
    EXPECT_TRUE(fs::is_directory(Root() / "network/PC1/drive_c/instdir.tmp"));
    EXPECT_TRUE(computer.Disconnect());
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "NetComputer::Connect: temp path could not be created.",
                              "\tTemp path: ",
                          }));
}

TEST_F(NetComputerTest, ATestOfTheConnectionLeavesNothingBehind) {
    EXPECT_TRUE(NetComputer("PC1", "admin", "Secret#1").TestConnection());
    EXPECT_TRUE(platform::NetworkConnections().empty());
    EXPECT_FALSE(fs::exists(Root() / "network/PC1/drive_c/instdir.tmp"));
    EXPECT_TRUE(LogLines().empty());

    // Both fail in OpenConnections, so no folder is looked for; Disconnect runs all the same.
    EXPECT_FALSE(NetComputer("PC1", "admin", "Wrong#pw").TestConnection());
    EXPECT_FALSE(NetComputer("PC2", "admin", "Secret#1").TestConnection());
    EXPECT_TRUE(platform::NetworkConnections().empty());
    EXPECT_FALSE(LogMentions("Wrong#pw"));
}

TEST_F(NetComputerTest, ATestOfTheConnectionAnswersAsConnectAndKeepsAFolderThatWasThere) {
    const fs::path temp = Root() / "network/PC1/drive_c/instdir.tmp";
    // A file where the remote temp folder belongs: an install could not use the computer.
    {
        std::ofstream(temp) << "x";
    }
    // The file is not a directory, so preparing the folder fails; the wipe is skipped because it
    // needs both a successful preparation and a folder that was not there before.
    EXPECT_FALSE(NetComputer("PC1", "admin", "Secret#1").TestConnection());
    EXPECT_TRUE(platform::NetworkConnections().empty());
    EXPECT_TRUE(LogMentions("NetComputer::Connect: temp path could not be created."));

    // A folder that was there before the test stays, with what it holds.
    fs::remove(temp);
    // Replaces the file by a folder with content, which a wrong wipe would destroy.
    fs::create_directories(temp / "kept");
    EXPECT_TRUE(NetComputer("PC1", "admin", "Secret#1").TestConnection());
    EXPECT_TRUE(fs::is_directory(temp / "kept"));
    EXPECT_TRUE(platform::NetworkConnections().empty());
}

TEST_F(NetComputerTest, WrongPasswordIsLoggedWithoutThePassword) {
    NetComputer computer("PC1", "admin", "Wrong#pw");
    EXPECT_FALSE(computer.Connect());
    // Error 1326 is the Windows code for a failed logon.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "NetComputer::Connect: Could not connect to remote machine.",
                              "\tShare name: \\\\PC1",
                              "\tComputer name: PC1",
                              "\tError code: 1326",
                          }));
    EXPECT_FALSE(LogMentions("Wrong#pw"));
    // Nothing was connected and no share name was set, so a cancel that finds no connection counts
    // as success.
    EXPECT_TRUE(computer.Disconnect());
    EXPECT_TRUE(platform::NetworkConnections().empty());
}

TEST_F(NetComputerTest, AbsentComputerGives53) {
    NetComputer computer("PC2", "admin", "Secret#1");
    EXPECT_FALSE(computer.Connect());
    EXPECT_TRUE(LogMentions("\tError code: 53"));
    EXPECT_TRUE(computer.Disconnect());
}

TEST_F(NetComputerTest, FailingAdminShareLeavesNoConnectionAfterDisconnect) {
    // Only the share is made to fail, so the first connection and the registry read succeed before
    // Connect gives up.
    platform::InjectNetworkError("WNetAddConnection2", "\\\\PC1\\C$", platform::kErrorBadNetName);
    NetComputer computer("PC1", "admin", "Secret#1");
    EXPECT_FALSE(computer.Connect());
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "NetComputer::Connect: WNetAddConnection2 failed with code 67",
                              "\tShare name: \\\\PC1\\C$",
                              "\tComputer name: PC1",
                              "\tError code: 67",
                          }));
    EXPECT_EQ(platform::NetworkConnections().size(), 1u) << "the computer's connection stays";
    // The share name was already set, so its cancel is tried too and may find no connection.
    EXPECT_TRUE(computer.Disconnect());
    EXPECT_TRUE(platform::NetworkConnections().empty());
}

TEST_F(NetComputerTest, DisconnectFailureIsLogged) {
    NetComputer never("PC1", "", "");
    EXPECT_TRUE(never.Disconnect());
    NetComputer computer("PC1", "admin", "Secret#1");
    ASSERT_TRUE(computer.Connect());
    // Hits the second cancel only: the computer's connection is already dropped when the share's
    // fails with 5 (access denied).
    platform::InjectNetworkError("WNetCancelConnection2", "\\\\PC1\\C$", 5);
    EXPECT_FALSE(computer.Disconnect());
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "NetComputer::Disconnect: Could not disconnect from remote machine.",
                              "\tComputer name: PC1",
                              "\tError code: 5",
                          }));
    // On the retry the computer's cancel finds no connection, and Disconnect has to go on to the
    // share to drop what is left.
    EXPECT_TRUE(computer.Disconnect());
    EXPECT_TRUE(platform::NetworkConnections().empty());
}

// Covers a folder without a file name, a file on the share, a path that is already local and an
// empty computer name; the last two must come back unchanged.
TEST_F(NetComputerTest, AdminShareToLocalPath) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"\\\\pc1\\C$\\instdir.tmp\\", "C:\\instdir.tmp"},
        {"\\\\pc1\\C$\\instdir.tmp\\Install\\Remote.isf", "C:\\instdir.tmp\\Install\\Remote.isf"},
        {"C:\\instdir.tmp\\x.txt", "C:\\instdir.tmp\\x.txt"},
        {"\\\\\\C$\\x.txt", "\\\\\\C$\\x.txt"},
    };
    for (const auto& c : cases) {
        PathObject path(c.in);
        AdminShareToLocalPath(path);
        EXPECT_EQ(path.GetFullPath(), c.out) << c.in;
    }
}

// ---- Addresses of computers ----

// The local computer VANTREL-PC at 192.168.0.10 (then 10.0.0.10), knowing PC1.
class NetComputerAddressTest : public NetComputerTest {
  protected:
    // The order of the addresses matters, as the tests expect the first. PC1 resolves through the
    // host entry, the local name through the address list.
    void SetUp() override {
        NetComputerTest::SetUp();
        ChangeProfile([](platform::MachineProfile& profile) {
            profile.ipv4Addresses = {"192.168.0.10", "10.0.0.10"};
            profile.hosts = {"PC1=192.168.0.20"};
        });
    }

    // Every start-up of the sockets library was released: none is left open.
    static bool NoStartUpLeft() { return platform::WsaCleanup() == platform::kWsaNotInitialised; }
};

TEST_F(NetComputerAddressTest, RomoteHostGivesTheFirstAddressOfTheName) {
    const struct {
        const char* name;
        bool found;
        const char* address;
    } cases[] = {
        {"pc1", true, "192.168.0.20"},
        {"VANTREL-PC", true, "192.168.0.10"},
        {"OFFLINE", false, "untouched"},
        {"", true, "192.168.0.10"},
    };
    for (const auto& c : cases) {
        // Reset for each case, so that a failed lookup can be seen to leave it alone.
        CStdStr address = "untouched";
        // The empty name is a valid case: it resolves to the local computer, as with
        // gethostbyname.
        EXPECT_EQ(NetComputer::RomoteHost(c.name, address), c.found) << c.name;
        EXPECT_EQ(address, c.address) << c.name;
    }
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{"NetComputer::RomoteHost: gethostbyname failed."});
    // Asks by calling WsaCleanup itself, which would use up a start-up that was left open; hence
    // it comes last.
    EXPECT_TRUE(NoStartUpLeft());
}

TEST_F(NetComputerAddressTest, GetLocalMachineIPResolvesTheHostName) {
    EXPECT_EQ(NetComputer::GetLocalMachineIP(), "192.168.0.10");
    // One lookup with the local host name shows that the address comes by way of RomoteHost.
    EXPECT_EQ(platform::HostLookups(), std::vector<std::string>{"VANTREL-PC"});
    EXPECT_TRUE(LogLines().empty());
    EXPECT_TRUE(NoStartUpLeft());
}

TEST_F(NetComputerAddressTest, WithoutNameResolutionTheLocalAddressIsEmpty) {
    // The host name can still be read but resolves to nothing; the one log line comes from
    // RomoteHost, as GetLocalMachineIP adds none of its own.
    ChangeProfile([](platform::MachineProfile& profile) { profile.ipv4Addresses.clear(); });
    EXPECT_EQ(NetComputer::GetLocalMachineIP(), "");
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{"NetComputer::RomoteHost: gethostbyname failed."});
    EXPECT_TRUE(NoStartUpLeft());
}

// A failed start-up is not released: the release would end a start-up of another caller.
TEST_F(NetComputerAddressTest, AFailedStartUpIsLoggedAndEndsNoOtherStartUp) {
    // Stands for another caller's start-up; it must be made before start-ups are set to fail.
    ASSERT_EQ(platform::WsaStartup(0x0202), 0);
    platform::SetSocketsStartupFailing(true);
    CStdStr address = "untouched";
    EXPECT_FALSE(NetComputer::RomoteHost("PC1", address));
    EXPECT_EQ(address, "untouched");
    EXPECT_EQ(NetComputer::GetLocalMachineIP(), "");
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "NetComputer::RomoteHost: initial WinSock failed.",
                              "NetComputer::GetLocalMachineIP: initial WinSock failed.",
                          }));
    // A release by either failed call would have used up this start-up, and the cleanup would not
    // answer 0.
    EXPECT_EQ(platform::WsaCleanup(), 0) << "the caller's own start-up is still open";
    EXPECT_TRUE(NoStartUpLeft());
}

TEST_F(NetComputerTest, GenerateFromIniReadsTheComputerSections) {
    // Serves only to produce the scrambled text for the script below.
    IniSection scrambled("x");
    ASSERT_TRUE(CredentialScrambler::WriteValue(scrambled, "Password", "Secret#1"));
    CStdStr hex;
    scrambled.GetValue("EPassword", hex);
    // Five keys lead to two computers: Missing names no section, Empty has no computer name and
    // Second repeats PC1 in lower case. Alpha sorts before PC1 although it comes last in the file.
    ASSERT_TRUE(WriteFile("C:\\Temp\\script.isf",
                          "[Computer]\nFirst=1\nMissing=1\nEmpty=1\nSecond=1\nThird=1\n"
                          "[First]\nComputerName=PC1\nUserName=admin\nEPassword=" +
                              hex +
                              "\n"
                              "[Empty]\nUserName=nobody\n"
                              "[Second]\nComputerName=pc1\nUserName=other\n"
                              "[Third]\nComputerName=Alpha\n"));
    IniFile script(CStdStr("C:\\Temp\\script.isf"), false);
    NetComputerList list;
    ASSERT_TRUE(list.GenerateFromIni(&script));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front().GetName(), "Alpha");
    EXPECT_EQ(list.back().GetName(), "PC1");
    // The user is admin and not other, which shows that the first entry for PC1 was kept.
    EXPECT_EQ(list.back().GetUserName(), "admin");
    EXPECT_EQ(list.back().GetPassword(), "Secret#1");
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "NetComputerList::GenerateFromIni: Computer section Empty has no "
                              "computer!"}));

    NetComputerList none;
    EXPECT_FALSE(none.GenerateFromIni(nullptr));
    ASSERT_TRUE(WriteFile("C:\\Temp\\plain.isf", "[Other]\nA=1\n"));
    IniFile plain(CStdStr("C:\\Temp\\plain.isf"), false);
    EXPECT_FALSE(none.GenerateFromIni(&plain));
    EXPECT_TRUE(none.empty());
}

}  // namespace
