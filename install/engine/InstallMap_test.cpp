/*
 * Checks InstallMap by writing small map files into the configuration folder, reading them and
 * looking names up again. ReadMap fills the fixture's map_; the test of failing files makes a
 * fresh map for each text instead. Pointer comparisons show which names share a CifFile, and file
 * names show which line won. Freeing itself is left to AddressSanitizer.
 */
#include "engine/InstallMap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "script/testsupport/ProductTestSupport.h"

namespace {

using producttest::kConfigDir;
using ::testing::ElementsAre;

class InstallMapTest : public producttest::ProductTest {
  protected:
    // Writes install.map into the Config folder and reads it into map_.
    bool ReadMap(const std::string& text) {
        const std::string path = std::string(kConfigDir) + "\\install.map";
        EXPECT_TRUE(WriteFile(path, text));
        return map_.Read(PathObject(path), ConfigFolder());
    }
    static PathObject ConfigFolder() {
        PathObject folder;
        folder.SetDir(kConfigDir);
        return folder;
    }

    InstallMap map_;
};

TEST_F(InstallMapTest, ALaterLineOfTheSameNameReplacesTheEntry) {
    ASSERT_TRUE(ReadMap("[Components]\nPrinter=base.cif\nPRINTER=other.cif\n"));
    EXPECT_THAT(map_.GetNames(), ElementsAre("printer"));
    ASSERT_NE(map_.GetCif("Printer"), nullptr);
    EXPECT_EQ(map_.GetCif("pRiNtEr")->GetFileName(), std::string(kConfigDir) + "\\other.cif");
}

TEST_F(InstallMapTest, NamesOfOneFileShareOneCifFreedOnce) {
    // base.cif and BASE.CIF give paths that differ in case alone, so B finds the object made for
    // A. The line without a value adds no entry.
    ASSERT_TRUE(ReadMap("[Components]\nA=base.cif\nB=BASE.CIF\nC=c.cif\nEmpty=\n"));
    EXPECT_THAT(map_.GetNames(), ElementsAre("a", "b", "c"));
    EXPECT_EQ(map_.GetCif("a"), map_.GetCif("B"));
    EXPECT_NE(map_.GetCif("a"), map_.GetCif("c"));
    EXPECT_EQ(map_.GetCif("Unknown"), nullptr);
    EXPECT_EQ(map_.GetCif("Empty"), nullptr);
    EXPECT_FALSE(map_.GetCif("a")->IsInitialized());
}

// A replaced entry's CIF that no other entry holds is freed (ASan reports a leak otherwise); one
// still held by another entry stays usable.
TEST_F(InstallMapTest, AReplacedEntryFreesItsCifUnlessAnotherEntryHoldsIt) {
    // A moves from one.cif to three.cif and nothing else holds one.cif, so that object goes. B
    // moves from two.cif to four.cif, but C still points to two.cif, so that object must survive.
    ASSERT_TRUE(
        ReadMap("[Components]\nA=one.cif\nB=two.cif\nC=two.cif\nA=three.cif\nB=four.cif\n"));
    EXPECT_EQ(map_.GetCif("a")->GetFileName(), std::string(kConfigDir) + "\\three.cif");
    EXPECT_EQ(map_.GetCif("b")->GetFileName(), std::string(kConfigDir) + "\\four.cif");
    EXPECT_EQ(map_.GetCif("c")->GetFileName(), std::string(kConfigDir) + "\\two.cif");
    PathObject one = ConfigFolder();
    one.SetName("one.cif");
    EXPECT_EQ(map_.findCifFile(one), nullptr);
}

TEST_F(InstallMapTest, MissingOrEmptyComponentsSectionFailsWithTheMapPath) {
    // The three texts are a file without the section, a section without lines and an empty file.
    for (const char* text : {"[Other]\nA=a.cif\n", "[Components]\n", ""}) {
        InstallMap map;
        const std::string path = std::string(kConfigDir) + "\\install.map";
        ASSERT_TRUE(WriteFile(path, text));
        ClearLog();
        EXPECT_FALSE(map.Read(PathObject(path), ConfigFolder())) << text;
        EXPECT_THAT(LogLines(),
                    ElementsAre("InstallMap::Read: Missing 'Components' section in map file : "
                                "File = " +
                                path))
            << text;
    }
}

TEST_F(InstallMapTest, TheCommonCifAnswersEveryName) {
    ASSERT_TRUE(ReadMap("[Components]\nA=a.cif\n"));
    auto* common = new CifFile(true);  // owned by the map from SetCommonCif on
    map_.SetCommonCif(common);
    EXPECT_EQ(map_.GetCif("a"), common);
    EXPECT_EQ(map_.GetCif("anything"), common);
    EXPECT_EQ(map_.findCifFile(PathObject("C:\\x.cif")), common);
    // A second common CIF frees the first, which no entry holds.
    map_.SetCommonCif(new CifFile(true));
    // The second object is allocated before SetCommonCif frees the first, so their addresses
    // differ. common now dangles and may be compared but not dereferenced.
    EXPECT_NE(map_.GetCif("a"), common);
}

}  // namespace
