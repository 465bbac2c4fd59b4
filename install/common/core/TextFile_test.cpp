/*
 * Checks TextFile and QuickReadIniString against files on a test machine. A typical test puts
 * exact bytes in place, runs the reader or writer, and compares the lines or the resulting bytes.
 * Reading, writing and INI lookup each have a case table that feeds a parameterized test, while
 * the single tests cover open modes, failures and closing. The fixture points the debug log at a
 * file of its own, so tests can also assert which failures are logged and which stay silent.
 */
#include "core/TextFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/DebugLog.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/testsupport/MachineTest.h"

namespace {

using namespace std::string_literals;
using ::testing::ElementsAreArray;

const char kFile[] = "C:\\Data\\file.txt";
const char kDebugLog[] = "C:\\debug.log";

// The UTF-16LE bytes of ASCII text.
std::string Utf16(const std::string& ascii) {
    std::string bytes;
    // The added zero byte is the high half of the unit, which is right for ASCII alone; the tables
    // spell other characters out as bytes.
    for (char c : ascii) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    return bytes;
}

// Must stay above the case tables: objects at namespace scope are initialized in the order of
// their definitions, and those tables build strings from this one.
const std::string kMark = "\xFF\xFE";

class TextFileTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        // The folder has to exist, since opening for writing creates a file but no folder; the
        // C:\NoFolder cases below rely on that.
        ASSERT_TRUE(MakeDirs("C:\\Data"));
        GetDebugLog().SetFileName(kDebugLog);
    }
    static std::string DebugLogText() { return ReadFile(kDebugLog); }
    static bool Exists(const char* path) { return std::filesystem::exists(HostPath(path)); }
    // Every line that ReadString gives, until it returns false.
    static std::vector<std::string> ReadAll(TextFile& file) {
        std::vector<std::string> lines;
        CStdStr line;
        while (file.ReadString(line)) {
            lines.push_back(line);
        }
        // ReadString clears its output before it looks for a line, so the call that reports the
        // end must leave an empty text and not the last line.
        EXPECT_EQ(line, "") << "output after the last line";
        return lines;
    }
};

// ---- DetectEncoding ----

struct DetectCase {
    std::string bytes;
    int32_t expected;
};

TEST_F(TextFileTest, DetectEncodingLooksAtTheFirstTwoBytesOnly) {
    // Just FF FE counts as a mark: a lone FF is too short, and FE FF and EF BB BF fall through to
    // ANSI. The s suffix keeps the text after an embedded NUL, which a plain literal would cut
    // off.
    const DetectCase cases[] = {
        {kMark + Utf16("abc"), TextFile::kEncodingUtf16Le},
        {kMark, TextFile::kEncodingUtf16Le},
        {"", TextFile::kEncodingAnsi},
        {"\xFF", TextFile::kEncodingAnsi},
        {"\xFE\xFF\0a"s, TextFile::kEncodingAnsi},
        {"\xEF\xBB\xBFkey=1", TextFile::kEncodingAnsi},
        {"abc", TextFile::kEncodingAnsi},
    };
    for (const DetectCase& c : cases) {
        ASSERT_TRUE(WriteFile(kFile, c.bytes));
        EXPECT_EQ(TextFile::DetectEncoding(kFile), c.expected) << ::testing::PrintToString(c.bytes);
    }
    EXPECT_EQ(TextFile::DetectEncoding("C:\\Data\\missing.txt"), TextFile::kEncodingDetect);
    // The file still holds the bytes of the last case, "abc", so ANSI here shows that a path in
    // other letter case finds it.
    EXPECT_EQ(TextFile::DetectEncoding("c:\\DATA\\FILE.TXT"), TextFile::kEncodingAnsi);
}

// ---- ReadString ----

struct ReadCase {
    const char* name;
    std::string bytes;
    int32_t encoding;  // as requested from Open
    std::vector<std::string> lines;
};

