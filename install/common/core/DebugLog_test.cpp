/*
 * Drives a DebugLog through ordinary stream insertions and compares the exact bytes left in the
 * log file, so line ends, order and missing files all count. The fixture prepares the log folder
 * and pins the time zone, because the header, the footer and the time helper print local time.
 * Most tests use a log object of their own; a few use the process-wide one. The cases run from
 * single writes through path changes, holding and destruction to the text helpers and several
 * threads, where joins and semaphores fix the order of the writes.
 */
#include "core/DebugLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <algorithm>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <semaphore>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/testsupport/LogTestSupport.h"
#include "platform/Clock.h"
#include "platform/testsupport/MachineTest.h"

namespace {

// SetUp makes the folder of this path. Without the folder each finished line would be lost, since
// the log does not create it.
const char kLogPath[] = "C:\\Logs\\install.log";

// Splits file bytes at CR LF; a last piece without CR LF is returned as well.
using logtest::SplitLogLines;

// Saves the TZ variable around each test, so that a zone set here or inside a test does not reach
// the tests that run later in the process.
class DebugLogTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        const char* tz = std::getenv("TZ");
        if (tz != nullptr) {
            // A copy is kept because the setenv call below may invalidate the pointer that getenv
            // returned.
            savedTz_ = tz;
        }
        setenv("TZ", "UTC", 1);
        ASSERT_TRUE(MakeDirs("C:\\Logs"));
    }
    void TearDown() override {
        // An empty optional means that TZ was not set at all. Setting it to an empty string
        // instead would not restore that state.
        if (savedTz_) {
            setenv("TZ", savedTz_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // Makes the C library take up the restored zone at once rather than keep the one the test
        // used.
        tzset();
        MachineTest::TearDown();
    }
    static bool LogExists(const char* path = kLogPath) {
        return std::filesystem::exists(HostPath(path));
    }

  private:
    std::optional<std::string> savedTz_;
};

// ---- What a sequence of writes leaves in the file ----

struct WriteCase {
    const char* name;
    // Written in order; "\f" stands for a flush of the stream.
    std::vector<std::string> writes;
    const char* expected;  // file bytes; nullptr: no file at all
};

// Lets a failure message name the case; the checks below stream the case into their output through
// it.
std::ostream& operator<<(std::ostream& os, const WriteCase& c) {
    return os << c.name;
}

class DebugLogWriteTest : public DebugLogTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(DebugLogWriteTest, FileHoldsFinishedLinesWithCrLf) {
    const WriteCase& c = GetParam();
    DebugLog log;
    log.SetFileName(kLogPath);
    for (const std::string& w : c.writes) {
        // The writes are plain strings, so a flush, which is a manipulator, needs a marker in the
        // table. Only a string that is exactly "\f" counts.
        if (w == "\f") {
            log << std::flush;
        } else {
            log << w;
        }
    }
    EXPECT_TRUE(log.good()) << c;
    // A null expectation is stricter than an empty one: the log must not even have created the
    // file.
    if (c.expected == nullptr) {
        EXPECT_FALSE(LogExists()) << c;
    } else {
        EXPECT_EQ(ReadFile(kLogPath), c.expected) << c;
    }
}

// Each row gives the name, the insertions in order and the resulting bytes. Conversion looks at
// the line feed alone, so "a\r\n" becomes "a\r\r\n". A flush adds no line end: "abc" followed by a
// flush leaves exactly three bytes.
const WriteCase kWriteCases[] = {
    {"one line",
     {"Registry::openKey: could not open key X\n"},
     "Registry::openKey: could not open key X\r\n"},
    {"line made of several insertions",
     {"Mutex::ctor: ", "Could not get a handle", "\n"},
     "Mutex::ctor: Could not get a handle\r\n"},
    {"detail line with tab", {"A::b: x\n", "\tError code: 5\n"}, "A::b: x\r\n\tError code: 5\r\n"},
    {"two lines in one insertion", {"a\nb\n"}, "a\r\nb\r\n"},
    {"lone line feed is an empty line", {"\n"}, "\r\n"},
    {"carriage return before line feed is kept", {"a\r\n"}, "a\r\r\n"},
    {"unfinished line stays pending", {"abc"}, nullptr},
    {"flush writes the pending text as it stands", {"abc", "\f"}, "abc"},
    {"flush with nothing pending opens no file", {"\f"}, nullptr},
    {"flush after a finished line adds nothing", {"a\n", "\f"}, "a\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DebugLogWriteTest, ::testing::ValuesIn(kWriteCases));

// ---- Path handling ----

TEST_F(DebugLogTest, LinesFinishedBeforeAPathIsSetAreDiscarded) {
    DebugLog log;
    // std::endl finishes the line while there is no path, so the line is gone for good; setting a
    // path afterwards does not bring it back.
    log << "lost" << std::endl;
    log.SetFileName(kLogPath);
    log << "kept" << std::endl;
    EXPECT_EQ(ReadFile(kLogPath), "kept\r\n");
}

TEST_F(DebugLogTest, TextWrittenBeforeThePathJoinsTheFirstFinishedLine) {
    DebugLog log;
    log << "early ";
    log.SetFileName(kLogPath);
    // Setting the path writes nothing by itself: "early " is still an unfinished line and waits
    // for its line feed.
    EXPECT_FALSE(LogExists());
    log << "late" << std::endl;
    EXPECT_EQ(ReadFile(kLogPath), "early late\r\n");
}

// Lines held while a run has not chosen its file reach the file chosen next, ahead of later
// lines, also when an earlier file was set; the hold is bounded and ends with that choice.
TEST_F(DebugLogTest, HeldLinesGoToTheNextFileAheadOfLaterLines) {
    DebugLog log;
    log.SetFileName("C:\\Logs\\earlier.log");
    log.StartHolding();
    EXPECT_TRUE(log.IsHolding());
    log << "held one" << std::endl;
    log << "held two" << std::endl;
    EXPECT_FALSE(LogExists("C:\\Logs\\earlier.log"));
    log.SetFileName(kLogPath);
    EXPECT_FALSE(log.IsHolding());
    log << "later" << std::endl;
    EXPECT_EQ(ReadFile(kLogPath), "held one\r\nheld two\r\nlater\r\n");
}

TEST_F(DebugLogTest, TheHoldKeepsAtMostItsLimitOfLines) {
    DebugLog log;
    log.StartHolding();
    for (size_t i = 0; i < DebugBufLog::kHoldLimit + 5; ++i) {
        log << i << std::endl;
    }
    log.SetFileName(kLogPath);
    const std::string text = ReadFile(kLogPath);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
              static_cast<std::ptrdiff_t>(DebugBufLog::kHoldLimit));
    // The last five characters show which lines survived. Keeping the oldest ends the file in
    // "999\r\n"; keeping the newest would end it in "004\r\n".
    EXPECT_EQ(text.substr(text.size() - 5), "999\r\n");
}

TEST_F(DebugLogTest, AppendsToAnExistingFile) {
    ASSERT_TRUE(WriteFile(kLogPath, "old run\r\n"));
    DebugLog log;
    log.SetFileName(kLogPath);
    log << "new run" << std::endl;
    EXPECT_EQ(ReadFile(kLogPath), "old run\r\nnew run\r\n");
}

TEST_F(DebugLogTest, EachLineIsOnDiskAsSoonAsItIsFinished) {
    DebugLog log;
    log.SetFileName(kLogPath);
    log << "first" << std::endl;
    EXPECT_EQ(ReadFile(kLogPath), "first\r\n");
    log << "second" << std::endl;
    EXPECT_EQ(ReadFile(kLogPath), "first\r\nsecond\r\n");
}

TEST_F(DebugLogTest, PathIsFoundIgnoringCase) {
    DebugLog log;
    // Both the folder and the file name differ in case from kLogPath, through which the result is
    // read back.
    log.SetFileName("c:\\LOGS\\Install.LOG");
    log << "x" << std::endl;
    EXPECT_EQ(ReadFile(kLogPath), "x\r\n");
}

TEST_F(DebugLogTest, FolderThatDoesNotExistLosesLinesUntilItExists) {
    const char path[] = "C:\\Missing\\install.log";
    DebugLog log;
    log.SetFileName(path);
    log << "lost" << std::endl;
    EXPECT_TRUE(log.good());
    EXPECT_FALSE(LogExists(path));

    // The path is not set again here. The log opens the file anew for each line, so the next line
    // succeeds as soon as the folder exists.
    ASSERT_TRUE(MakeDirs("C:\\Missing"));
    log << "kept" << std::endl;
    EXPECT_EQ(ReadFile(path), "kept\r\n");
}

TEST_F(DebugLogTest, SecondPathTakesTheLinesThatFollow) {
    const char second[] = "C:\\Logs\\second.log";
    DebugLog log;
    log.SetFileName(kLogPath);
    log << "one" << std::endl;
    log.SetFileName(second);
    EXPECT_EQ(log.GetFileName(), second);
    log << "two" << std::endl;
    EXPECT_EQ(ReadFile(kLogPath), "one\r\n");
    EXPECT_EQ(ReadFile(second), "two\r\n");
}

TEST_F(DebugLogTest, EmptyPathReturnsToDiscarding) {
    DebugLog log;
    EXPECT_EQ(log.GetFileName(), "");
    log.SetFileName(kLogPath);
    log << "one" << std::endl;
    log.SetFileName("");
    EXPECT_EQ(log.GetFileName(), "");
    // Finished between two settings of the same path, this line has no file to go to, and the file
    // continues with "three" directly after "one".
    log << "gone" << std::endl;
    log.SetFileName(kLogPath);
    log << "three" << std::endl;
    EXPECT_EQ(ReadFile(kLogPath), "one\r\nthree\r\n");
}

TEST_F(DebugLogTest, DestructionWritesThePendingLastLine) {
    {
        // The inner scope ends the log's life before the file is read; the tail has no line feed
        // and reaches the file only through the destructor.
        DebugLog log;
        log.SetFileName(kLogPath);
        log << "done" << std::endl << "tail without line feed";
    }
    EXPECT_EQ(ReadFile(kLogPath), "done\r\ntail without line feed");
}

TEST_F(DebugLogTest, DestructionWithoutPathWritesNothing) {
    {
        DebugLog log;
        // With no path at destruction the pending text has nowhere to go and is dropped, without a
        // file being made.
        log << "tail";
    }
    EXPECT_FALSE(LogExists());
}

// ---- Header box and closing line ----

TEST_F(DebugLogTest, HeaderBoxHasEightLinesBetween73CharacterBorders) {
    DebugLog log;
    log.SetFileName(kLogPath);
    log.WriteHeader("Engine.dll", "10.6.0", "Installation Engine",
                    "Do the actual install of all software and printers.");
    // The corner characters at both ends bring the 71 dashes to the 73 characters checked below.
    const std::string border(71, '-');
    const std::vector<std::string> lines = SplitLogLines(ReadFile(kLogPath));
    EXPECT_THAT(lines,
                ::testing::ElementsAre("*", "/" + border + "\\", "| Monday, June 15, 2009 12:00:00",
                                       "| Engine.dll", "| Version: 10.6.0", "| Installation Engine",
                                       "| Do the actual install of all software and printers.",
                                       "\\" + border + "/"));
    // Stops the test when lines are missing, because the checks after it index up to lines[7].
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[1].size(), 73u);
    EXPECT_EQ(lines[7].size(), 73u);
    // SplitLogLines also returns a last piece that lacks CR LF, so the list above cannot show
    // whether the closing border was finished. This check does.
    EXPECT_TRUE(ReadFile(kLogPath).ends_with("/\r\n"));
}

TEST_F(DebugLogTest, FooterNamesTheRunAndTheTime) {
    DebugLog log;
    log.SetFileName(kLogPath);
    // 90,000 milliseconds are one minute and thirty seconds, which takes the clock from 12:00:00
    // to 12:01:30.
    platform::Clock::Advance(90'000);
    log.WriteFooter("Installation Engine");
    EXPECT_EQ(ReadFile(kLogPath),
              "* Finished Installation Engine : Monday, June 15, 2009 12:01:30\r\n");
}

// ---- Text helpers ----

struct TimeCase {
    const char* format;
    const char* expected;
};

TEST_F(DebugLogTest, TimeStringFormatsTheLayersClock) {
    const TimeCase cases[] = {
        {"%A, %B %d, %Y %X", "Monday, June 15, 2009 12:00:00"},
        {"%X", "12:00:00"},
        {"%m%d%Y", "06152009"},
        {"", ""},
    };
    for (const TimeCase& c : cases) {
        EXPECT_EQ(GetTimeString(c.format), c.expected) << c.format;
    }
    // 36 hours after noon on June 15 is midnight at the start of June 17, so both the date and the
    // time have to roll over.
    platform::Clock::Advance(36ull * 3600 * 1000);
    EXPECT_EQ(GetTimeString("%m%d%Y %X"), "06172009 00:00:00");
}

TEST_F(DebugLogTest, TimeStringFollowsTheTimeZone) {
    // "EST5" is a POSIX zone five hours behind UTC without daylight saving, so 12:00:00 UTC reads
    // 07:00:00. The test does not call tzset, so the helper has to notice the new zone itself.
    setenv("TZ", "EST5", 1);
    EXPECT_EQ(GetTimeString("%X"), "07:00:00");
}

TEST_F(DebugLogTest, TimeStringThatDoesNotFitIsEmpty) {
    EXPECT_EQ(GetTimeString(std::string(255, 'x')), std::string(255, 'x'));
    EXPECT_EQ(GetTimeString(std::string(256, 'x')), "");
    // The limit applies to the formatted text, not to the format. The format has only 252
    // characters, but "%A" becomes "Monday", which gives 250 + 6 = 256, one too many.
    EXPECT_EQ(GetTimeString(std::string(250, 'x') + "%A"), "");
}

TEST(DebugLogErrorTextTest, RemovesOneTrailingLineFeedOnly) {
    // The system's text ends in CR LF; only the line feed goes.
    EXPECT_EQ(GetSystemErrorText(2), "The system cannot find the file specified.\r");
    EXPECT_EQ(GetSystemErrorText(5), "Access is denied.\r");
}

TEST(DebugLogErrorTextTest, CodeWithoutTextGivesEmptyText) {
    EXPECT_EQ(GetSystemErrorText(0xDEADBEEF), "");
}

// ---- The process-wide log ----

TEST_F(DebugLogTest, GlobalLogIsOneObject) {
    EXPECT_EQ(&GetDebugLog(), &GetDebugLog());
    GetDebugLog().SetFileName(kLogPath);
    GetDebugLog() << "TextFile::Open: open of x failed." << std::endl;
    EXPECT_EQ(ReadFile(kLogPath), "TextFile::Open: open of x failed.\r\n");
}

TEST_F(DebugLogTest, ResetDropsPathPendingTextAndTestMode) {
    DebugLog& log = GetDebugLog();
    log.SetFileName(kLogPath);
    log.SetTestMode(true);
    EXPECT_TRUE(log.GetTestMode());
    log << "pending";

    // If the reset wrote the pending text out instead of dropping it, the file compared at the end
    // would begin with "pending".
    DebugLog::ResetForTests();
    EXPECT_EQ(log.GetFileName(), "");
    EXPECT_FALSE(log.GetTestMode());
    log << "discarded" << std::endl;
    log.SetFileName(kLogPath);
    log << "fresh" << std::endl;
    EXPECT_EQ(ReadFile(kLogPath), "fresh\r\n");
}

// ---- Several threads ----

TEST_F(DebugLogTest, PendingTextBelongsToItsThread) {
    DebugLog log;
    log.SetFileName(kLogPath);
    log << "main starts ";
    std::thread other([&log] {
        log << "other "
            << "line" << std::endl;
    });
    // Joining here fixes the order: the other thread's line is finished while this thread's line
    // is still open. The file follows the order in which lines are finished, not begun.
    other.join();
    log << "main ends" << std::endl;
    EXPECT_EQ(ReadFile(kLogPath), "other line\r\nmain starts main ends\r\n");
}

TEST_F(DebugLogTest, DestructionWritesEveryThreadsPendingTextAsItsOwnLine) {
    {
        DebugLog log;
        log.SetFileName(kLogPath);
        std::thread other([&log] { log << "other tail"; });
        // The log keeps the text of a thread that has already ended. The join is also required
        // because no other thread may write while the log is destroyed.
        other.join();
        log << "own tail";
    }
    EXPECT_EQ(ReadFile(kLogPath), "other tail\r\nown tail");
}

// Each thread formats with a state of its own: the hex thread's base and show-base do not reach
// the decimal thread's numbers, nor the decimal thread's fill the hex thread's padding, although
// the decimal line is written while the hex line is half written.
TEST_F(DebugLogTest, FormatOfOneThreadLeavesAnotherThreadsLineAlone) {
    DebugLog& log = GetDebugLog();
    log.SetFileName(kLogPath);
    // The two semaphores force the interleaving: half of the hex line, then the whole decimal
    // line, then the rest of the hex line.
    std::binary_semaphore hexStarted(0);
    std::binary_semaphore decimalWritten(0);
    std::thread hex([&log, &hexStarted, &decimalWritten] {
        log << "Hex::run: " << std::hex << std::showbase << 255;
        hexStarted.release();
        decimalWritten.acquire();
        // Base and show-base still hold from the first half of this line. "0x1000" has six
        // characters, so width 8 adds two blanks after the separating one, which makes the three
        // blanks expected.
        log << ' ' << std::setw(8) << 4096 << std::endl;
    });
    std::thread decimal([&log, &hexStarted, &decimalWritten] {
        hexStarted.acquire();
        // The width serves one insertion only: 255 becomes "..255", while 4096 after it is printed
        // without padding.
        log << "Decimal::run: " << std::setfill('.') << std::setw(5) << 255 << ' ' << 4096
            << std::endl;
        decimalWritten.release();
    });
    hex.join();
    decimal.join();
    EXPECT_EQ(ReadFile(kLogPath), "Decimal::run: ..255 4096\r\nHex::run: 0xff   0x1000\r\n");
}

TEST_F(DebugLogTest, EachLineStartsInTheDefaultFormat) {
    DebugLog log;
    log.SetFileName(kLogPath);
    // The line feed resets the format in the middle of the expression. The first 255 prints as
    // "**0xff"; the second is decimal again and padded with a blank to " 255".
    log << std::hex << std::showbase << std::setfill('*') << std::setw(6) << 255 << '\n'
        << std::setw(4) << 255 << std::endl;
    log << std::uppercase << std::hex << 255 << std::endl << 255 << std::endl;
    EXPECT_EQ(ReadFile(kLogPath), "**0xff\r\n 255\r\nFF\r\n255\r\n");
}

TEST_F(DebugLogTest, LinesOfSeveralThreadsNeverMix) {
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    DebugLog log;
    log.SetFileName(kLogPath);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value, since the loop goes on changing t while the
        // threads run.
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kLines; ++i) {
                // Several insertions per line, so that characters of threads interleave.
                log << "Worker::run: thread " << t << " line " << i << ' '
                    << std::string(20, static_cast<char>('a' + t)) << std::endl;
            }
        });
    }
    for (std::thread& th : threads) {
        th.join();
    }

    const std::string bytes = ReadFile(kLogPath);
    ASSERT_TRUE(bytes.ends_with("\r\n"));
    const std::vector<std::string> lines = SplitLogLines(bytes);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    // The line number expected next from each thread. Threads may alternate in any order, but the
    // lines of one thread have to appear in the order written.
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string prefix, word1, word2, tail;
        int t = -1;
        int i = -1;
        in >> prefix >> word1 >> t >> word2 >> i >> tail;
        // Must come before next[t] is used: a damaged line could give a number outside the vector.
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        // Rebuilds the whole line from the thread number and its counter, so a single character
        // from another thread, or a lost or repeated line, fails the comparison.
        const std::string expected = "Worker::run: thread " + std::to_string(t) + " line " +
                                     std::to_string(next[t]) + ' ' +
                                     std::string(20, static_cast<char>('a' + t));
        ASSERT_EQ(line, expected);
        ++next[t];
    }
}

}  // namespace
