#include "platform/Sockets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/LastError.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

using machinetest::kSentinel;

// The computer OFFICE-PC at 192.168.0.10 and 10.0.0.10, knowing the hosts PC1 (two addresses)
// and PC2.
class SocketsTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        ChangeProfile([](MachineProfile& profile) {
            profile.computerName = "OFFICE-PC";
            profile.ipv4Addresses = {"192.168.0.10", "10.0.0.10"};
            profile.hosts = {"PC1=192.168.0.20", "pc2 =192.168.0.30", "PC1=192.168.0.21",
                             "PC3=no address", "no equals sign"};
        });
        ASSERT_EQ(WsaStartup(0x0202), 0);
    }
};

struct LookupCase {
    const char* name;
    std::vector<std::string> addresses;  // empty: not found
};

// gethostbyname answers the local computer for no name and for its own name, the hosts the
// resolver knows, and WSAHOST_NOT_FOUND for any other name.
const LookupCase kLookups[] = {
    {"", {"192.168.0.10", "10.0.0.10"}},
    {"office-pc", {"192.168.0.10", "10.0.0.10"}},
    {"pc1", {"192.168.0.20", "192.168.0.21"}},
    {"PC1B", {}},
    {"PC2", {"192.168.0.30"}},
    {"PC3", {}},
    {"192.168.0.20", {}},
    {"no equals sign", {}},
};

TEST_F(SocketsTest, GetHostByNameAnswersTheLocalComputerAndTheListedHosts) {
    for (const LookupCase& c : kLookups) {
        std::vector<Ipv4Address> addresses{{9, 9, 9, 9}};
        SetLastError(kSentinel);
        const bool found = GetHostByName(c.name, &addresses);
        EXPECT_EQ(found, !c.addresses.empty()) << c.name;
        std::vector<std::string> texts;
        for (const Ipv4Address& address : addresses) {
            texts.push_back(InetNtoa(address));
        }
        EXPECT_EQ(texts, c.addresses) << c.name;
        if (!found) {
            EXPECT_EQ(GetLastError(), static_cast<uint32_t>(kWsaHostNotFound)) << c.name;
        }
    }
    EXPECT_EQ(HostLookups().size(), std::size(kLookups));
    EXPECT_EQ(HostLookups()[1], "office-pc");
}

TEST_F(SocketsTest, GetHostNameGivesTheComputerNameWhenItFits) {
    char buffer[16];
    std::memset(buffer, 'x', sizeof(buffer));
    ASSERT_TRUE(GetHostName(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "OFFICE-PC");

    // Nine characters and the NUL do not fit in nine: WSAEFAULT, the buffer untouched.
    std::memset(buffer, 'x', sizeof(buffer));
    SetLastError(kSentinel);
    EXPECT_FALSE(GetHostName(buffer, 9));
    EXPECT_EQ(GetLastError(), static_cast<uint32_t>(kWsaFault));
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_TRUE(GetHostName(buffer, 10));
}

TEST_F(SocketsTest, NothingIsAnsweredBeforeAStartUp) {
    ASSERT_EQ(WsaCleanup(), 0);
    char buffer[64] = "untouched";
    std::vector<Ipv4Address> addresses;
    // WSANOTINITIALISED for both calls; the look-up is not counted.
    EXPECT_FALSE(GetHostName(buffer, sizeof(buffer)));
    EXPECT_EQ(GetLastError(), static_cast<uint32_t>(kWsaNotInitialised));
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_FALSE(GetHostByName("PC1", &addresses));
    EXPECT_EQ(GetLastError(), static_cast<uint32_t>(kWsaNotInitialised));
    EXPECT_TRUE(HostLookups().empty());
}

TEST_F(SocketsTest, TheHostsListIsPartOfTheProfileText) {
    MachineProfile profile;
    profile.ApplyText("Hosts=PC1=192.168.0.20, PC1B=192.168.0.20\n");
    EXPECT_EQ(profile.hosts, (std::vector<std::string>{"PC1=192.168.0.20", "PC1B=192.168.0.20"}));
    MachineProfile again;
    again.ApplyText(profile.ToText());
    EXPECT_EQ(again, profile);
}

}  // namespace
}  // namespace platform
