/*
 * Builds small font files in a package folder, runs font lines over them and checks the four
 * traces of an installed font: the copied file, the session's font table, the value under the
 * Fonts key and the uninstall log. WriteFont() makes the sources, FontsValue() reads the registry
 * back, and Items() lists what was logged for the group. The failing cases check that the font
 * table or the uninstall log stays free of fonts that were not registered.
 */
#include "actions/RegisterFontsAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/testsupport/ActionTestSupport.h"
#include "core/Registry.h"
#include "core/testsupport/FontTestSupport.h"
#include "platform/Fonts.h"
#include "platform/Machine.h"
#include "platform/Registry.h"

namespace {

using fonttest::BuildFont;
using fonttest::kPlatformMac;
using fonttest::kPlatformWindows;

constexpr char kFontsFolder[] = "C:\\WINDOWS\\Fonts\\";
const std::string kFontsKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// The constructor clears the vector it receives, so the fields come in by value.
std::unique_ptr<RegisterFontsAction> Line(std::vector<CStdStr> fields) {
    return std::make_unique<RegisterFontsAction>(fields);
}

// The Fonts value of that name; "<missing>" when absent.
std::string FontsValue(const std::string& key, const std::string& name) {
    Registry registry;
    RegistryValue value;
    if (!registry.ReadValue("HKLM", key, name, value)) {
        // Marker texts instead of a failure let a plain comparison show whether the value was
        // absent or had the wrong type.
        return "<missing>";
    }
    return value.type == RegistryValue::kString ? std::string(value.text) : "<not a string>";
}

class RegisterFontsActionTest : public actiontest::ActionTest {
  protected:
    void SetUp() override {
        actiontest::ActionTest::SetUp();
        // The uninstall log files its entries under the current group; the tests ask Items() for
        // "Fonts".
        GetUninstallLog().SetCurrentGroup("Fonts");
    }
    // A font file in the package folder with Windows (UTF-16BE) name records.
    static void WriteFont(const std::string& name, const std::string& family,
                          const std::string& subfamily) {
        std::vector<fonttest::NameRecord> records;
        // An empty argument leaves the record out altogether, so a test can make a font with no
        // family record rather than one with an empty text.
        if (!family.empty()) {
            records.push_back({kPlatformWindows, 1, family});
        }
        if (!subfamily.empty()) {
            records.push_back({kPlatformWindows, 2, subfamily});
        }
        // A fatal assertion needs a void function and ends only this helper, not the test that
        // called it.
        ASSERT_TRUE(WriteFile("C:\\Pkg\\" + name, BuildFont(records)));
    }
};

TEST_F(RegisterFontsActionTest, AFontIsCopiedAddedFromItsCopyAndRegisteredUnderItsName) {
    WriteFont("ex.ttf", "Example Sans", "Bold");
    auto action = Line({"C:\\Pkg\\ex.ttf", kFontsFolder});
    EXPECT_EQ(action->GetWeight(), 1);
    EXPECT_TRUE(action->Perform());
    EXPECT_EQ(action->GetFontNameMember(), "Example Sans Bold");
    EXPECT_EQ(FontsValue(kFontsKey, "Example Sans Bold"), "ex.ttf");
    // The path is the installed copy, not the one in the package folder.
    EXPECT_EQ(platform::GetFontResources(),
              (std::vector<std::string>{"C:\\WINDOWS\\Fonts\\ex.ttf"}));
    EXPECT_EQ(Items(kItemRegValue, "Fonts"),
              (std::vector<std::string>{"HKLM," + kFontsKey + ",Example Sans Bold"}));
    EXPECT_EQ(Items(kItemFile, "Fonts"), (std::vector<std::string>{"C:\\WINDOWS\\Fonts\\ex.ttf"}));
}

TEST_F(RegisterFontsActionTest, TheSubfamilyIsAddedUnlessItIsRegular) {
    const struct {
        const char* subfamily;
        const char* fontName;
    } cases[] = {
        {"Bold", "Example Sans Bold"},
        {"Regular", "Example Sans"},
        {"REGULAR", "Example Sans"},
        {"", "Example Sans "},
    };
    for (const auto& c : cases) {
        WriteFont("ex.ttf", "Example Sans", c.subfamily);
        auto action = Line({"C:\\Pkg\\ex.ttf", kFontsFolder});
        // The old text must be replaced completely, not added to.
        CStdStr fontName = "sentinel";
        // Called directly, so the name is read from the package file and nothing has to be copied.
        action->GetFontName("C:\\Pkg\\ex.ttf", fontName);
        EXPECT_EQ(fontName, c.fontName) << c.subfamily;
    }
    // 8-bit records are read as they are.
    ASSERT_TRUE(WriteFile("C:\\Pkg\\mac.ttf",
                          BuildFont({{kPlatformMac, 1, "Mac Sans"}, {kPlatformMac, 2, "Italic"}})));
    CStdStr fontName;
    Line({"C:\\Pkg\\mac.ttf", kFontsFolder})->GetFontName("C:\\Pkg\\mac.ttf", fontName);
    EXPECT_EQ(fontName, "Mac Sans Italic");
}

TEST_F(RegisterFontsActionTest, AFontWithoutAFamilyNameIsNotRegistered) {
    WriteFont("anon.ttf", "", "Bold");
    // One file is a font without a family record, the other no font at all; both end with an empty
    // name and the same log line.
    ASSERT_TRUE(WriteFile("C:\\Pkg\\junk.ttf", "not a font at all"));
    for (const char* name : {"anon.ttf", "junk.ttf"}) {
        EXPECT_FALSE(Line({std::string("C:\\Pkg\\") + name, kFontsFolder})->Perform()) << name;
        // The logged path lies in the Fonts folder, which shows that the copy is made before the
        // name is read.
        EXPECT_TRUE(Logged(std::string("RegisterFontsAction::RegisterFont: no family name in the "
                                       "font file C:\\WINDOWS\\Fonts\\") +
                           name + "."))
            << name;
    }
    EXPECT_TRUE(platform::GetFontResources().empty());
    EXPECT_TRUE(Items(kItemRegValue, "Fonts").empty());
}

TEST_F(RegisterFontsActionTest, AWildcardRegistersEveryFontItMatches) {
    WriteFont("a.ttf", "Alpha", "Regular");
    WriteFont("b.ttf", "Beta", "Bold");
    WriteFont("c.ttf", "", "");
    // A folder whose name fits the pattern must be skipped. Of the four matches, c.ttf has no name
    // and sub.ttf is no file, so two fonts remain, and the line still succeeds.
    ASSERT_TRUE(MakeDirs("C:\\Pkg\\sub.ttf"));
    EXPECT_TRUE(Line({"C:\\Pkg\\*.ttf", kFontsFolder})->Perform());
    EXPECT_EQ(FontsValue(kFontsKey, "Alpha"), "a.ttf");
    EXPECT_EQ(FontsValue(kFontsKey, "Beta Bold"), "b.ttf");
    EXPECT_EQ(platform::GetFontResources().size(), 2u);
    EXPECT_EQ(Items(kItemRegValue, "Fonts").size(), 2u);

    // A wildcard that matches nothing fails before any copy is tried.
    EXPECT_FALSE(Line({"C:\\Pkg\\*.otf", kFontsFolder})->Perform());
    EXPECT_TRUE(Logged("RegisterFontsAction::Perform: Source path is invalid: C:\\Pkg\\*.otf"));
}

TEST_F(RegisterFontsActionTest, AMissingSourceFailsToAddTheFont) {
    EXPECT_FALSE(Line({"C:\\Pkg\\missing.ttf", kFontsFolder})->Perform());
    // The log speaks of adding the font, not of a missing family name, because there is no file to
    // read a name from.
    EXPECT_TRUE(Logged("RegisterFontsAction::RegisterFont: failed to add font resource."));
    EXPECT_TRUE(Items(kItemRegValue, "Fonts").empty());
}

TEST_F(RegisterFontsActionTest, OnWindows9xTheFontGoesUnderTheWindowsKey) {
    // Has to come before Perform(), which picks the registry key for the Windows family in use.
    UseWindows(machinetest::kWin98);
    WriteFont("ex.ttf", "Example Sans", "Bold");
    EXPECT_TRUE(Line({"C:\\Pkg\\ex.ttf", kFontsFolder})->Perform());
    EXPECT_EQ(
        FontsValue("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts", "Example Sans Bold"),
        "ex.ttf");
}

}  // namespace
