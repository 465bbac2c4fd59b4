/*
 * Checks the INI model from outside: a test puts text into a file, reads it into a model, and
 * compares the model's dump, the rewritten file and the debug log with literal expected text. Two
 * tables of file texts, one for INI and one for INF syntax, drive the parameterised tests; the
 * remaining cases build their models by hand. The dump shows a section twice, as its current
 * values and as its lines in reading order, so a lost, reordered or overwritten line shows up. The
 * tests that touch files or the log use the shared fixture, while the static parsing helpers are
 * tested without it. Near the end a subclass with its own section type shows that reading, lookup
 * and writing go through the virtual calls.
 */
#include "core/IniFile.h"

#include <climits>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/testsupport/IniTestSupport.h"

namespace {

using initest::Dump;
using initest::IniTest;

// The log texts expected in kReadCases spell this path out, so a change here has to be made there
// as well.
constexpr char kIniPath[] = "C:\\Temp\\test.ini";

// A file's text, the model it reads into and the debug-log lines the read writes.
struct ReadCase {
    // Appears in failure messages and, through PrintTo, as the printed form of the parameter.
    const char* title;
    // Passed to the IniFile constructor: true makes lines with an empty value get generated KEY#
    // names.
    bool valueOnly;
    // The file's content including its line ends, since some rows test LF alone and a last line
    // without an end.
    const char* text;
    // The expected Dump: under the header one line per name with its latest value, then "lines:"
    // with the lines as they were read. Color=red followed later by color=blue gives "Color=blue"
    // above, in the first spelling, but both "Color=red" and "color=blue" behind "lines:".
    const char* model;
    // The exact log lines in order; an empty list demands that the read logs nothing.
    std::vector<std::string> log;
};

// Both tests of IniFileReadTest run these rows, so a new row must also hold for ReadSections. In
// the last row "Second=" and "Quoted=\"\"" take numbers because their values end up empty, while
// Name=Value takes none, so Quoted becomes KEY#004. The header "[s]" continues "[S]" but restarts
// the count, so "again" becomes KEY#001 and replaces "first", which survives only behind "lines:".
const ReadCase kReadCases[] = {
    {"names, values and white space",
     false,
     "[Setup]\r\nName=Value\r\n  Spaced \t=\t two words  \r\nEmpty=\r\nBare\r\n",
     "[Setup]\nName=Value\nSpaced=two words\nEmpty=\nBare=\n"
     "lines: Name=Value Spaced=two words Empty= Bare=\n",
     {}},
    {"comments and empty lines are dropped, a later ';' belongs to the value",
     false,
     "; comment\r\n\r\n[S]\r\n# comment\r\n   ; indented comment\r\nA=x ; not a comment\r\n",
     "[S]\nA=x ; not a comment\nlines: A=x ; not a comment\n",
     {}},
    {"line ends: LF alone, and no line end at the end",
     false,
     "[S]\nA=1\nB=2",
     "[S]\nA=1\nB=2\nlines: A=1 B=2\n",
     {}},
    {"one pair of enclosing quotes is removed",
     false,
     "[S]\nPadded=\"  padded \"\nEmpty=\"\"\nOne=\"\nInner=\"a\" b\"\nTwice=\"\"x\"\"\n"
     "Left=\"a\nEquals=a=b=c\n",
     "[S]\nPadded=  padded \nEmpty=\nOne=\"\nInner=a\" b\nTwice=\"x\"\nLeft=\"a\nEquals=a=b=c\n"
     "lines: Padded=  padded  Empty= One=\" Inner=a\" b Twice=\"x\" Left=\"a Equals=a=b=c\n",
     {}},
    {"[Setup] and [SETUP] are one section",
     false,
     "[Setup]\nColor=red\nSize=1\n[Other]\nX=1\n[SETUP]\ncolor=blue\nNew=2\n",
     "[Setup]\nColor=blue\nSize=1\nNew=2\nlines: Color=red Size=1 color=blue New=2\n"
     "[Other]\nX=1\nlines: X=1\n",
     {}},
    {"a header is trimmed",
     false,
     "[ Setup ]\nA=1\n[\tSetup]\nB=2\n",
     "[Setup]\nA=1\nB=2\nlines: A=1 B=2\n",
     {}},
    {"empty headers keep the current section",
     false,
     "[S]\nA=1\n[]\nB=2\n[ ]\nC=3\n",
     "[S]\nA=1\nB=2\nC=3\nlines: A=1 B=2 C=3\n",
     {"IniFile::Read C:\\Temp\\test.ini [line 3]: Empty section",
      "IniFile::Read C:\\Temp\\test.ini [line 5]: Empty section"}},
    {"a line whose first ']' is not its last character is a value line",
     false,
     "[S]\n[XP]RegistryEntry,HKLM,Key,Name,[x]\n[a]b]\n[T]\n",
     "[S]\n[XP]RegistryEntry,HKLM,Key,Name,[x]=\n[a]b]=\n"
     "lines: [XP]RegistryEntry,HKLM,Key,Name,[x]= [a]b]=\n"
     "[T]\nlines:\n",
     {}},
    {"an action line with a condition list does not open a section",
     true,
     "[Comp_Actions]\n[XP]RegistryEntry,HKLM,Key,Name,[x]\nCopyFile,a.dll\n[2K]Run,b.exe,[y]\n",
     "[Comp_Actions]\nKEY#001=[XP]RegistryEntry,HKLM,Key,Name,[x]\nKEY#002=CopyFile,a.dll\n"
     "KEY#003=[2K]Run,b.exe,[y]\n"
     "lines: KEY#001=[XP]RegistryEntry,HKLM,Key,Name,[x] KEY#002=CopyFile,a.dll "
     "KEY#003=[2K]Run,b.exe,[y]\n",
     {}},
    {"a header of brackets inside keeps them in the name",
     false,
     "[a[b]\nA=1\n",
     "[a[b]\nA=1\nlines: A=1\n",
     {}},
    {"malformed lines are logged with their line numbers and skipped",
     false,
     "; header comment\nOrphan=1\n\n[S]\n=x\n  = y\nGood=1\n",
     "[S]\nGood=1\nlines: Good=1\n",
     {"IniFile::Read C:\\Temp\\test.ini [line 2]: Data found that does not belong to any "
      "section",
      "IniFile::Read C:\\Temp\\test.ini [line 5]: Could not parse name=value line",
      "IniFile::Read C:\\Temp\\test.ini [line 6]: Could not parse name=value line"}},
    {"a malformed line of a section before the one that is wanted",
     false,
     "[Other]\n=x\n[S]\nA=1\n",
     "[Other]\nlines:\n[S]\nA=1\nlines: A=1\n",
     {"IniFile::Read C:\\Temp\\test.ini [line 2]: Could not parse name=value line"}},
    {"lines after an empty first header belong to no section",
     false,
     "[]\nA=1\n[S]\n",
     "[S]\nlines:\n",
     {"IniFile::Read C:\\Temp\\test.ini [line 1]: Empty section",
      "IniFile::Read C:\\Temp\\test.ini [line 2]: Data found that does not belong to any "
      "section"}},
    {"value-only lines are numbered per section header",
     true,
     "[S]\nfirst\nSecond=\nthird\nName=Value\nQuoted=\"\"\n[T]\nother\n[s]\nagain\n",
     "[S]\nKEY#001=again\nKEY#002=Second\nKEY#003=third\nName=Value\nKEY#004=Quoted\n"
     "lines: KEY#001=first KEY#002=Second KEY#003=third Name=Value KEY#004=Quoted "
     "KEY#001=again\n"
     "[T]\nKEY#001=other\nlines: KEY#001=other\n",
     {}},
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase; without it a failing row would be printed as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.title;
}

// WithParamInterface adds the parameter to a fixture that is already a googletest Test; deriving
// from TestWithParam as well would bring in a second Test base.
class IniFileReadTest : public IniTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniFileReadTest, ReadsTheModelAndLogsBadLines) {
    const ReadCase& c = GetParam();
    ASSERT_TRUE(WriteFile(kIniPath, c.text));
    IniFile file(c.valueOnly);
    ASSERT_TRUE(file.Read(kIniPath)) << c.title;
    EXPECT_EQ(Dump(file), c.model) << c.title;
    // The whole log is compared, so an unexpected extra line fails the row just as a missing one
    // does.
    EXPECT_EQ(LogLines(), c.log) << c.title;
}

