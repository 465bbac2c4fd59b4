#include "framework/controldata/ComputerBoxData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/NlsFile.h"
#include "framework/base/testsupport/GuiTest.h"
#include "platform/MessageBox.h"
#include "platform/Sockets.h"

namespace {

using platform::MessageBoxCall;

// The local computer VANTREL-PC at 192.168.0.10; the name resolution knows PC1 and PC1B, both at
// 192.168.0.20.
class ComputerBoxDataTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        ChangeProfile([](platform::MachineProfile& profile) {
            profile.computerName = "VANTREL-PC";
            profile.ipv4Addresses = {"192.168.0.10"};
            profile.hosts = {"PC1=192.168.0.20", "PC1B=192.168.0.20"};
        });
        ASSERT_TRUE(WriteFile("C:\\Config\\nls\\en.nls",
                              "[Global]\nAddRemoteErrorTitle=Add computer\n"
                              "AddRemoteError=This is the local computer.\n"));
        NlsFile::LoadFile("C:\\Config\\nls\\en.nls", "en");
    }

    // Adds the item, answering OK to a box that it may show.
    void Add(const char* item) {
        platform::QueueMessageBoxAnswer(platform::kIdOk);
        data_.AddItem(item);
    }

    // How many AddRemoteError boxes were shown, each checked to be the error box with OK.
    static size_t RefusalBoxes() {
        const std::vector<MessageBoxCall> calls = platform::GetMessageBoxCalls();
        for (const MessageBoxCall& call : calls) {
            EXPECT_EQ(call.text, "This is the local computer.");
            EXPECT_EQ(call.caption, "Add computer");
            EXPECT_EQ(call.flags & platform::kMbTypeMask, platform::kMbOk);
            EXPECT_EQ(call.flags & platform::kMbIconMask, platform::kMbIconHand);
        }
        return calls.size();
    }

    // The names looked up other than the local computer's own.
    static std::vector<std::string> RemoteLookups() {
        std::vector<std::string> names;
        for (const std::string& name : platform::HostLookups()) {
            if (name != "VANTREL-PC") {
                names.push_back(name);
            }
        }
        return names;
    }

    ComputerBoxData data_;
};

TEST_F(ComputerBoxDataTest, TheLocalComputerAndListedComputersAreRefused) {
    // The local computer, by name and by address: the error box, nothing added.
    Add("VANTREL-PC");
    Add("192.168.0.10|This computer");
    EXPECT_EQ(RefusalBoxes(), 2u);
    EXPECT_TRUE(data_.GetItems().empty());

    // An address is added without a look-up.
    platform::ResetSocketsForTests();
    Add("192.168.0.20");
    EXPECT_TRUE(RemoteLookups().empty());

    // Names that resolve to a listed address add nothing, whatever follows the "|".
    Add("PC1");
    Add("pc1b|x");
    Add("192.168.0.20|Office");
    EXPECT_EQ(RemoteLookups(), (std::vector<std::string>{"PC1", "pc1b"}));

    // Two computers that do not resolve are both kept; the same one twice is not.
    Add("OFF1");
    Add("OFF2|Second floor");
    Add("off1|again");
    EXPECT_EQ(data_.GetItems(),
              (std::vector<CStdStr>{"192.168.0.20", "OFF1", "OFF2|Second floor"}));
    EXPECT_EQ(RefusalBoxes(), 2u);
    for (const std::string& line : LogLines()) {
        EXPECT_EQ(line, "NetComputer::RomoteHost: gethostbyname failed.");
    }
}

TEST_F(ComputerBoxDataTest, WithoutTheSocketsLibraryTheNamesAreCompared) {
    platform::SetSocketsStartupFailing(true);
    Add("vantrel-pc|me");
    EXPECT_EQ(RefusalBoxes(), 1u);
    Add("OFF1");
    Add("PC1");
    Add("off1|again");
    EXPECT_EQ(data_.GetItems(), (std::vector<CStdStr>{"OFF1", "PC1"}));
    EXPECT_EQ(RefusalBoxes(), 1u);
    const std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "NetComputer::GetLocalMachineIP: initial WinSock failed.");
    EXPECT_EQ(lines[1], "NetComputer::RomoteHost: initial WinSock failed.");
}

TEST_F(ComputerBoxDataTest, TheTextBeforeTheFirstDotTellsANameFromAnAddress) {
    const struct {
        const char* item;
        const char* lookedUp;  // empty: taken as an address
    } cases[] = {
        {"192.168.0.30|Office", ""}, {"10.0.0.5", ""},
        {"PC1|Office", "PC1"},       {"server.example.com|x", "server.example.com"},
        {".hidden|x", ".hidden"},    {"1server.example", "1server.example"},
    };
    for (const auto& c : cases) {
        platform::ResetSocketsForTests();
        data_.ClearItems();
        Add(c.item);
        const std::vector<std::string> expected =
            *c.lookedUp ? std::vector<std::string>{c.lookedUp} : std::vector<std::string>{};
        EXPECT_EQ(RemoteLookups(), expected) << c.item;
        EXPECT_EQ(data_.GetItems(), std::vector<CStdStr>{c.item}) << c.item;
    }
    EXPECT_EQ(RefusalBoxes(), 0u);
}

}  // namespace
