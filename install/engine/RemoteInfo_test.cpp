/*
 * Runs RemoteInfo through its whole life: written with a restricted access list, refused to a
 * stranger, read back by the service and deleted. The tests look at the raw text of the file as
 * well as at the getters, since the round trip alone would not show whether the credentials were
 * scrambled. Access is checked by impersonating users of the platform layer.
 */
#include "engine/RemoteInfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/testsupport/LogTestSupport.h"
#include "platform/FileSecurity.h"
#include "platform/Security.h"
#include "remote/CredentialScrambler.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kPath[] = "C:\\instdir.tmp\\Remote.inf";

class RemoteInfoTest : public logtest::LogTest {
  protected:
    void SetUp() override {
        LogTest::SetUp();
        ASSERT_TRUE(MakeDirs("C:\\instdir.tmp"));
    }
    static void Fill(RemoteInfo& info) {
        info.SetInstallerPath("C:\\instdir.tmp\\Install\\x86\\Installgui.exe /I:C:\\x.isf");
        info.SetUserName("Admin");
        // The blank and the =, ; and # have a meaning in INI files, so reading this password back
        // shows that such characters survive the storing.
        info.SetPassword("Pa ss=w;rd#1");
    }
};

TEST_F(RemoteInfoTest, WritesScrambledCredentialsForAdministratorsAndSystemOnly) {
    RemoteInfo info;
    Fill(info);
    ASSERT_TRUE(info.Write(kPath));
    const std::string text = ReadFile(kPath);
    EXPECT_THAT(text, HasSubstr("[Info]"));
    EXPECT_THAT(text, HasSubstr("InstallerPath=C:\\instdir.tmp\\Install\\x86\\Installgui.exe "
                                "/I:C:\\x.isf"));
    EXPECT_THAT(text, HasSubstr("ProgressPath="));
    EXPECT_THAT(text, HasSubstr("EUserName="));
    EXPECT_THAT(text, HasSubstr("EPassword="));
    EXPECT_THAT(text, Not(HasSubstr("Pa ss=w;rd#1")));
    // The = in front makes this look for the name as a plain value, as in "UserName=Admin".
    EXPECT_THAT(text, Not(HasSubstr("=Admin")));

    platform::Acl acl;
    ASSERT_TRUE(platform::GetFileSecurity(kPath, &acl));
    // Two allow entries with full file access (0x1f01ff): the Administrators group (S-1-5-32-544),
    // then Local System (S-1-5-18), in the order in which Write lists them.
    EXPECT_EQ(platform::AclToSddl(acl), "D:(A;;0x1f01ff;;;S-1-5-32-544)(A;;0x1f01ff;;;S-1-5-18)");
    // Windows: an open for FILE_READ_DATA by a token that no entry grants it fails with 5.
    platform::ImpersonateUser("guest", {"Users"});
    EXPECT_EQ(platform::CheckFileSecurity(kPath, platform::kFileReadData), 5u);
    // Refused at the access check, before anything is loaded, so the password stays empty.
    RemoteInfo stranger;
    EXPECT_FALSE(stranger.ReadAndDelete(kPath));
    EXPECT_TRUE(stranger.GetPassword().empty());
    platform::RevertToSelf();
    platform::ImpersonateUser("SYSTEM", {"SYSTEM"});
    EXPECT_EQ(platform::CheckFileSecurity(kPath, platform::kFileReadData), 0u);
    platform::RevertToSelf();
}

TEST_F(RemoteInfoTest, TheServiceReadsItBackAndDeletesIt) {
    RemoteInfo written;
    Fill(written);
    ASSERT_TRUE(written.Write(kPath));
    RemoteInfo read;
    ASSERT_TRUE(read.ReadAndDelete(kPath));
    EXPECT_EQ(read.GetInstallerPath(), written.GetInstallerPath());
    EXPECT_EQ(read.GetUserName(), "Admin");
    EXPECT_EQ(read.GetPassword(), "Pa ss=w;rd#1");
    EXPECT_FALSE(std::filesystem::exists(HostPath(kPath)));
    // The first read deleted the file, so the same object fails on a second one.
    EXPECT_FALSE(read.ReadAndDelete(kPath)) << "gone";
}

TEST_F(RemoteInfoTest, NothingIsWrittenWithoutInstallerPathOrWithUnstorableCredentials) {
    RemoteInfo empty;
    // A credential alone is not enough: without an installer path Write returns before it creates
    // the file.
    empty.SetPassword("x");
    EXPECT_FALSE(empty.Write(kPath));
    EXPECT_FALSE(std::filesystem::exists(HostPath(kPath)));

    RemoteInfo info;
    Fill(info);
    // Looks for a byte from 128 to 255 that the scrambler refuses after "pw", instead of fixing
    // one here, so the test does not depend on which bytes those are.
    std::string bad;
    for (int byte = 128; byte < 256 && bad.empty(); ++byte) {
        std::string scrambled;
        if (!CredentialScrambler::Scramble("pw" + std::string(1, static_cast<char>(byte)), 2,
                                           scrambled)) {
            bad = std::string(1, static_cast<char>(byte));
        }
    }
    // Were every byte accepted, the rest would test an ordinary password.
    ASSERT_FALSE(bad.empty());
    info.SetPassword("pw" + bad);
    EXPECT_FALSE(info.Write(kPath));
    EXPECT_FALSE(std::filesystem::exists(HostPath(kPath)));
    // The refusal is logged with the path, and the password must not appear in that message.
    EXPECT_THAT(ReadFile(logtest::kLogPath), Not(HasSubstr("pw" + bad)));
}

}  // namespace
