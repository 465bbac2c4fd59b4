/*
 * Checks the network browser against a small made-up network of two computers and three printers.
 * The fixture builds machine images and writes printer records into their registries, so the
 * browse reads them through its normal path. Each test then sets up an answer, or none, runs
 * SHBrowseForFolder and compares the result with the recorded calls.
 */
#include "platform/ShellBrowse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ConfigKey.h"
#include "platform/Machine.h"
#include "platform/Spooler.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

// The base SetUp must run first, since the images are created below the Root() it provides.
class ShellBrowseTest : public MachineTest {
  protected:
    // The computers pc2 and PC1 of the network; PC1 shares the printer "Laser Jet" as "Laser" and
    // keeps "Private" to itself, pc2 shares "Colour" under its own name.
    void SetUp() override {
        MachineTest::SetUp();
        // "pc2" is created before "PC1", so the expected order PC1, pc2 has to come from sorting
        // without regard to case, not from creation order.
        for (const char* name : {"pc2", "PC1"}) {
            MachineProfile profile;
            profile.computerName = name;
            ASSERT_TRUE(Machine::CreateImage(Root() / "network" / name, profile));
        }
        // The printer's name and share name differ here, which shows that the browse offers
        // "Laser" and not "Laser Jet".
        AddPrinter("PC1", "Laser Jet", "Laser", kPrinterAttributeShared);
        AddPrinter("PC1", "Private", "Private", 0);
        // The additional local bit checks that sharing is tested as one bit of the mask, not by
        // comparing the whole value.
        AddPrinter("pc2", "Colour", "Colour", kPrinterAttributeShared | kPrinterAttributeLocal);
    }

    static void AddPrinter(const std::string& computer, const std::string& name,
                           const std::string& share, uint32_t attributes) {
        ConfigKey key;
        ASSERT_EQ(key.CreateMachinePath(
                      computer, "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + name,
                      kKeyAllAccess),
                  0u);
        key.WriteText("Share Name", share);
        key.WriteDword("Attributes", attributes);
    }

    // EXPECT_EQ is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    static std::unique_ptr<ItemIdList> Network() {
        std::unique_ptr<ItemIdList> network;
        EXPECT_EQ(SHGetSpecialFolderLocation(0, kCsidlNetwork, &network), kSOk);
        return network;
    }
};

TEST_F(ShellBrowseTest, TheNetworkIsTheOnlySpecialFolder) {
    ASSERT_NE(Network(), nullptr);
    EXPECT_EQ(Network()->kind, ItemIdList::Kind::kNetwork);
    std::unique_ptr<ItemIdList> other;
    EXPECT_EQ(SHGetSpecialFolderLocation(0, 0x5, &other), kEInvalidArg);
    EXPECT_EQ(other, nullptr);
}

TEST_F(ShellBrowseTest, AComputerIsPickedByNameAndHasNoPath) {
    const std::unique_ptr<ItemIdList> network = Network();
    // The lower-case answer must still find "PC1", and the result must carry the computer's own
    // spelling.
    QueueNetworkBrowseAnswer("pc1");
    BrowseInfo info{0x20, network.get(), "Computers", kBifBrowseForComputer, ""};
    const std::unique_ptr<ItemIdList> chosen = SHBrowseForFolder(&info);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(*chosen, (ItemIdList{ItemIdList::Kind::kComputer, "PC1", ""}));
    EXPECT_EQ(info.displayName, "PC1");
    // SHGetPathFromIDList fails for an item outside the file system and empties the path.
    std::string path = "untouched";
    EXPECT_FALSE(SHGetPathFromIDList(*chosen, &path));
    EXPECT_EQ(path, "");

    // The whole call is compared: owner, title, flags and both items in sorted order, although
    // only one was picked.
    const NetworkBrowseCall call{
        0x20, "Computers", kBifBrowseForComputer, {{"PC1", "PC1"}, {"pc2", "pc2"}}};
    EXPECT_EQ(GetNetworkBrowseCalls(), std::vector<NetworkBrowseCall>{call});
}

TEST_F(ShellBrowseTest, PrintersAreTheComputersSharedOnes) {
    QueueNetworkBrowseAnswer("\\\\pc2\\COLOUR");
    // The null root stands for the network, so this covers the branch that the computer test does
    // not take.
    BrowseInfo info{0, nullptr, "Printers", kBifBrowseForPrinter | kBifNewDialogStyle, ""};
    const std::unique_ptr<ItemIdList> chosen = SHBrowseForFolder(&info);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(*chosen, (ItemIdList{ItemIdList::Kind::kPrinter, "pc2", "Colour"}));
    EXPECT_EQ(info.displayName, "Colour");
    std::string path;
    EXPECT_FALSE(SHGetPathFromIDList(*chosen, &path));

    ASSERT_EQ(GetNetworkBrowseCalls().size(), 1u);
    // "Private" is missing because its attributes are 0, although it has a share name.
    const std::vector<NetworkItem> items{{"\\\\PC1\\Laser", "Laser"},
                                         {"\\\\pc2\\Colour", "Colour"}};
    EXPECT_EQ(GetNetworkBrowseCalls()[0].items, items);
}

TEST_F(ShellBrowseTest, ACancelAnUnknownNameAndNoPresenterChooseNothing) {
    QueueNetworkBrowseAnswer(std::nullopt);
    QueueNetworkBrowseAnswer("PC9");
    // The three rounds differ by what is left in the queue: round 0 takes the cancel, round 1 the
    // unknown "PC9", and round 2 finds neither an answer nor a presenter. Each is recorded all the
    // same.
    for (int i = 0; i < 3; ++i) {
        // SHBrowseForFolder returns NULL when the user cancels; the display name stays.
        BrowseInfo info{0, nullptr, "", kBifBrowseForComputer, "untouched"};
        EXPECT_EQ(SHBrowseForFolder(&info), nullptr) << i;
        EXPECT_EQ(info.displayName, "untouched");
    }
    EXPECT_EQ(GetNetworkBrowseCalls().size(), 3u);
}

TEST_F(ShellBrowseTest, ThePresenterChoosesAnItemByName) {
    std::vector<NetworkBrowseCall> presented;
    SetNetworkBrowserPresenter([&](const NetworkBrowseCall& call) -> std::optional<std::string> {
        presented.push_back(call);
        // Index 1 is "pc2" because the items reach the presenter already sorted.
        return call.items[1].name;
    });
    BrowseInfo info{0, nullptr, "", kBifBrowseForComputer, ""};
    ASSERT_NE(SHBrowseForFolder(&info), nullptr);
    EXPECT_EQ(info.displayName, "pc2");
    ASSERT_EQ(presented.size(), 1u);
    // The presenter must receive exactly what is recorded, items included.
    EXPECT_EQ(presented, GetNetworkBrowseCalls());
}

}  // namespace
}  // namespace platform