// ReadSections of the names "s" and "SETUP" gives what Read gives without the other sections,
// and logs the same lines: those of the sections it drops included.
TEST_P(IniFileReadTest, ReadSectionsKeepsTheNamedSectionsAsReadReadsThem) {
    const ReadCase& c = GetParam();
    ASSERT_TRUE(WriteFile(kIniPath, c.text));
    IniFile whole(c.valueOnly);
    ASSERT_TRUE(whole.Read(kIniPath)) << c.title;
    // Copied now because the log is emptied before the second read.
    const std::vector<std::string> wholeLog = LogLines();
    // The names are gathered first and removed afterwards: RemoveSection changes the very list
    // this loop walks, and it deletes the section whose name is being looked at.
    std::vector<CStdStr> others;
    for (const auto& section : whole.GetSections()) {
        if (!EqualIgnoreCase(section->GetName(), "s") &&
            !EqualIgnoreCase(section->GetName(), "setup")) {
            others.push_back(section->GetName());
        }
    }
    for (const CStdStr& name : others) {
        // One call per name is enough, since the reader continues a repeated section instead of
        // adding a second one.
        whole.RemoveSection(name);
    }
    // From here on the log holds only what ReadSections writes, which makes the comparison with
    // wholeLog meaningful.
    ClearLog();

    IniFile part(c.valueOnly);
    // The case differs on purpose from the "S" and "Setup" of the rows, so the filter must match
    // names ignoring case. Rows with neither section, such as "[a[b]", must give an empty model.
    ASSERT_TRUE(part.ReadSections(kIniPath, {"s", "SETUP"})) << c.title;
    EXPECT_EQ(Dump(part), Dump(whole)) << c.title;
    EXPECT_EQ(LogLines(), wholeLog) << c.title;
}

// Runs both tests above for each row. The test names end in the row's index, so inserting a row in
// the middle renames the tests after it.
INSTANTIATE_TEST_SUITE_P(Syntax, IniFileReadTest, ::testing::ValuesIn(kReadCases));

// INF syntax: a file's text and the model it reads into.
struct InfReadCase {
    // There is no log field here: the test that uses these rows expects an empty log for all of
    // them.
    const char* title;
    const char* text;
    const char* model;
};

