/*
 * Checks the record at two levels. The first tests feed text straight to Parse and Line, covering
 * good lines, cut ends, bad lines and escapes. The others drive whole runs through UninstallLog on
 * real files: a run that finishes, one killed by a signal, one that never saves, damaged record
 * files, and a second log object that changes the log in the middle of a run. Run and
 * WriteEarlierLog set up the same contents for several of them, so that the expected dumps can be
 * compared as plain text.
 */
#include "uninstalllog/LogRecord.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/CStdStringList.h"
#include "uninstalllog/UninstallLog.h"
#include "uninstalllog/testsupport/UninstallLogTestSupport.h"

namespace {

using ulogtest::Crlf;
using ulogtest::Dump;
using Entry = LogRecord::Entry;

// --- The file's lines -------------------------------------------------------------------------

struct ParseCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    std::string text;
    // What Parse must return: the number of the first bad line, from 1, or 0 when the text is
    // readable.
    size_t badLine;
    std::vector<Entry> entries;
};

class LogRecordParseTest : public ::testing::TestWithParam<ParseCase> {};

// The list starts with one entry, so that a failing Parse is seen to restore the list rather than
// clear it.
TEST_P(LogRecordParseTest, ReadsTheEntriesOrNamesTheFirstBadLine) {
    // Entries read before stay; a bad record adds none.
    std::vector<Entry> entries = {{"Kept", "a", "1"}};
    EXPECT_EQ(LogRecord::Parse(GetParam().text, &entries), GetParam().badLine);
    std::vector<Entry> expected = {{"Kept", "a", "1"}};
    expected.insert(expected.end(), GetParam().entries.begin(), GetParam().entries.end());
    EXPECT_EQ(entries, expected);
}