// Lets a failure message show the case by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const ReadCase& c) {
    return os << c.name;
}

class TextFileReadTest : public TextFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(TextFileReadTest, GivesEveryLineWithoutItsLineEnd) {
    const ReadCase& c = GetParam();
    ASSERT_TRUE(WriteFile(kFile, c.bytes));
    TextFile file;
    ASSERT_TRUE(file.Open(kFile, TextFile::kModeRead, c.encoding)) << c;
    EXPECT_THAT(ReadAll(file), ElementsAreArray(c.lines)) << c;
    // Asking again after the end must fail again and clear the old content, so a caller never sees
    // a stale line.
    CStdStr line("junk");
    EXPECT_FALSE(file.ReadString(line)) << c;
    EXPECT_EQ(line, "") << c;
}

// Expected texts are in the process's ANSI code page, which these cases take to be UTF-8: the
// units E4 00 and AC 20 come back as C3 A4 and E2 82 AC, and the surrogate pair 34 D8 1E DD as the
// four bytes F0 9D 84 9E. Literals such as "\xFE\xFF" "ab" are split because a hex escape would
// otherwise swallow the letters a and b as further digits. The lengths 255, 256, 257 and 700 make
// the line buffer grow and be reused between lines.
const ReadCase kReadCases[] = {
    {"ansi crlf lines", "a\r\nb\r\n", TextFile::kEncodingDetect, {"a", "b"}},
    {"ansi line feeds only", "a\nb\n", TextFile::kEncodingAnsi, {"a", "b"}},
    {"ansi empty line in the middle, last line without line end",
     "a\r\n\r\nb",
     TextFile::kEncodingDetect,
     {"a", "", "b"}},
    {"ansi two carriage returns lose one", "a\r\r\nb", TextFile::kEncodingDetect, {"a\r", "b"}},
    {"ansi carriage return inside a line stays", "a\rb\r\n", TextFile::kEncodingDetect, {"a\rb"}},
    {"ansi line ends at its first NUL", "ab\0cd\r\nx"s, TextFile::kEncodingDetect, {"ab", "x"}},
    {"ansi empty file", "", TextFile::kEncodingDetect, {}},
    {"ansi lines around the size of the read buffer",
     std::string(255, 'a') + "\n" + std::string(256, 'b') + "\r\n" + std::string(257, 'c') + "\n" +
         std::string(700, 'd'),
     TextFile::kEncodingDetect,
     {std::string(255, 'a'), std::string(256, 'b'), std::string(257, 'c'), std::string(700, 'd')}},
    {"ansi long line ends at a NUL past the read buffer",
     std::string(300, 'a') + '\0' + std::string(300, 'b') + "\r\nx",
     TextFile::kEncodingDetect,
     {std::string(300, 'a'), "x"}},
    {"utf-8 mark is read as ansi",
     "\xEF\xBB\xBFkey=1\r\n",
     TextFile::kEncodingDetect,
     {"\xEF\xBB\xBFkey=1"}},
    {"big-endian mark is read as ansi",
     "\xFE\xFF"
     "ab\r\n",
     TextFile::kEncodingDetect,
     {"\xFE\xFF"
      "ab"}},
    {"utf-16 lines", kMark + Utf16("a\r\nb\r\n"), TextFile::kEncodingDetect, {"a", "b"}},
    {"utf-16 explicit with mark", kMark + Utf16("line"), TextFile::kEncodingUtf16Le, {"line"}},
    {"utf-16 explicit without mark loses first character",
     Utf16("abc\r\n"),
     TextFile::kEncodingUtf16Le,
     {"bc"}},
    {"utf-16 mark only", kMark, TextFile::kEncodingDetect, {}},
    {"utf-16 trailing odd byte ignored",
     kMark + Utf16("a\nb") + "c",
     TextFile::kEncodingDetect,
     {"a", "b"}},
    {"utf-16 line ends at its first NUL unit",
     kMark + Utf16("ab") + "\0\0"s + Utf16("cd\r\nx"),
     TextFile::kEncodingDetect,
     {"ab", "x"}},
    {"utf-16 non-ascii and a surrogate pair",
     kMark + "\xE4\x00\xAC\x20\r\x00\n\x00\x34\xD8\x1E\xDD"s,
     TextFile::kEncodingDetect,
     {"\xC3\xA4\xE2\x82\xAC", "\xF0\x9D\x84\x9E"}},
    {"utf-16 line feed byte inside a unit does not split",
     kMark + "\x0A\x01"s + Utf16("b"),
     TextFile::kEncodingDetect,
     {"\xC4\x8A"
      "b"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextFileReadTest, ::testing::ValuesIn(kReadCases));

TEST_F(TextFileTest, OpenKeepsTheDetectedEncoding) {
    TextFile file;
    EXPECT_EQ(file.GetEncoding(), TextFile::kEncodingDetect);
    ASSERT_TRUE(WriteFile(kFile, kMark + Utf16("x")));
    ASSERT_TRUE(file.Open(kFile, TextFile::kModeRead, TextFile::kEncodingDetect));
    EXPECT_EQ(file.GetEncoding(), TextFile::kEncodingUtf16Le);
    // The file is replaced while the object still has it open; the second Open must drop the old
    // stream and detect afresh, not keep UTF-16LE.
    ASSERT_TRUE(WriteFile(kFile, "x"));
    ASSERT_TRUE(file.Open(kFile, TextFile::kModeRead, TextFile::kEncodingDetect));
    EXPECT_EQ(file.GetEncoding(), TextFile::kEncodingAnsi);
}

// ---- WriteString ----

struct WriteCase {
    const char* name;
    int32_t encoding;
    // Each entry is one WriteString call that must return true, so an empty text cannot stand
    // here; it has a test of its own.
    std::vector<std::string> texts;
    std::string bytes;  // the whole file
};

std::ostream& operator<<(std::ostream& os, const WriteCase& c) {
    return os << c.name;
}

class TextFileWriteTest : public TextFileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(TextFileWriteTest, WritesTheExactBytes) {
    const WriteCase& c = GetParam();
    {
        // The inner scope destroys the writer, which flushes and closes the stream; without it the
        // file could be read back before the bytes arrive.
        TextFile file;
        ASSERT_TRUE(file.Open(kFile, TextFile::kModeWrite, c.encoding)) << c;
        for (const std::string& text : c.texts) {
            EXPECT_TRUE(file.WriteString(text)) << c << ": " << text;
        }
    }
    EXPECT_EQ(ReadFile(kFile), c.bytes) << c;
}

// Line feeds are expanded before the conversion, so in UTF-16LE the added carriage return is a
// full unit, 0D 00. ANSI text is not converted at all, which is why the byte FF passes although it
// is not valid UTF-8. With no texts the file still holds the mark, because Open writes it.
const WriteCase kWriteCases[] = {
    {"ansi line feed becomes crlf", TextFile::kEncodingAnsi, {"a\nb"}, "\x61\x0D\x0A\x62"},
    {"ansi crlf gets a second carriage return", TextFile::kEncodingAnsi, {"a\r\nb"}, "a\r\r\nb"},
    {"ansi feeds at both ends and in a row",
     TextFile::kEncodingAnsi,
     {"\n\nx\n"},
     "\r\n\r\nx\r\n"},
    {"ansi lines written one by one",
     TextFile::kEncodingAnsi,
     {"[S]\n", "k=v\n"},
     "[S]\r\nk=v\r\n"},
    {"ansi bytes pass unchanged", TextFile::kEncodingAnsi, {"\xC3\xA4\xFF"}, "\xC3\xA4\xFF"},
    {"utf-16 has its mark and crlf units",
     TextFile::kEncodingUtf16Le,
     {"a\nb"},
     kMark + Utf16("a\r\nb")},
    {"utf-16 converts from the ansi code page",
     TextFile::kEncodingUtf16Le,
     {"\xC3\xA4\xE2\x82\xAC\xF0\x9D\x84\x9E"},
     kMark + "\xE4\x00\xAC\x20\x34\xD8\x1E\xDD"s},
    {"utf-16 without any text is the mark only", TextFile::kEncodingUtf16Le, {}, kMark},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextFileWriteTest, ::testing::ValuesIn(kWriteCases));

TEST_F(TextFileTest, EmptyTextWritesNothingAndGivesFalse) {
    for (int32_t encoding : {TextFile::kEncodingAnsi, TextFile::kEncodingUtf16Le}) {
        TextFile file;
        ASSERT_TRUE(file.Open(kFile, TextFile::kModeWrite, encoding));
        EXPECT_FALSE(file.WriteString(""));
        file.Close();
        // The refused text adds nothing, but the UTF-16LE file already has the mark from Open.
        EXPECT_EQ(ReadFile(kFile), encoding == TextFile::kEncodingAnsi ? "" : kMark);
    }
}

TEST_F(TextFileTest, Utf16RoundTrip) {
    // The empty entry is written as "\n", not as an empty text, so it succeeds and must come back
    // as an empty line between its neighbours.
    const std::vector<std::string> lines = {"[Section]", "Name=Wert \xC3\xA4\xC3\xB6\xE2\x82\xAC",
                                            "", "\xF0\x9D\x84\x9E clef", "last"};
    {
        TextFile file;
        ASSERT_TRUE(file.Open(kFile, TextFile::kModeWrite, TextFile::kEncodingUtf16Le));
        for (const std::string& line : lines) {
            file.WriteString(line + "\n");
        }
    }
    // Looking at the raw bytes keeps the test from passing when writer and reader share the same
    // mistake.
    EXPECT_TRUE(ReadFile(kFile).starts_with(kMark + Utf16("[Section]\r\n")));
    TextFile file;
    ASSERT_TRUE(file.Open(kFile, TextFile::kModeRead, TextFile::kEncodingDetect));
    EXPECT_EQ(file.GetEncoding(), TextFile::kEncodingUtf16Le);
    EXPECT_THAT(ReadAll(file), ElementsAreArray(lines));
}

// ---- Open modes ----

TEST_F(TextFileTest, AppendToAnExistingUtf16FileWritesNoSecondMark) {
    ASSERT_TRUE(WriteFile(kFile, kMark + Utf16("a\r\n")));
    TextFile file;
    // The file exists, so append mode stays in force and no mark is written; the encoding comes
    // from the mark already there.
    ASSERT_TRUE(file.Open(kFile, TextFile::kModeAppend, TextFile::kEncodingDetect));
    EXPECT_EQ(file.GetEncoding(), TextFile::kEncodingUtf16Le);
    EXPECT_TRUE(file.WriteString("b\n"));
    file.Close();
    EXPECT_EQ(ReadFile(kFile), kMark + Utf16("a\r\nb\r\n"));
}

TEST_F(TextFileTest, AppendToAMissingFileCreatesItWithTheMark) {
    TextFile file;
    // The encoding has to be named, since detection fails on a missing file. Open turns the append
    // into a write, and that is what puts the mark in.
    ASSERT_TRUE(file.Open(kFile, TextFile::kModeAppend, TextFile::kEncodingUtf16Le));
    EXPECT_TRUE(file.WriteString("x"));
    file.Close();
    EXPECT_EQ(ReadFile(kFile), kMark + Utf16("x"));
}

TEST_F(TextFileTest, AppendToAnExistingAnsiFileKeepsItsText) {
    ASSERT_TRUE(WriteFile(kFile, "one\r\n"));
    TextFile file;
    ASSERT_TRUE(file.Open(kFile, TextFile::kModeAppend, TextFile::kEncodingAnsi));
    file.WriteString("two\n");
    file.Close();
    EXPECT_EQ(ReadFile(kFile), "one\r\ntwo\r\n");
}

// Append looks for the very path it opens: a relative path is found in the current folder, so the
// file there is appended to, not truncated.
TEST_F(TextFileTest, AppendToAnExistingFileOfARelativePathKeepsItsText) {
    const std::filesystem::path folder = HostPath("C:\\Data");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    // The destructor puts the current folder back even when an ASSERT leaves the test early;
    // otherwise later tests in this process would resolve relative paths in the wrong place.
    struct Restore {
        std::filesystem::path folder;
        ~Restore() { std::filesystem::current_path(folder); }
    } restore{previous};

    ASSERT_TRUE(WriteFile(kFile, "one\r\n"));
    TextFile file;
    // The relative name resolves to the file written above by its full path. Had the existence
    // check looked elsewhere, the append would have become a write and "one" would be lost.
    ASSERT_TRUE(file.Open("file.txt", TextFile::kModeAppend, TextFile::kEncodingAnsi));
    EXPECT_TRUE(file.WriteString("two\n"));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadFile(kFile), "one\r\ntwo\r\n");
}

TEST_F(TextFileTest, WriteWithDetectionRewritesAnExistingFileInItsOwnEncoding) {
    ASSERT_TRUE(WriteFile(kFile, kMark + Utf16("old text\r\n")));
    TextFile file;
    // Detection reads the old mark before the write mode empties the file, so the new text is
    // UTF-16LE again, with one mark.
    ASSERT_TRUE(file.Open(kFile, TextFile::kModeWrite, TextFile::kEncodingDetect));
    file.WriteString("new");
    file.Close();
    EXPECT_EQ(ReadFile(kFile), kMark + Utf16("new"));
}

TEST_F(TextFileTest, DetectionOnAMissingFileFailsWithoutALogLine) {
    // The write modes would create the file if they got as far as fopen; the Exists check below
    // proves that they stop before it.
    for (int mode : {TextFile::kModeRead, TextFile::kModeWrite, TextFile::kModeAppend}) {
        TextFile file;
        EXPECT_FALSE(file.Open(kFile, mode, TextFile::kEncodingDetect)) << mode;
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_FALSE(Exists(kFile));
    EXPECT_EQ(DebugLogText(), "");
}

struct OpenFailure {
    const char* path;
    int mode;
    int32_t encoding;
    const char* log;  // the debug log afterwards
};

TEST_F(TextFileTest, OpenFailures) {
    ASSERT_TRUE(WriteFile(kFile, "x"));
    // The row with mode -1 asks for detection, which succeeds on the existing file and takes Open
    // on to the mode check. The append into a missing folder becomes a write and then fails in
    // fopen, with the same message as the plain write.
    const OpenFailure cases[] = {
        {"", TextFile::kModeRead, TextFile::kEncodingAnsi, ""},
        {kFile, 3, TextFile::kEncodingAnsi,
         "TextFile::Open: file C:\\Data\\file.txt: attempted to open with an unknown mode: 3\r\n"},
        {kFile, -1, TextFile::kEncodingDetect,
         "TextFile::Open: file C:\\Data\\file.txt: attempted to open with an unknown mode: -1\r\n"},
        {"C:\\Data\\missing.txt", TextFile::kModeRead, TextFile::kEncodingAnsi,
         "TextFile::Open: open of C:\\Data\\missing.txt failed.\r\n"},
        {"C:\\NoFolder\\new.txt", TextFile::kModeWrite, TextFile::kEncodingAnsi,
         "TextFile::Open: open of C:\\NoFolder\\new.txt failed.\r\n"},
        {"C:\\NoFolder\\new.txt", TextFile::kModeAppend, TextFile::kEncodingUtf16Le,
         "TextFile::Open: open of C:\\NoFolder\\new.txt failed.\r\n"},
    };
    for (const OpenFailure& c : cases) {
        // Emptying the log before each case means the comparison sees the lines of that case
        // alone.
        ASSERT_TRUE(WriteFile(kDebugLog, ""));
        TextFile file;
        EXPECT_FALSE(file.Open(c.path, c.mode, c.encoding)) << c.path << " mode " << c.mode;
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(DebugLogText(), c.log) << c.path << " mode " << c.mode;
    }
    // The rows with an unknown mode name this file; its text shows that they were refused before
    // anything was truncated.
    EXPECT_EQ(ReadFile(kFile), "x");
}

TEST_F(TextFileTest, AReadOnlyFileIsNotOpenedForWriting) {
    ASSERT_TRUE(WriteFile(kFile, "x"));
    ASSERT_TRUE(platform::SetFileAttributes(kFile, platform::kFileAttributeReadOnly));
    for (const int mode : {TextFile::kModeWrite, TextFile::kModeAppend}) {
        TextFile file;
        // Cleared first, so that the access-denied code found afterwards must come from this Open.
        platform::SetLastError(0);
        // Windows: CreateFile of a read-only file for writing fails with access denied.
        EXPECT_FALSE(file.Open(kFile, mode, TextFile::kEncodingAnsi)) << mode;
        EXPECT_EQ(platform::GetLastError(), platform::kErrorAccessDenied) << mode;
    }
    TextFile reader;
    EXPECT_TRUE(reader.Open(kFile, TextFile::kModeRead, TextFile::kEncodingDetect));
    reader.Close();
    EXPECT_EQ(ReadFile(kFile), "x");
}

TEST_F(TextFileTest, OpenClosesTheFileThatWasOpen) {
    const char other[] = "C:\\Data\\other.txt";
    ASSERT_TRUE(WriteFile(other, "other\r\n"));
    TextFile file;
    ASSERT_TRUE(file.Open(kFile, TextFile::kModeWrite, TextFile::kEncodingAnsi));
    file.WriteString("first");
    ASSERT_TRUE(file.Open(other, TextFile::kModeRead, TextFile::kEncodingDetect));
    // Nothing closes the first file explicitly: its buffered text is on disk because the second
    // Open closed it.
    EXPECT_EQ(ReadFile(kFile), "first");
    EXPECT_THAT(ReadAll(file), ElementsAreArray({"other"}));
}

TEST_F(TextFileTest, FailedOpenLeavesTheObjectUsable) {
    TextFile file;
    ASSERT_TRUE(file.Open(kFile, TextFile::kModeWrite, TextFile::kEncodingAnsi));
    EXPECT_FALSE(file.Open("C:\\NoFolder\\x.txt", TextFile::kModeWrite, TextFile::kEncodingAnsi));
    // The failed Open had already closed the first stream, so there is no file to write to, and
    // the text does not end up in the old one.
    EXPECT_FALSE(file.WriteString("lost"));
    ASSERT_TRUE(file.Open(kFile, TextFile::kModeWrite, TextFile::kEncodingAnsi));
    EXPECT_TRUE(file.WriteString("kept"));
    file.Close();
    file.Close();
    EXPECT_EQ(ReadFile(kFile), "kept");
}

// A full disk shows at the write that reaches it (a text larger than the stream's buffer) or at
// the close that flushes the buffer; after a failed write the close fails too.
TEST_F(TextFileTest, WriteToAFullDiskIsReportedAtWriteOrClose) {
    // Stands for the host's /dev/full device, which opens normally but refuses written data for
    // lack of space, so the test needs a host that has it.
    const char full[] = "\\dev\\full";
    TextFile file;
    ASSERT_TRUE(file.Open(full, TextFile::kModeWrite, TextFile::kEncodingAnsi));
    // With its CR LF the text is 10 bytes, which stay in the stream's buffer, so the write
    // succeeds and the refusal appears only when Close flushes.
    EXPECT_TRUE(file.WriteString("buffered\n"));
    EXPECT_FALSE(file.Close());
    EXPECT_FALSE(file.IsOpen());

    for (int32_t encoding : {TextFile::kEncodingAnsi, TextFile::kEncodingUtf16Le}) {
        ASSERT_TRUE(file.Open(full, TextFile::kModeWrite, encoding)) << encoding;
        // 1 << 20 is 1,048,576 characters, and twice as many bytes in UTF-16LE, far more than the
        // buffer holds, so fwrite has to reach the device and comes back short.
        EXPECT_FALSE(file.WriteString(std::string(1 << 20, 'x'))) << encoding;
        // One character would fit into the buffer; the false comes from the stream's error flag,
        // which nothing clears.
        EXPECT_FALSE(file.WriteString("y")) << encoding << ": the stream stays in error";
        EXPECT_FALSE(file.Close()) << encoding;
    }
    // Neither the failed writes nor the failed closes are logged; the return values are the only
    // report.
    EXPECT_EQ(DebugLogText(), "");
}

TEST_F(TextFileTest, CloseSucceedsForAWrittenFileAndForNoFile) {
    TextFile file;
    EXPECT_TRUE(file.Close());
    ASSERT_TRUE(file.Open(kFile, TextFile::kModeWrite, TextFile::kEncodingAnsi));
    EXPECT_TRUE(file.WriteString("x"));
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadFile(kFile), "x");
}

TEST_F(TextFileTest, ClosedFileNeitherReadsNorWrites) {
    TextFile file;
    CStdStr line("junk");
    // Without an open file the output is still cleared, and no log line is written.
    EXPECT_FALSE(file.ReadString(line));
    EXPECT_EQ(line, "");
    EXPECT_FALSE(file.WriteString("x"));
    EXPECT_EQ(DebugLogText(), "");
}

TEST_F(TextFileTest, UnsupportedEncodingFailsReadAndWriteWithALogLine) {
    ASSERT_TRUE(WriteFile(kFile, "x\r\n"));
    TextFile file;
    // Open accepts an encoding it does not know and treats the file as having no mark; the refusal
    // comes from the first read or write.
    ASSERT_TRUE(file.Open(kFile, TextFile::kModeRead, 3));
    CStdStr line;
    EXPECT_FALSE(file.ReadString(line));
    // Append mode leaves the existing text in place, so the comparison below can show that the
    // refused write added nothing.
    ASSERT_TRUE(file.Open(kFile, TextFile::kModeAppend, 3));
    EXPECT_FALSE(file.WriteString("y"));
    file.Close();
    EXPECT_EQ(ReadFile(kFile), "x\r\n");
    EXPECT_EQ(DebugLogText(),
              "TextFile::ReadString: unsupported encoding type!\r\n"
              "TextFile::WriteString: unsupported encoding type!\r\n");
}

// ---- QuickReadIniString ----

struct QuickCase {
    const char* name;
    std::string content;
    const char* section;
    const char* key;
    bool found;
    // Also checked when nothing is found, where it is the empty text.
    const char* value;
};

std::ostream& operator<<(std::ostream& os, const QuickCase& c) {
    return os << c.name;
}

class QuickReadIniStringTest : public TextFileTest,
                               public ::testing::WithParamInterface<QuickCase> {};

TEST_P(QuickReadIniStringTest, FindsTheFirstMatchingValue) {
    const QuickCase& c = GetParam();
    ASSERT_TRUE(WriteFile(kFile, c.content));
    // Starting from a filled value shows that a lookup without a match clears it.
    CStdStr value("junk");
    EXPECT_EQ(QuickReadIniString(kFile, c.section, c.key, value), c.found) << c;
    EXPECT_EQ(value, c.value) << c;
}

// A line such as "[XP]Key,[x]" is no header, because its first closing bracket is not the last
// character; it passes as a name without a value and section S stays current, so k=1 is still
// found. Splitting at the first "=" makes k=a=b give "a=b". Trimming touches the outside of a
// line, so "[ Setup ]" is matched by " Setup " with its blanks and not by "Setup".
const QuickCase kQuickCases[] = {
    {"section and key ignore case", "[Setup]\r\nKey=Value\r\n", "SETUP", "key", true, "Value"},
    {"first of a repeated key wins", "[S]\r\nk=1\r\nk=2\r\n", "S", "k", true, "1"},
    {"key before the first header is not found", "k=0\r\n[S]\r\nx=1\r\n", "S", "k", false, ""},
    {"key of another section is not found", "[A]\r\nk=1\r\n[B]\r\nx=2\r\n", "B", "k", false, ""},
    {"section met twice is searched in both places", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n[a]\r\nk=3\r\n",
     "A", "k", true, "3"},
    {"header is not trimmed inside its brackets", "[ Setup ]\r\nk=1\r\n", "Setup", "k", false, ""},
    {"untrimmed header name matches as written", "[ Setup ]\r\nk=1\r\n", " Setup ", "k", true, "1"},
    {"lines are trimmed", "  [S]  \r\n\t k \t=  v w  \r\n", "S", "k", true, "v w"},
    {"one pair of quotes is stripped", "[S]\r\nk = \" v \"\r\n", "S", "k", true, " v "},
    {"comment lines are skipped", "[S]\r\n;k=1\r\n  #k=2\r\nk=3\r\n", "S", "k", true, "3"},
    {"line starting with = is skipped", "[S]\r\n=k\r\nk=1\r\n", "S", "k", true, "1"},
    {"value is split at the first =", "[S]\r\nk=a=b\r\n", "S", "k", true, "a=b"},
    {"name without = has an empty value", "[S]\r\nflag\r\nk=1\r\n", "S", "flag", true, ""},
    {"last line without line end", "[S]\r\nk=end", "S", "k", true, "end"},
    {"a line whose first ']' is not its last character keeps the section",
     "[S]\r\n[XP]Key,[x]\r\nk=1\r\n", "S", "k", true, "1"},
    {"a line whose first ']' is not its last character is a value line", "[S]\r\n[XP]Key=[x]\r\n",
     "S", "[XP]Key", true, "[x]"},
    {"utf-16 file", kMark + Utf16("[Version]\r\nCabFiles=sp2\r\n"), "version", "cabfiles", true,
     "sp2"},
};

INSTANTIATE_TEST_SUITE_P(Cases, QuickReadIniStringTest, ::testing::ValuesIn(kQuickCases));

TEST_F(TextFileTest, QuickReadIniStringRefusesEmptyArgumentsAndLeavesTheOutput) {
    ASSERT_TRUE(WriteFile(kFile, "[S]\r\nk=1\r\n"));
    // Each row empties one argument and keeps the other two valid, so each check is shown to
    // refuse on its own.
    const char* args[][3] = {{"", "S", "k"}, {kFile, "", "k"}, {kFile, "S", ""}};
    for (const auto& a : args) {
        CStdStr value("junk");
        EXPECT_FALSE(QuickReadIniString(a[0], a[1], a[2], value));
        // The arguments are checked before the output is cleared, so a refused call leaves the
        // caller's text as it was.
        EXPECT_EQ(value, "junk");
    }
    EXPECT_EQ(DebugLogText(), "");
}

TEST_F(TextFileTest, QuickReadIniStringLogsAFileItCannotOpen) {
    CStdStr value("junk");
    EXPECT_FALSE(QuickReadIniString("C:\\Data\\missing.ini", "S", "k", value));
    // Here the arguments were valid, so the value was cleared before the open was tried. The log
    // holds a single line because the failed detection inside Open writes none.
    EXPECT_EQ(value, "");
    EXPECT_EQ(DebugLogText(),
              "QuickReadIniString: could not open file C:\\Data\\missing.ini for writing.\r\n");
}

}  // namespace