const InfReadCase kInfReadCases[] = {
    {"a ';' after a value starts a comment",
     "[PSCRIPT]\r\nDataSection=PSCRIPT_DATA    ; PSCRIPT Data Section\r\n"
     "CopyFiles=@ABC100.ppd       ; PPD file.\r\n",
     "[PSCRIPT]\nDataSection=PSCRIPT_DATA\nCopyFiles=@ABC100.ppd\n"
     "lines: DataSection=PSCRIPT_DATA CopyFiles=@ABC100.ppd\n"},
    {"a ';' inside double quotes belongs to the value",
     "[SourceDisksNames]\r\nDisk1=\"Setup ; Disk\"   ; the disk\r\n"
     "Two=\"a;b\",\"c;d\";x\r\n",
     "[SourceDisksNames]\nDisk1=Setup ; Disk\nTwo=a;b\",\"c;d\nlines: Disk1=Setup ; Disk "
     "Two=a;b\",\"c;d\n"},
    {"a '\\' ending a line joins the next one",
     "[Files]\r\nCopyFiles=A.DLL,\\\r\nB.DLL,\\   ; more\r\nC.DLL\r\nNext=1\r\n",
     "[Files]\nCopyFiles=A.DLL,B.DLL,C.DLL\nNext=1\nlines: CopyFiles=A.DLL,B.DLL,C.DLL Next=1\n"},
    {"a '\\' inside a comment or on the last line joins nothing",
     "[S]\r\nA=1 ; not joined \\\r\nB=2\r\nC=3\\", "[S]\nA=1\nB=2\nC=3\nlines: A=1 B=2 C=3\n"},
    {"comment lines and a header with a comment",
     "; whole line\r\n[Version]   ; header\r\n  ;indented\r\nClass=Printer\r\n",
     "[Version]\nClass=Printer\nlines: Class=Printer\n"},
};

void PrintTo(const InfReadCase& c, std::ostream* out) {
    *out << c.title;
}

// A suite of its own because a parameterised fixture has a single parameter type.
class IniFileInfReadTest : public IniTest, public ::testing::WithParamInterface<InfReadCase> {};

TEST_P(IniFileInfReadTest, ReadsCommentsAndContinuedLines) {
    const InfReadCase& c = GetParam();
    ASSERT_TRUE(WriteFile(kIniPath, c.text));
    IniFile file(false);
    // Must come before Read, which uses the syntax set at that moment. This is also why the model
    // is constructed empty: the constructor that takes a path would already have read the file as
    // INI.
    file.SetInfSyntax(true);
    ASSERT_TRUE(file.Read(kIniPath)) << c.title;
    EXPECT_EQ(Dump(file), c.model) << c.title;
    EXPECT_TRUE(LogLines().empty()) << c.title;
}

INSTANTIATE_TEST_SUITE_P(InfSyntax, IniFileInfReadTest, ::testing::ValuesIn(kInfReadCases));

class IniFileTest : public IniTest {};

// Makes 1205 generated names, adds an ordinary name, then meets the header again with two more
// lines. The section must end up with 1206 entries: the first two overwritten, the rest untouched,
// all in the order they were created.
TEST_F(IniFileTest, ValueOnlyNumberingGoesPastThreeDigits) {
    // Past 999 the generated names sort between the shorter ones ("KEY#1000" after "KEY#101");
    // a header met again numbers from 1 once more and replaces those values.
    constexpr int kLines = 1205;
    std::string text = "[S]\n";
    for (int i = 1; i <= kLines; ++i) {
        text += "line " + std::to_string(i) + "\n";
    }
    text += "Name=Value\n[s]\nagain 1\nagain 2\n";
    ASSERT_TRUE(WriteFile(kIniPath, text));
    IniFile file(true);
    ASSERT_TRUE(file.Read(kIniPath));
    IniSection* section = file.GetSection("S");
    ASSERT_NE(section, nullptr);
    CStdStr name;
    CStdStr value;
    int count = 0;
    // First only places the cursor and tells whether there is an entry; the loop ends when
    // GetCurrentValue finds nothing after the last Next.
    for (bool more = section->First(); more && section->GetCurrentValue(name, value);
         section->Next()) {
        ++count;
        const std::string expected =
            count > 2 ? "line " + std::to_string(count) : "again " + std::to_string(count);
        if (count <= kLines) {
            // The position in the walk must equal the counter, so the 1000th entry is KEY#1000. A
            // walk sorted by text would fail here, because it would put KEY#1000 right behind
            // KEY#100.
            ASSERT_EQ(name, IniFile::makeKeyName(count)) << count;
            ASSERT_EQ(value, expected) << count;
        } else {
            // Name=Value followed the last numbered line, so it is the entry at position 1206.
            EXPECT_EQ(name, "Name");
            EXPECT_EQ(value, "Value");
        }
    }
    // Catches a walk that stops early, which the checks inside the loop could not notice.
    EXPECT_EQ(count, kLines + 1);
    // The replaced value is still reported: a lookup sees "again 1" alone, but the line index
    // keeps both.
    std::vector<CStdStr> first = file.GetAllValues("S", "KEY#001");
    EXPECT_EQ(std::vector<std::string>(first.begin(), first.end()),
              (std::vector<std::string>{"line 1", "again 1"}));
}

