/*
 * Checks the caption fallback of button data, its initial values, and the colours and wildcard of
 * browse button data. The tests work on the data objects alone and make no button window. The
 * fixture matters most to the last test, which changes a system colour before it builds its data.
 */
#include "framework/controldata/ButtonData.h"

#include <gtest/gtest.h>

#include "framework/base/testsupport/GuiTest.h"
#include "framework/controldata/BrowseButtonData.h"
#include "platform/SystemColors.h"

namespace {

using ButtonDataTest = guitest::GuiTest;

TEST_F(ButtonDataTest, ALookWithoutACaptionOfItsOwnShowsTheNormalOne) {
    ButtonData data;
    data.SetCaption("Next");
    data.SetCaption(ButtonData::kSelected, "Next!");
    // Storing an empty caption is the same as giving none, so the disabled look is expected to
    // show "Next" below.
    data.SetCaption(ButtonData::kDisabled, "");
    EXPECT_EQ(data.GetCaption(ButtonData::kSelected), "Next!");
    // Look 3 does not borrow the caption of look 1, though both are selected; it falls straight
    // back to the normal one.
    EXPECT_EQ(data.GetCaption(ButtonData::kSelectedClicked), "Next");
    EXPECT_EQ(data.GetCaption(ButtonData::kDisabled), "Next");
    EXPECT_EQ(data.GetCaption(7), "Next");
    EXPECT_EQ(data.GetCaption(-1), "Next");
    // Look 0, and any other number, is the normal caption.
    data.SetCaption(ButtonData::kNormal, "Go");
    EXPECT_EQ(data.GetCaption(), "Go");
    data.SetCaption(9, "Run");
    EXPECT_EQ(data.GetCaption(ButtonData::kNormal), "Run");
    // Replacing the normal caption twice leaves a look's own caption alone.
    EXPECT_EQ(data.GetCaption(ButtonData::kSelected), "Next!");
}

TEST_F(ButtonDataTest, FreshDataIsASimpleButtonWithoutFlagsOrColours) {
    const ButtonData data;
    EXPECT_TRUE(data.IsSimple());
    EXPECT_FALSE(data.IsDefault());
    EXPECT_FALSE(data.HasMouseOverFocus());
    EXPECT_FALSE(data.IsFocusDotOnly());
    EXPECT_EQ(data.GetTextPosition(), wxPoint(0, 0));
    EXPECT_EQ(data.GetFocusRect(), wxRect(0, 0, 0, 0));
    // Running up to kColourCount takes in a colour added to the enum later.
    for (int colour = 0; colour < ButtonData::kColourCount; ++colour) {
        EXPECT_FALSE(data.GetColour(static_cast<ButtonData::Colour>(colour)).IsOk()) << colour;
    }
    EXPECT_TRUE(data.GetImage(ButtonData::kUpImage).empty());
}

TEST_F(ButtonDataTest, BrowseDataTakesTheSystemColoursAndAnEmptyWildcardMeansAll) {
    // This must come before the data is made, because the constructor reads the colours once.
    platform::SetSysColors({platform::kColorHighlight}, {platform::Rgb(1, 2, 3)});
    BrowseButtonData data;
    EXPECT_EQ(data.GetColour(ButtonData::kFaceColour), wxColour(212, 208, 200));
    EXPECT_EQ(data.GetColour(ButtonData::kFocusColour), wxColour(1, 2, 3));
    EXPECT_EQ(data.GetColour(ButtonData::kShadowColour), wxColour(128, 128, 128));
    EXPECT_FALSE(data.GetColour(ButtonData::kOutlineColour).IsOk());
    // The constructor sets no wildcard; "*.*" appears only once SetWildcard receives an empty
    // text.
    EXPECT_EQ(data.GetWildcard(), "");
    data.SetWildcard("");
    EXPECT_EQ(data.GetWildcard(), "*.*");
    data.SetWildcard("Text (*.txt)|*.txt");
    EXPECT_EQ(data.GetWildcard(), "Text (*.txt)|*.txt");
}

}  // namespace