// Texts with NUL bytes are built with a length, as a plain literal would end at the first one: in
// RoomSetAside 6 bytes of line and 3 of room make 9. TooFewFields and EscapedNul have a good first
// line and still expect no entry, because the bad second line takes it back. Escapes has
// lower-case digits and "%3d", which Line does not write but Parse accepts.
INSTANTIATE_TEST_SUITE_P(
    Texts, LogRecordParseTest,
    ::testing::Values(
        ParseCase{"Empty", "", 0, {}},
        ParseCase{"TwoLines",
                  "Install\tUtility,Prod\t1\nUtility_Files,Prod\tC:\\u.exe\t\n",
                  0,
                  {{"Install", "Utility,Prod", "1"}, {"Utility_Files,Prod", "C:\\u.exe", ""}}},
        ParseCase{"Escapes", "S%25\tN%09%0a\tV%0D%3d\n", 0, {{"S%", "N\t\n", "V\r="}}},
        // A kill cuts the last line, and leaves the room that the writer set aside.
        ParseCase{"LastLineCutShort", "A\tb\t1\nA\tc", 0, {{"A", "b", "1"}}},
        ParseCase{"RoomSetAside", std::string("A\tb\t1\n\0\0\0", 9), 0, {{"A", "b", "1"}}},
        ParseCase{"CutLineAndRoom", std::string("A\tb\t1\nA\t\0\0", 10), 0, {{"A", "b", "1"}}},
        // Anything else unreadable makes the whole record unreadable.
        ParseCase{"TooFewFields", "A\tb\t1\nA\tb\nA\tc\t1\n", 2, {}},
        ParseCase{"TooManyFields", "A\tb\t1\t2\n", 1, {}},
        ParseCase{"EmptySection", "\tb\t1\n", 1, {}}, ParseCase{"EmptyName", "A\t\t1\n", 1, {}},
        ParseCase{"RawCarriageReturn", "A\tb\t1\r\n", 1, {}},
        ParseCase{"NulInALine", std::string("A\tb\0\t1\n", 7), 1, {}},
        ParseCase{"EscapeCutShort", "A\tb\t1%2\n", 1, {}},
        ParseCase{"EscapeNotHex", "A\tb\t%G1\n", 1, {}},
        ParseCase{"EscapedNul", "A\tb\t1\nA\tc%00d\t1\n", 2, {}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST(LogRecordLineTest, EveryByteButNulReadsBackAsWritten) {
    std::string text;
    for (int c = 1; c < 256; ++c) {
        text += static_cast<char>(c);
    }
    // The section holds a tab and the value ends in "%", so escaping is tried in each of the three
    // fields and at the very end of one.
    const std::string line = LogRecord::Line("Sec\ttion", text, text + "%");
    // The second tab is also the last one, so the tabs inside the texts were all escaped; the next
    // check shows the same for LF.
    EXPECT_EQ(line.find('\t', line.find('\t') + 1) + 1, line.rfind('\t') + 1);
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    std::vector<Entry> entries;
    EXPECT_EQ(LogRecord::Parse(line, &entries), 0u);
    EXPECT_EQ(entries, (std::vector<Entry>{{"Sec\ttion", text, text + "%"}}));
}

// --- The record of a run ----------------------------------------------------------------------

class LogRecordRunTest : public ulogtest::UninstallLogTest {
  protected:
    static std::string RecordPath() { return UninstallLog::GetRecordPath().GetFullPath(); }

    // A run of ProdA that logs its component's items; with recordAhead each item goes on the
    // record before it is logged, as the actions do.
    static void Run(UninstallLog& log, bool recordAhead) {
        log.SetInstaller("ProdA");
        ASSERT_TRUE(log.AddComponent("Tools", "Install", false));
        log.SetSpecialValue("Tools", "BaseDir", "C:\\Tools");
        for (const char* file : {"C:\\Tools\\a.exe", "C:\\Tools\\b.dll"}) {
            if (recordAhead) {
                log.RecordItem(kItemFile, "Tools", file);
            }
            ASSERT_TRUE(log.AddItem(kItemFile, "Tools", file));
        }
        // This item is recorded but never added to the log, like one whose making was cut off. It
        // tells the sources apart: it shows up in a log only when the record was folded in.
        if (recordAhead) {
            log.RecordItem(kItemRegValue, "Tools", "HKLM,Software\\Tools,Path");
        }
    }

    // The log that an earlier, finished run left.
    static void WriteEarlierLog() {
        UninstallLog log(UninstallLog::kModeNoRead);
        log.SetInstaller("ProdB");
        ASSERT_TRUE(log.Load(false, false));
        ASSERT_TRUE(log.AddComponent("Other", "Install", false));
        ASSERT_TRUE(log.Save());
    }
};

// The recorded run has one item more on its record than in its log, so equal files also show that
// RecordItem leaves the log itself alone.
TEST_F(LogRecordRunTest, AFinishedRunLeavesTheSameLogFileAsARunWithoutRecordAndNoRecord) {
    WriteEarlierLog();
    {
        UninstallLog log(UninstallLog::kModeNoRead);
        ASSERT_TRUE(log.Load(true, true));
        Run(log, false);
        ASSERT_TRUE(log.Save());
    }
    const std::string withoutRecord = ReadFile(UlfPath());

    WriteEarlierLog();
    UninstallLog log(UninstallLog::kModeNoRead);
    ASSERT_TRUE(log.Load(true, true));
    log.BeginRecord();
    Run(log, true);
    ASSERT_TRUE(log.Save());
    // Saving alone does not delete the record; EndRecord does, once the log is saved.
    EXPECT_TRUE(Exists(RecordPath()));
    log.EndRecord();
    EXPECT_EQ(ReadFile(UlfPath()), withoutRecord);
    EXPECT_FALSE(Exists(RecordPath()));
}

TEST_F(LogRecordRunTest, ARunKilledBeforeItsSaveIsFoldedIntoTheNextLoad) {
    WriteEarlierLog();
    const std::string earlier = ReadFile(UlfPath());
    // The run happens in a child process, because only a real kill skips the destructors that
    // would close the record and give its room back.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        UninstallLog log(UninstallLog::kModeNoRead);
        log.Load(true, false);
        log.BeginRecord();
        Run(log, true);
        // Also keeps the child from going on into the parent's checks below.
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    // The killed run never saved, so whatever the next load finds of it can come only from the
    // record.
    EXPECT_EQ(ReadFile(UlfPath()), earlier);

    // The next run reads the killed run's items, and only its end's save makes the record go.
    UninstallLog log(UninstallLog::kModeNoRead);
    ASSERT_TRUE(log.Load(true, true));
    log.BeginRecord();
    const std::string folded = Dump(log);
    EXPECT_EQ(folded,
              "[Install]\nOther,ProdB=1\nTools,ProdA=1\n\n"
              "[Tools_Special,ProdA]\nBaseDir=C:\\Tools\n\n"
              "[Tools_Files,ProdA]\nC:\\Tools\\a.exe=1\nC:\\Tools\\b.dll=1\n\n"
              "[Tools_Reg,ProdA]\nHKLM,Software\\Tools,Path=1\n\n");
    // The folded entries are in the log file already, before this run calls Save, while the record
    // still exists.
    EXPECT_EQ(ReadFile(UlfPath()), Crlf(folded));
    EXPECT_TRUE(Exists(RecordPath()));
    ASSERT_TRUE(log.Save());
    log.EndRecord();
    EXPECT_FALSE(Exists(RecordPath()));
    EXPECT_EQ(ReadFile(UlfPath()), Crlf(folded));
}

// EndRecord without a save must leave the file, which is then the one place on disk that holds the
// run's entries.
TEST_F(LogRecordRunTest, ARunThatCouldNotSaveKeepsItsRecordForTheNextLoad) {
    UninstallLog log(UninstallLog::kModeNoRead);
    ASSERT_TRUE(log.Load(false, false));
    log.BeginRecord();
    Run(log, true);
    log.EndRecord();  // no save
    ASSERT_TRUE(Exists(RecordPath()));

    UninstallLog next(UninstallLog::kModeNoRead);
    next.SetInstaller("ProdA");
    ASSERT_TRUE(next.Load(false, false));
    EXPECT_TRUE(next.IsComponentLogged("Tools", true));
    CStdStringList items(1);
    // The registry value was only recorded, never added, so finding it proves that the record was
    // read.
    next.GetItems(kItemRegValue, "Tools", items);
    EXPECT_EQ(items.size(), 1u);
}

TEST_F(LogRecordRunTest, ARecordCutShortLosesOnlyItsLastLine) {
    WriteEarlierLog();
    // The length of 71 counts 68 bytes of text and 3 NUL bytes, the last being the literal's own
    // terminator. The third line lacks its value and its LF, as after a kill.
    ASSERT_TRUE(WriteFile(RecordPath(), std::string("Install\tNew,ProdA\t1\nNew_Files,ProdA\tC:"
                                                    "\\n.exe\t1\nNew_Files,ProdA\tC:\\cu\0\0",
                                                    71)));
    UninstallLog log(UninstallLog::kModeNoRead);
    ASSERT_TRUE(log.Load(false, false));
    EXPECT_EQ(Dump(log),
              "[Install]\nOther,ProdB=1\nNew,ProdA=1\n\n[New_Files,ProdA]\nC:\\n.exe=1\n\n");
}

TEST_F(LogRecordRunTest, AnUnreadableRecordIsLoggedAndTheLogUsedAsItIs) {
    WriteEarlierLog();
    ASSERT_TRUE(WriteFile(RecordPath(), "Install\tNew,ProdA\t1\nno entry\nInstall\tX\t1\n"));
    UninstallLog log(UninstallLog::kModeNoRead);
    ASSERT_TRUE(log.Load(false, false));
    // The first line of the record is a good entry, yet "New" is missing: one bad line rules out
    // the whole file.
    EXPECT_EQ(Dump(log), "[Install]\nOther,ProdB=1\n\n");
    EXPECT_TRUE(Logged("LogRecord::ReadUnsaved: line 2 of " + RecordPath() +
                       " is not an entry; the record is not used"));
}

// Tools is still in the record's older lines when the program takes it off the log. Reading the
// record from its start would bring Tools back; reading from the length remembered at the save
// does not.
TEST_F(LogRecordRunTest, ALoadDuringARunFoldsInOnlyWhatAnotherProcessAdded) {
    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller("ProdA");
    ASSERT_TRUE(log.Load(false, false));
    log.BeginRecord();
    Run(log, true);
    ASSERT_TRUE(log.Save());
    // A program that the run waits for takes its items off the log, then a component of its own
    // goes on the record.
    {
        UninstallLog program(UninstallLog::kModeNoRead);
        program.SetInstaller("ProdA");
        ASSERT_TRUE(program.Load(false, false));
        program.BeginRecord();
        ASSERT_TRUE(program.RemoveComponent("Tools", false));
        ASSERT_TRUE(program.AddComponent("Added", "Install", false));
        ASSERT_TRUE(program.Save());
        // Recorded after the program's save, so the item is in no log file and EndRecord has to
        // leave the record for the load below.
        program.RecordItem(kItemFile, "Added", "C:\\added.exe");
        program.EndRecord();
    }
    ASSERT_TRUE(log.Load(false, false));
    EXPECT_EQ(Dump(log), "[Install]\nAdded,ProdA=1\n\n[Added_Files,ProdA]\nC:\\added.exe=1\n\n");
}

}  // namespace