// Reads a text, writes the model and reads the copy, which must hold the same names and values in
// the same order. In the value-only case the three generated names are written as bare lines in
// their old order, so reading them back numbers them 1 to 3 again.
TEST_F(IniFileTest, ReadWriteReadGivesTheSameModel) {
    struct Case {
        bool valueOnly;
        const char* text;
    };
    static const Case kCases[] = {
        {false,
         "; Driver list\r\n[Manufacturer]\r\nNewM1=Vantrel\r\n\r\n[Vantrel Laser 1]\r\n"
         "Streams=PCL6, PS\r\nPCL6Name=Vantrel Laser 1 PCL6\r\nPSName = Vantrel Laser 1 PS\r\n"
         "streams=PCL6\r\nPath=C:\\Program Files\\Vantrel\r\n[VANTREL LASER 1]\r\nNWLevel=2\r\n"},
        {true,
         "[Defines]\r\nDIR=C:\\Temp\r\n[Comp_Actions]\r\nCopyFile,a.dll,$DIR$\r\n"
         "[XP]RegistryEntry,HKLM,Key,Name,[x]\r\nMode=1\r\nRun,b.exe=\r\n"},
    };
    for (const Case& c : kCases) {
        ASSERT_TRUE(WriteFile(kIniPath, c.text));
        IniFile first(c.valueOnly);
        ASSERT_TRUE(first.Read(kIniPath));
        ASSERT_TRUE(first.Write("C:\\Temp\\copy.ini"));
        IniFile second(c.valueOnly);
        ASSERT_TRUE(second.Read("C:\\Temp\\copy.ini"));

        // The line index of the copy holds only the latest value of each name.
        std::string expected;
        // The expected text is built from the first model's current values instead of its Dump.
        // The first text gives "Streams" twice, so the first model has two lines for it, whereas
        // the written copy has one with the latest value, PCL6.
        for (const auto& section : first.GetSections()) {
            expected += "[" + section->GetName() + "]\n";
            std::string lines = "lines:";
            CStdStr name;
            CStdStr value;
            // The result of First can be ignored: in a section without entries GetCurrentValue
            // returns false at once.
            for (section->First(); section->GetCurrentValue(name, value); section->Next()) {
                expected += name + "=" + value + "\n";
                lines += " " + name + "=" + value;
            }
            expected += lines + "\n";
        }
        EXPECT_EQ(Dump(second), expected) << c.text;
        EXPECT_TRUE(LogLines().empty());
    }
}

// Size=2 from "[SETUP]" must replace the value in place within the first section, the comment must
// vanish, and the empty section "[Other]" must still get its header and its blank line.
TEST_F(IniFileTest, WriteProducesTheFileText) {
    ASSERT_TRUE(WriteFile(kIniPath,
                          "[Setup]\nColor=\"  red \"\nSize=1\n; gone\n[Other]\n[SETUP]\nsize=2\n"));
    IniFile file(false);
    ASSERT_TRUE(file.Read(kIniPath));
    file.SetValue("New", "Multi", "a\nb");
    ASSERT_TRUE(file.Write("C:\\Temp\\out.ini"));
    // Values are written as held, without quotes; a line feed inside a value ends the line.
    EXPECT_EQ(
        ReadFile("C:\\Temp\\out.ini"),
        "[Setup]\r\nColor=  red \r\nSize=2\r\n\r\n[Other]\r\n\r\n[New]\r\nMulti=a\r\nb\r\n\r\n");
}

// With the flag on, the "#" in a name decides, not whether the name was generated: Color#2=red is
// written as "red". "Second=" comes back without its "=" because the value stored under KEY#002 is
// just "Second".
TEST_F(IniFileTest, ValueOnlyNamesAreWrittenBare) {
    ASSERT_TRUE(WriteFile(kIniPath, "[S]\nfirst\nSecond=\nthird\nColor#2=red\nName=Value\n"));
    IniFile file(true);
    ASSERT_TRUE(file.Read(kIniPath));
    ASSERT_TRUE(file.Write("C:\\Temp\\out.ini"));
    EXPECT_EQ(ReadFile("C:\\Temp\\out.ini"),
              "[S]\r\nfirst\r\nSecond\r\nthird\r\nred\r\nName=Value\r\n\r\n");

    // Without the flag the same names are written in full.
    IniFile plain(false);
    // A name that looks generated, in a model without the flag, shows that the flag is needed too.
    plain.SetValue("S", "KEY#001", "first");
    ASSERT_TRUE(plain.Write("C:\\Temp\\plain.ini"));
    EXPECT_EQ(ReadFile("C:\\Temp\\plain.ini"), "[S]\r\nKEY#001=first\r\n\r\n");
}

TEST_F(IniFileTest, LongLinesAreWrittenWhole) {
    // Long enough that a fixed-size line buffer would show itself by cutting or splitting the
    // text.
    const std::string value(50000, 'v');
    IniFile file(false);
    file.SetValue("S", "Long", value);
    ASSERT_TRUE(file.Write(kIniPath));
    EXPECT_EQ(ReadFile(kIniPath), "[S]\r\nLong=" + value + "\r\n\r\n");
}

TEST_F(IniFileTest, Utf16FileIsWrittenBackInUtf16) {
    // "[S]\r\n; c\r\nA=\xC3\xA9t\xC3\xA9\r\n" in UTF-16LE with its mark.
    std::string text("\xFF\xFE", 2);
    // Writes each unit low byte first, which is the little-endian order the mark FF FE announces;
    // U+00E9 becomes the bytes E9 00.
    for (char16_t unit : std::u16string(u"[S]\r\n; c\r\n\r\nA=\u00E9t\u00E9\r\n")) {
        text.push_back(static_cast<char>(unit & 0xFF));
        text.push_back(static_cast<char>(unit >> 8));
    }
    ASSERT_TRUE(WriteFile(kIniPath, text));
    IniFile file(false);
    ASSERT_TRUE(file.Read(kIniPath));
    // The model holds UTF-8 whatever the file's encoding, so U+00E9 is the two bytes C3 A9 here.
    EXPECT_EQ(file.GetValue("S", "A"), "\xC3\xA9t\xC3\xA9");

    ASSERT_TRUE(file.Write("C:\\Temp\\out.ini"));
    std::string expected("\xFF\xFE", 2);
    // The comment and the empty line of the source are gone, and the blank line that Write puts
    // after a section is new; the mark must be written again.
    for (char16_t unit : std::u16string(u"[S]\r\nA=\u00E9t\u00E9\r\n\r\n")) {
        expected.push_back(static_cast<char>(unit & 0xFF));
        expected.push_back(static_cast<char>(unit >> 8));
    }
    EXPECT_EQ(ReadFile("C:\\Temp\\out.ini"), expected);
}

