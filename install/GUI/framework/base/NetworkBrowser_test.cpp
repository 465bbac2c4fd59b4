/*
 * Drives the real dialog with key presses, called directly and through the shell's browser. Each
 * test registers its keys with WhenReady before the call, because the call blocks until the dialog
 * closes.
 */
#include "framework/base/NetworkBrowser.h"

#include <gtest/gtest.h>

#include "framework/base/testsupport/GuiTest.h"
#include "platform/Machine.h"

namespace {

using NetworkBrowserTest = guitest::GuiTest;

const platform::NetworkBrowseCall kCall{
    0, "Choose a computer", platform::kBifBrowseForComputer, {{"PC1", "PC1"}, {"PC2", "PC2"}}};

TEST_F(NetworkBrowserTest, TheUserPicksAnItemWithTheKeyboard) {
    guitest::WhenReady([](wxTopLevelWindow& browser) {
        EXPECT_EQ(browser.GetTitle(), "Choose a computer");
        // The first row, PC1, is preselected, so one step down reaches PC2.
        guitest::PressKey(WXK_DOWN);
        guitest::PressKey(WXK_RETURN);
    });
    EXPECT_EQ(PresentNetworkBrowser(kCall), std::optional<std::string>("PC2"));
}

TEST_F(NetworkBrowserTest, EscapeChoosesNothing) {
    guitest::WhenReady([](wxTopLevelWindow&) { guitest::PressKey(WXK_ESCAPE); });
    EXPECT_EQ(PresentNetworkBrowser(kCall), std::nullopt);
}

TEST_F(NetworkBrowserTest, TheInstalledPresenterAnswersTheShellsBrowser) {
    InstallNetworkBrowserPresenter();
    platform::MachineProfile profile;
    profile.computerName = "PC1";
    // Puts a machine on the test's network, so that the browse has PC1 to offer.
    ASSERT_TRUE(platform::Machine::CreateImage(Root() / "network/PC1", profile));
    // Enter alone takes the preselected row.
    guitest::WhenReady([](wxTopLevelWindow&) { guitest::PressKey(WXK_RETURN); });
    platform::BrowseInfo info;
    info.flags = platform::kBifBrowseForComputer;
    EXPECT_NE(platform::SHBrowseForFolder(&info), nullptr);
    EXPECT_EQ(info.displayName, "PC1");
}

}  // namespace
