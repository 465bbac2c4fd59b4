/*
 * Checks the constant import tables without running the import. Two small counters walk a table up
 * to its empty-text end row and so give the sizes that the first test compares. The next tests
 * read chosen rows by position and compare them letter for letter, so inserting or moving a row
 * above them fails here. The last test walks whole tables and checks the shape of each row instead
 * of its content.
 */
#include "uninstalllog/OldUnstLogTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Tables = OldUnstLogTables;

// The rows before the end row, whose first text (the member given) is empty.
template <class Row>
size_t Rows(const Row* table, const char* const Row::*first) {
    size_t count = 0;
    // The member pointer lets one counter serve row types whose first field has different names,
    // such as oldName, oldSection and name. A table without its end row would send this loop past
    // the array.
    while (*(table[count].*first) != '\0') {
        ++count;
    }
    return count;
}

// The same count for a plain list of texts, where the element itself is the text and an empty
// string ends the list.
size_t Names(const char* const* table) {
    size_t count = 0;
    while (*table[count] != '\0') {
        ++count;
    }
    return count;
}

TEST(OldUnstLogTablesTest, TablesHaveTheirSizes) {
    // The count stops at the first empty text, so a row with an empty first text in the middle
    // would show up as a smaller number. With 81 rows the last usable position is 80, which the
    // next test reads.
    EXPECT_EQ(Rows(Tables::kOldSectionMap, &Tables::SectionRow::oldName), 81u);
    EXPECT_EQ(Names(Tables::kInstallerComponentPrefixes), 6u);
    EXPECT_EQ(Rows(Tables::kOldEntryMoves, &Tables::EntryMoveRow::oldSection), 26u);
    EXPECT_EQ(Rows(Tables::kOldShortcutMap, &Tables::ShortcutRow::name), 23u);
    EXPECT_EQ(Rows(Tables::kSchedulerKeyMap, &Tables::KeyRow::oldKey), 3u);
    EXPECT_EQ(Names(Tables::kOldStartSections), 6u);
}

// The rows that the import's behaviour rests on stand at their places.
TEST(OldUnstLogTablesTest, FixedRowsOfTheSectionMap) {
    static const struct {
        size_t position;
        const char* oldName;
        const char* newName;
    } kRows[] = {
        {0, "Uninstaller Files", "Uninstaller_FILES"},
        {1, "Uninstaller Registries", "Uninstaller_REG"},
        {2, "Uninstaller Registries_REG", "Uninstaller_REG"},
        {26, "Network Registry Entries", "network_REG"},
        {27, "Network Files", "network_FILES"},
        {28, "Network TCPIP Files", "tcpip_FILES"},
        {29, "Network IPX Files", "ipx_FILES"},
        {31, "Network P2P Client Files", "p2pclient_FILES"},
        {32, "Network P2P Server Files", "p2pserver_FILES"},
        {33, "Network DLC Files", "dlc_FILES"},
        {36, "Network Netware Files", "Netware_FILES"},
        {37, "Network UPS Files", "UPS_FILES"},
        {38, "Network Tivoli Files", "tivoli_FILES"},
        {49, "IconPath", "StartMenu"},
        {78, "SnapIns", "Tools"},
        {79, "Drivers_Files", "Uninstaller_Files"},
        {80, "Drivers_Reg", "Uninstaller_Reg"},
    };
    for (const auto& row : kRows) {
        // The comparison is case sensitive although the import looks names up ignoring case. It
        // therefore also pins spellings that end up in the log, such as "Uninstaller_Files" at 79
        // beside "Uninstaller_FILES" at 0.
        EXPECT_STREQ(Tables::kOldSectionMap[row.position].oldName, row.oldName) << row.position;
        EXPECT_STREQ(Tables::kOldSectionMap[row.position].newName, row.newName) << row.position;
    }
    EXPECT_STREQ(Tables::kInstallerComponentPrefixes[1], "Uninstaller");
    EXPECT_STREQ(Tables::kInstallerComponentPrefixes[2], "Tools");
}

TEST(OldUnstLogTablesTest, FixedRowsOfTheOtherTables) {
    const auto& moves = Tables::kOldEntryMoves;
    // Joining the four texts with "|" compares a row at once and keeps empty fields visible: row
    // 24, which deletes instead of moving, reads "Install|Printer||".
    EXPECT_EQ(std::string(moves[15].oldSection) + "|" + moves[15].oldKey + "|" +
                  moves[15].newSection + "|" + moves[15].newKey,
              "Install|SnapIns|Install|Tools,%s");
    EXPECT_EQ(std::string(moves[24].oldSection) + "|" + moves[24].oldKey + "|" +
                  moves[24].newSection + "|" + moves[24].newKey,
              "Install|Printer||");
    EXPECT_EQ(std::string(moves[25].oldSection) + "|" + moves[25].oldKey + "|" +
                  moves[25].newSection + "|" + moves[25].newKey,
              "Install|Tools|Install|Tools,%s");
    EXPECT_STREQ(Tables::kToolsGroupRow.section, "Tools");
    EXPECT_STREQ(Tables::kToolsGroupRow.group, "Install");
    EXPECT_STREQ(Tables::kToolsGroupRow.value, "1");
    EXPECT_STREQ(Tables::kOldShortcutMap[3].name, "UpdateSoftwareLink");
    EXPECT_STREQ(Tables::kOldShortcutMap[3].section, "Scheduler_START");
    EXPECT_STREQ(Tables::kOldShortcutMap[3].kind, "1");
    EXPECT_STREQ(Tables::kOldShortcutMap[4].name, "UpdateSoftwareFolder");
    EXPECT_STREQ(Tables::kOldShortcutMap[4].kind, "2");
    EXPECT_STREQ(Tables::kSchedulerKeyMap[0].oldKey, "schedulerscheduletaskname");
    EXPECT_STREQ(Tables::kSchedulerKeyMap[1].newKey, "SchedulerType");
    EXPECT_STREQ(Tables::kSchedulerKeyMap[2].oldKey, "_dir");
    EXPECT_STREQ(Tables::kSchedulerKeyMap[2].newKey, "BaseDir");
}

// Every shortcut row's kind is "1" or "2", and a template appears only where the installer name
// is meant to be filled in.
TEST(OldUnstLogTablesTest, RowsAreWellFormed) {
    for (const auto* row = Tables::kOldShortcutMap; *row->name != '\0'; ++row) {
        EXPECT_TRUE(std::strcmp(row->kind, "1") == 0 || std::strcmp(row->kind, "2") == 0)
            << row->name;
    }
    for (const auto* row = Tables::kOldSectionMap; *row->oldName != '\0'; ++row) {
        // A "%s" here would be out of place, because section names get their installer through the
        // prefix list, as in "Tools" to "Tools,ProdA".
        EXPECT_EQ(std::strstr(row->newName, "%"), nullptr) << row->oldName;
        EXPECT_NE(*row->newName, '\0') << row->oldName;
    }
    for (const auto* row = Tables::kOldEntryMoves; *row->oldSection != '\0'; ++row) {
        // New section and new key are either both empty (a deleting row) or both filled (a moving
        // row); a half-filled row fails.
        EXPECT_EQ(*row->newSection == '\0', *row->newKey == '\0') << row->oldKey;
    }
}

}  // namespace