// The model is filled beforehand so that a read which cleared it before trying to open the file
// would be noticed.
TEST_F(IniFileTest, ReadOfAMissingFileFailsAndKeepsTheModel) {
    IniFile file(false);
    file.SetValue("Kept", "A", "1");
    EXPECT_FALSE(file.Read("C:\\Temp\\missing.ini"));
    EXPECT_EQ(Dump(file), "[Kept]\nA=1\nlines: A=1\n");
}

// The value held under "a" is replaced by A=2 but keeps its first spelling and place, while the
// line index records "a=1" and "A=2" as given. New names and sections go to the end.
TEST_F(IniFileTest, ReadMergesIntoTheModel) {
    ASSERT_TRUE(WriteFile(kIniPath, "[kept]\nA=2\nB=3\n[New]\nC=4\n"));
    IniFile file(false);
    file.SetValue("Kept", "a", "1");
    ASSERT_TRUE(file.Read(kIniPath));
    EXPECT_EQ(Dump(file), "[Kept]\na=2\nB=3\nlines: a=1 A=2 B=3\n[New]\nC=4\nlines: C=4\n");
}

TEST_F(IniFileTest, FileNameComesFromTheConstructorOrTheOwner) {
    ASSERT_TRUE(WriteFile(kIniPath, "[S]\nA=1\n"));
    // This constructor also reads the file, so the value is there without a call to Read.
    IniFile named(kIniPath, false);
    EXPECT_EQ(named.GetFileName(), kIniPath);
    EXPECT_EQ(named.GetValue("S", "A"), "1");

    // Reading and writing leave the name alone.
    ASSERT_TRUE(named.Write("C:\\Temp\\other.ini"));
    ASSERT_TRUE(named.Read("C:\\Temp\\other.ini"));
    EXPECT_EQ(named.GetFileName(), kIniPath);

    // The name is kept even though nothing could be read, so a file name does not tell whether a
    // read succeeded.
    IniFile unread("C:\\Temp\\missing.ini", false);
    EXPECT_EQ(unread.GetFileName(), "C:\\Temp\\missing.ini");
    EXPECT_TRUE(unread.GetSections().empty());

    IniFile empty(false);
    EXPECT_EQ(empty.GetFileName(), "");
    empty.SetFileName("C:\\Config\\Drivers.ini");
    EXPECT_EQ(empty.GetFileName(), "C:\\Config\\Drivers.ini");
    empty.Clear();
    EXPECT_EQ(empty.GetFileName(), "C:\\Config\\Drivers.ini");
}

TEST_F(IniFileTest, WriteFailuresAreLogged) {
    IniFile file(false);
    file.SetValue("S", "A", "1");
    EXPECT_FALSE(file.Write(""));
    EXPECT_FALSE(file.Write("C:\\No Such Folder\\out.ini"));
    EXPECT_FALSE(Exists("C:\\No Such Folder\\out.ini"));
    // The empty path gives one line because nothing is opened; the failed open gives two, first
    // from TextFile and then from IniFile.
    const std::vector<std::string> expected = {
        "IniFile::Write: empty file name!",
        "TextFile::Open: open of C:\\No Such Folder\\out.ini failed.",
        "IniFile::Write: Failed to open C:\\No Such Folder\\out.ini for writing.",
    };
    EXPECT_EQ(LogLines(), expected);
}

// A file that cannot be written whole makes Write fail: a missing folder at the open, a full disk
// at a write (a model larger than the stream's buffer) or at the close (the buffered rest).
TEST_F(IniFileTest, WriteReportsAFileThatCannotBeWritten) {
    struct Case {
        const char* title;
        const char* path;
        // Chooses where the failure shows: a short value stays in the stream's buffer until the
        // close, a long one overflows it during a write.
        size_t valueLength;
        std::vector<std::string> log;
    };
    // On Linux /dev/full can be opened but refuses data as a full disk would. One character is
    // therefore refused only when the buffer is flushed at the close, and 200000 characters
    // already at a write.
    const Case cases[] = {
        {"missing folder",
         "C:\\No Such Folder\\out.ini",
         1,
         {"TextFile::Open: open of C:\\No Such Folder\\out.ini failed.",
          "IniFile::Write: Failed to open C:\\No Such Folder\\out.ini for writing."}},
        {"full disk, refused at the close",
         "\\dev\\full",
         1,
         {"IniFile::Write: Failed to write \\dev\\full."}},
        {"full disk, refused at a write",
         "\\dev\\full",
         200000,
         {"IniFile::Write: Failed to write \\dev\\full."}},
    };
    for (const Case& c : cases) {
        // Empties the log between cases, so that each is compared with its own lines only.
        ASSERT_TRUE(WriteFile(initest::kLogPath, ""));
        IniFile file(false);
        file.SetValue("S", "A", std::string(c.valueLength, 'v'));
        // Gives Write another line to deal with after the long value has failed; the log must
        // still hold a single failure.
        file.SetValue("S", "B", "1");
        EXPECT_FALSE(file.Write(c.path)) << c.title;
        EXPECT_EQ(LogLines(), c.log) << c.title;
    }
}

TEST_F(IniFileTest, SetValueRefusesEmptyNames) {
    IniFile file(false);
    file.SetValue("", "A", "1");
    file.SetValue("S", "", "1");
    // The second call had a valid section name, so this also shows that the value name is checked
    // before the section is created.
    EXPECT_TRUE(file.GetSections().empty());
    const std::vector<std::string> expected = {
        "IniFile::SetValue: section name cannot be empty",
        "IniFile::SetValue: value name cannot be empty",
    };
    EXPECT_EQ(LogLines(), expected);
}

