/*
 * Checks how network connections to a simulated computer are made, listed, refused and cancelled,
 * and what they open up. The fixture builds the computer PC1 as a folder image under the test's
 * root, so the connection calls, path mapping, registry and service manager in these tests work
 * against that one image. A test connects through a small helper, then compares the returned code,
 * and in places also the last error and the list of connections held. The last test shows the link
 * between the parts: a held connection is what lets the other calls reach the computer.
 */
#include "platform/Network.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/ServiceManager.h"
#include "platform/testsupport/MachineTest.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

class NetworkTest : public MachineTest {
  protected:
    // Makes the computer PC1 (drive C: fixed, D: a CD drive) that checks the account admin/pw.
    void SetUp() override {
        MachineTest::SetUp();
        MachineProfile profile;
        profile.computerName = "PC1";
        profile.logonUser = "admin";
        profile.logonPassword = "pw";
        ASSERT_TRUE(Machine::CreateImage(Root() / "network/PC1", profile));
    }

    // An account left out is passed as empty text, which asks for the connection without naming a
    // user or password.
    static uint32_t Connect(std::string_view name, std::string_view password = {},
                            std::string_view user = {}) {
        NetResource resource;
        resource.remoteName = std::string(name);
        return WNetAddConnection2(resource, password, user, 0);
    }

    // Connecting does not need this flag; it makes access to paths, registry and services depend
    // on a connection being held.
    static void RequireLogon() {
        Machine::Remote("PC1")->ChangeProfile([](MachineProfile& p) { p.logonRequired = 1; });
    }
};

TEST_F(NetworkTest, ConnectionsAreListedAndCancelled) {
    EXPECT_EQ(Connect("\\\\PC1", "pw", "Admin"), 0u);
    // No account is given, yet the list below shows Admin: the connection takes over the account
    // already used for this computer.
    EXPECT_EQ(Connect("\\\\pc1\\C$"), 0u);
    EXPECT_EQ(Connect("\\\\PC1", "pw", "ADMIN"), 0u);  // held once
    EXPECT_EQ(NetworkConnections(),
              (std::vector<NetworkConnection>{{"\\\\PC1", "Admin"}, {"\\\\pc1\\C$", "Admin"}}));
    // Cancelling ignores case too: the entry was made as \\pc1\C$ and is found as \\PC1\c$.
    EXPECT_EQ(WNetCancelConnection2("\\\\PC1\\c$", 0, true), 0u);
    EXPECT_EQ(WNetCancelConnection2("\\\\PC1", 0, true), 0u);
    EXPECT_EQ(WNetCancelConnection2("\\\\PC1", 0, true), kNerrUseNotFound);
    EXPECT_EQ(GetLastError(), kNerrUseNotFound);
    EXPECT_TRUE(NetworkConnections().empty());
}

TEST_F(NetworkTest, ConnectErrors) {
    struct Case {
        const char* name;
        const char* password;
        const char* user;
        uint32_t error;
    };
    // Only \\PC1 with the right account would succeed, so each row breaks one thing. The password
    // PW fails because, unlike the user name, it is compared with its case.
    const Case cases[] = {
        {"\\\\PC2", "pw", "admin", kErrorBadNetPath},
        {"\\\\PC1", "wrong", "admin", kErrorLogonFailure},
        {"\\\\PC1", "pw", "other", kErrorLogonFailure},
        {"\\\\PC1", "PW", "admin", kErrorLogonFailure},
        {"\\\\PC1\\D$", "", "", kErrorBadNetName},
        {"\\\\PC1\\E$", "", "", kErrorBadNetName},
        {"\\\\PC1\\print$", "", "", kErrorBadNetName},
        {"PC1", "", "", kErrorBadNetName},
        {"", "", "", kErrorInvalidParameter},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Connect(c.name, c.password, c.user), c.error) << c.name << " " << c.user;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    EXPECT_TRUE(NetworkConnections().empty());
}

TEST_F(NetworkTest, SecondAccountOnOneComputerIsRefused) {
    // With no user in the profile the made-up accounts are accepted, so the refusal below comes
    // from the clash of two users and not from a failed logon.
    Machine::Remote("PC1")->ChangeProfile([](MachineProfile& p) { p.logonUser.clear(); });
    EXPECT_EQ(Connect("\\\\PC1", "x", "first"), 0u);
    EXPECT_EQ(Connect("\\\\PC1\\C$", "y", "second"), kErrorSessionCredentialConflict);
    EXPECT_EQ(NetworkConnections().size(), 1u);
}

TEST_F(NetworkTest, InjectedErrorsHitOneCallOfOneName) {
    InjectNetworkError("WNetAddConnection2", "\\\\pc1\\c$", kErrorBadNetName);
    InjectNetworkError("WNetCancelConnection2", "*", kErrorAccessDenied);
    // The injected error is for the share's name, so connecting to the computer itself does not
    // use it up.
    EXPECT_EQ(Connect("\\\\PC1", "pw", "admin"), 0u);
    EXPECT_EQ(Connect("\\\\PC1\\C$"), kErrorBadNetName);
    EXPECT_EQ(Connect("\\\\PC1\\C$"), 0u);
    EXPECT_EQ(WNetCancelConnection2("\\\\PC1", 0, true), kErrorAccessDenied);
    EXPECT_EQ(WNetCancelConnection2("\\\\PC1", 0, true), 0u);
}

TEST_F(NetworkTest, ComputerAskingForLogonDeniesUntilConnected) {
    RequireLogon();
    // The folder is there on the host, so the empty path below can only mean that access was
    // refused.
    ASSERT_TRUE(fs::exists(Root() / "network/PC1/drive_c/Windows"));
    EXPECT_TRUE(platform::HostPath("\\\\PC1\\C$\\Windows").empty());
    RegKey key = kNullRegKey;
    EXPECT_EQ(ConnectRegistry("PC1", kHKeyLocalMachine, &key), kErrorAccessDenied);
    EXPECT_EQ(OpenSCManager("\\\\PC1", "", kScManagerAllAccess), kNullScHandle);
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    // Without an account the process's own is used, which the computer refuses.
    EXPECT_EQ(Connect("\\\\PC1\\C$"), kErrorLogonFailure);

    ASSERT_EQ(Connect("\\\\PC1", "pw", "admin"), 0u);
    EXPECT_EQ(platform::HostPath("\\\\PC1\\C$\\Windows"),
              (Root() / "network/PC1/drive_c/Windows").string());
    ASSERT_EQ(ConnectRegistry("PC1", kHKeyLocalMachine, &key), 0u);
    CloseRegKey(key);
    const ScHandle manager = OpenSCManager("\\\\PC1", "", kScManagerAllAccess);
    EXPECT_NE(manager, kNullScHandle);
    CloseServiceHandle(manager);

    // Access ends with the connection: the registry call that worked above is denied again.
    ASSERT_EQ(WNetCancelConnection2("\\\\PC1", 0, true), 0u);
    EXPECT_EQ(ConnectRegistry("PC1", kHKeyLocalMachine, &key), kErrorAccessDenied);
}

}  // namespace