TEST_F(IniFileTest, GetValueOfAbsentSectionOrNameIsEmptyAndCreatesNothing) {
    IniFile file(false);
    file.SetValue("S", "A", "1");
    EXPECT_EQ(file.GetValue("s", "a"), "1");
    EXPECT_EQ(file.GetValue("S", "B"), "");
    EXPECT_EQ(file.GetValue("T", "A"), "");
    EXPECT_EQ(file.GetSection("T"), nullptr);
    // GetValue on the absent section T must not have created it, unlike SetValue, which would.
    EXPECT_EQ(file.GetSections().size(), 1u);
}

TEST_F(IniFileTest, SectionsAreFoundIgnoringCaseInListOrder) {
    IniFile file(false);
    IniSection* setup = file.GetOrCreateSection("Setup");
    EXPECT_EQ(file.GetOrCreateSection("SETUP"), setup);
    EXPECT_EQ(file.GetSection("setup"), setup);
    EXPECT_EQ(file.FindSection("sEtUp"), setup);
    // Names are compared whole: the lookup trims nothing, and a mere beginning such as "Setu" does
    // not match.
    EXPECT_EQ(file.GetSection("Setup "), nullptr);
    EXPECT_EQ(file.GetSection("Setu"), nullptr);

    // A second section of the same name can be added; lookups find the first until it goes.
    auto second = std::make_unique<IniSection>("SETUP");
    // The pointer is taken before the move, after which the unique_ptr is empty and the model owns
    // the section.
    IniSection* duplicate = second.get();
    file.AddSection(std::move(second));
    ASSERT_EQ(file.GetSections().size(), 2u);
    EXPECT_EQ(file.GetSection("Setup"), setup);

    // With detach the section lives on in `removed`, so comparing it with setup is valid, and the
    // duplicate must take over the lookup.
    std::unique_ptr<IniSection> removed = file.RemoveSection("setup", true);
    EXPECT_EQ(removed.get(), setup);
    EXPECT_EQ(file.GetSection("Setup"), duplicate);
    // Null is the answer here although a section was deleted; without detach the result does not
    // tell success from absence, so the lookup that follows does.
    EXPECT_EQ(file.RemoveSection("Setup", false), nullptr);
    EXPECT_EQ(file.GetSection("Setup"), nullptr);
    EXPECT_TRUE(file.GetSections().empty());
    EXPECT_EQ(file.RemoveSection("Setup", true), nullptr);
}

TEST_F(IniFileTest, RemoveSectionKeepsTheOrderOfTheOthers) {
    IniFile file(false);
    for (const char* name : {"A", "B", "C", "D"}) {
        file.GetOrCreateSection(name);
    }
    // Null because the section was deleted and not handed over; the list below proves that it is
    // gone.
    EXPECT_EQ(file.RemoveSection("b"), nullptr);
    std::vector<std::string> names;
    for (const auto& section : file.GetSections()) {
        names.push_back(section->GetName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A", "C", "D"}));
}

TEST_F(IniFileTest, AddSectionRefusesNull) {
    IniFile file(false);
    file.AddSection(nullptr);
    EXPECT_TRUE(file.GetSections().empty());
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"IniFile::AddSection: attempted to add a NULL section!"}));
}

TEST_F(IniFileTest, RenameSection) {
    IniFile file(false);
    IniSection* setup = file.GetOrCreateSection("Setup");
    file.GetOrCreateSection("Other");

    // Refused because the new name, compared ignoring case, is already taken by the section
    // itself.
    EXPECT_FALSE(file.RenameSection("Setup", "SETUP"));  // a change of case alone
    EXPECT_FALSE(file.RenameSection("Setup", "other"));
    EXPECT_FALSE(file.RenameSection("Missing", "New"));
    // None of the three refused renames may have touched the name.
    EXPECT_EQ(setup->GetName(), "Setup");

    // The old name is found ignoring case, and the section stays the same object at the same place
    // in the list.
    EXPECT_TRUE(file.RenameSection("setup", "Install"));
    EXPECT_EQ(setup->GetName(), "Install");
    EXPECT_EQ(file.GetSection("INSTALL"), setup);
    EXPECT_EQ(file.GetSection("Setup"), nullptr);
    EXPECT_EQ(file.GetSections().front().get(), setup);

    // With a second section of the old name, that one is found under it afterwards.
    auto duplicate = std::make_unique<IniSection>("Install");
    IniSection* second = duplicate.get();
    file.AddSection(std::move(duplicate));
    // Moves the first "Install" away; the name index must then point to the second one, which it
    // had not listed while the first held the name.
    EXPECT_TRUE(file.RenameSection("Install", "Setup"));
    EXPECT_EQ(file.GetSection("Install"), second);
    EXPECT_EQ(file.GetSection("Setup"), setup);
}

TEST_F(IniFileTest, ClearDeletesEverySection) {
    IniFile file(false);
    file.SetValue("S", "A", "1");
    file.Clear();
    EXPECT_TRUE(file.GetSections().empty());
    // A name index left filled after Clear would lead to a deleted section here.
    EXPECT_EQ(file.GetSection("S"), nullptr);
    file.SetValue("S", "B", "2");
    EXPECT_EQ(Dump(file), "[S]\nB=2\nlines: B=2\n");
}

// The map yields $B$ before $A$. "$A$ $B$" first becomes "$A$ y" and then "x$B$ y"; the $B$
// brought in by the second step is not replaced, because its pair has already been applied.
TEST_F(IniFileTest, ReplaceAllAppliesThePairsInDescendingOrder) {
    IniFile file(false);
    file.SetValue("A", "Value", "$A$ $B$");
    file.SetValue("B", "Name_$B$", "$B$");
    NameValueMap replacements;
    replacements["$A$"] = "x$B$";  // applied after $B$: its $B$ stays
    replacements["$B$"] = "y";
    // The second argument extends the replacement to value names, which turns Name_$B$ into
    // Name_y.
    file.ReplaceAll(replacements, true);
    EXPECT_EQ(file.GetValue("A", "Value"), "x$B$ y");
    EXPECT_EQ(file.GetValue("B", "Name_y"), "y");
    EXPECT_EQ(file.GetValue("B", "Name_$B$"), "");
}

// Renaming a value onto an existing name leaves one line of that name in the file.
TEST_F(IniFileTest, ReplaceAllRenamingOntoAnExistingNameWritesItOnce) {
    IniFile file(false);
    file.SetValue("S", "NAME_Y", "old");
    file.SetValue("S", "name_$x$", "moved");
    file.SetValue("S", "Other", "1");
    NameValueMap replacements;
    replacements["$x$"] = "y";
    file.ReplaceAll(replacements, true);
    ASSERT_TRUE(file.Write(kIniPath));
    EXPECT_EQ(ReadFile(kIniPath), "[S]\r\nNAME_Y=moved\r\nOther=1\r\n\r\n");
}

// A rename that changes case only leaves the entry as it is; later renames, whether their search
// text matches the name's old or new case, still reach the name and its value together.
TEST_F(IniFileTest, ReplaceAllRenamesAfterACaseOnlyRenameKeepEveryValue) {
    IniFile file(false);
    file.SetValue("Clash", "Path_dir", "1");
    file.SetValue("Clash", "Path_x", "2");
    file.SetValue("Lost", "a_dir", "1");
    file.SetValue("Lost", "B_DIR", "2");
    file.SetValue("Lost", "z", "3");
    const std::pair<const char*, const char*> renames[] = {
        {"dir", "DIR"}, {"DIR", "x"}, {"dir", "Y"}};
    // A call per pair fixes the order of the steps; a single map would apply them in its own
    // order.
    for (const auto& [search, replacement] : renames) {
        NameValueMap replacements;
        replacements[search] = replacement;
        file.ReplaceAll(replacements, true);
    }
    ASSERT_TRUE(file.Write(kIniPath));
    EXPECT_EQ(ReadFile(kIniPath),
              "[Clash]\r\nPath_Y=1\r\nPath_x=2\r\n\r\n[Lost]\r\na_Y=1\r\nB_x=2\r\nz=3\r\n\r\n");

    IniFile reread(false);
    ASSERT_TRUE(reread.Read(kIniPath));
    EXPECT_EQ(Dump(reread),
              "[Clash]\nPath_Y=1\nPath_x=2\nlines: Path_Y=1 Path_x=2\n"
              "[Lost]\na_Y=1\nB_x=2\nz=3\nlines: a_Y=1 B_x=2 z=3\n");
    EXPECT_TRUE(LogLines().empty());
}

TEST(IniFileNameValueTest, IsSectionHeader) {
    struct Case {
        const char* line;
        bool header;
    };
    // "[a]]" is no header because its first "]" is not its last character. "[]" and "[ ]" count as
    // headers: an empty name is not judged here but by the reader, which logs it.
    static const Case kCases[] = {
        {"[Setup]", true},      {"[]", true},     {"[ ]", true},   {"[a[b]", true},
        {"[XP]Key,[x]", false}, {"[a]b]", false}, {"[a]]", false}, {"[Setup", false},
        {"Setup]", false},      {"[", false},     {"]", false},    {"", false},
        {"x[S]", false},        {"[S]=1", false},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(IniFile::IsSectionHeader(c.line), c.header) << c.line;
    }
}

TEST(IniFileNameValueTest, ParseNameValue) {
    struct Case {
        const char* line;
        bool ok;
        const char* name;
        const char* value;
    };
    // Quotes go after the outer blanks, so the blanks inside them survive. An empty line succeeds
    // with both parts empty because it has no "="; only a leading "=" fails.
    static const Case kCases[] = {
        {"Name=Value", true, "Name", "Value"},
        {"Name \t= \" quoted \" ", true, "Name", " quoted "},
        {"Name", true, "Name", ""},
        {"a=b=c", true, "a", "b=c"},
        {"a=", true, "a", ""},
        {"=x", false, "", ""},
        {"=", false, "", ""},
        {"", true, "", ""},
    };
    for (const Case& c : kCases) {
        // Filled beforehand to show that both results are always overwritten, even when the call
        // returns false.
        CStdStr name = "untouched";
        CStdStr value = "untouched";
        EXPECT_EQ(IniFile::parseNameValue(c.line, name, value), c.ok) << c.line;
        EXPECT_EQ(name, c.name) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
}

// The line and the name result are the same object here, so the function must take the value out
// of the line before it overwrites the name.
TEST(IniFileNameValueTest, ParseNameValueIntoItsOwnLine) {
    CStdStr line = "Name = Value";
    CStdStr value;
    EXPECT_TRUE(IniFile::parseNameValue(line, line, value));
    EXPECT_EQ(line, "Name");
    EXPECT_EQ(value, "Value");
}

TEST(IniFileNameValueTest, TrimValue) {
    struct Case {
        const char* text;
        const char* trimmed;
    };
    // A lone quote stays because a pair needs two characters, and just one pair goes: ""x"" keeps
    // its inner quotes.
    static const Case kCases[] = {
        {"  plain \t", "plain"},
        {"\"x\"", "x"},
        {" \" x \" ", " x "},
        {"\"\"", ""},
        {"\"", "\""},
        {"\"\"x\"\"", "\"x\""},
        {"\"a", "\"a"},
        {"", ""},
    };
    for (const Case& c : kCases) {
        CStdStr text = c.text;
        IniFile::TrimValue(text);
        EXPECT_EQ(text, c.trimmed) << c.text;
    }
}

TEST(IniFileNameValueTest, MakeKeyName) {
    struct Case {
        int counter;
        const char* name;
    };
    // The number is padded with zeros to a width of three, in which a minus sign counts: -5 gives
    // "-05". Longer numbers are not cut.
    static const Case kCases[] = {
        {1, "KEY#001"},     {9, "KEY#009"},     {10, "KEY#010"},    {99, "KEY#099"},
        {100, "KEY#100"},   {1234, "KEY#1234"}, {0, "KEY#000"},     {999, "KEY#999"},
        {1000, "KEY#1000"}, {-5, "KEY#-05"},    {-123, "KEY#-123"}, {INT_MAX, "KEY#2147483647"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(IniFile::makeKeyName(c.counter), c.name) << c.counter;
    }
}

// A model whose reader makes its own section type, and whose sections look values up their way.
class UpperSection : public IniSection {
  public:
    using IniSection::IniSection;
    // Values come back in capitals; the name "Hidden" is never found.
    bool GetValue(const CStdStr& name, CStdStr& value) const override {
        // The qualified call runs the base lookup; an unqualified one would call this override
        // again without end. "Hidden" is compared in exact case.
        if (name == "Hidden" || !IniSection::GetValue(name, value)) {
            return false;
        }
        value.MakeUpper();
        return true;
    }
};

class UpperFile : public IniFile {
  public:
    // Constructs empty on purpose: a read inside the base constructor would not reach the override
    // below and would create plain sections.
    UpperFile() : IniFile(false) {}
    IniSection* GetOrCreateSection(const CStdStr& name) override {
        // Looks for an existing section first, because AddSection accepts duplicates and a
        // repeated header would otherwise open a second section.
        if (IniSection* section = GetSection(name)) {
            return section;
        }
        auto section = std::make_unique<UpperSection>(name);
        IniSection* created = section.get();
        AddSection(std::move(section));
        return created;
    }
};

TEST_F(IniFileTest, SubclassSectionsServeReadingLookupAndWriting) {
    ASSERT_TRUE(WriteFile(kIniPath, "[Read]\nA=low\nHidden=x\n"));
    UpperFile file;
    ASSERT_TRUE(file.Read(kIniPath));
    EXPECT_NE(dynamic_cast<UpperSection*>(file.GetSection("Read")), nullptr);
    EXPECT_EQ(file.GetValue("Read", "A"), "LOW");
    // The entry was read and is held, but the override reports it as not found, which the model
    // turns into an empty value.
    EXPECT_EQ(file.GetValue("Read", "Hidden"), "");

    // SetValue creates the subclass's section type too.
    file.SetValue("Set", "B", "low");
    EXPECT_NE(dynamic_cast<UpperSection*>(file.GetSection("Set")), nullptr);

    ASSERT_TRUE(file.Write("C:\\Temp\\out.ini"));
    // Write asks the section's GetValue too: A comes out in capitals, and Hidden gets no line at
    // all.
    EXPECT_EQ(ReadFile("C:\\Temp\\out.ini"), "[Read]\r\nA=LOW\r\n\r\n[Set]\r\nB=LOW\r\n\r\n");
}

}  // namespace

// The counterpart of the INF rows: in the default syntax the text after ";" stays in the value,
// and the backslash ending B does not swallow the line C=1.
TEST_F(IniFileTest, AnIniFileKeepsItsSemicolonsAndBackslashes) {
    ASSERT_TRUE(WriteFile(kIniPath,
                          "[S]\r\nA=PSCRIPT_DATA    ; PSCRIPT Data Section\r\nB=C:\\\r\nC=1\r\n"));
    IniFile file(false);
    EXPECT_FALSE(file.IsInfSyntax());
    ASSERT_TRUE(file.Read(kIniPath));
    EXPECT_EQ(file.GetValue("S", "A"), "PSCRIPT_DATA    ; PSCRIPT Data Section");
    EXPECT_EQ(file.GetValue("S", "B"), "C:\\");
    EXPECT_EQ(file.GetValue("S", "C"), "1");
}

TEST_F(IniFileTest, EveryValueOfARepeatedName) {
    ASSERT_TRUE(WriteFile(kIniPath,
                          "[Install]\r\nCopyFiles=@OEM.PPD\r\nDataFile=OEM.PPD\r\n"
                          "copyfiles=@UI.INI\r\nCopyFiles=UIFILES\r\n[Other]\r\nCopyFiles=X\r\n"));
    IniFile file(false);
    file.SetInfSyntax(true);
    ASSERT_TRUE(file.Read(kIniPath));
    // The value given as "copyfiles" counts as well, in its place between the other two, and the
    // one in "[Other]" does not.
    EXPECT_EQ(file.GetAllValues("install", "CopyFiles"),
              (std::vector<CStdStr>{"@OEM.PPD", "@UI.INI", "UIFILES"}));
    // A lookup still answers the last value.
    EXPECT_EQ(file.GetValue("Install", "CopyFiles"), "UIFILES");
    EXPECT_TRUE(file.GetAllValues("Install", "Missing").empty());
    EXPECT_TRUE(file.GetAllValues("Missing", "CopyFiles").empty());

    // A removed name yields nothing although the line index keeps its lines.
    file.GetSection("Install")->RemoveValue("COPYFILES");
    EXPECT_TRUE(file.GetAllValues("Install", "CopyFiles").empty());
}
