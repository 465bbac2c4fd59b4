/*
 * Runs the message functions on small language folders written for each test. Most files hold a
 * value "Which" with their own code, so one lookup tells which file was loaded. The tables cover
 * language selection and key lookup; the single tests cover conversion, file order, references,
 * the state before a load and switching back. The log is compared as well, since missing files
 * must stay silent while conversions, switches and circular references each leave a line.
 */
#include "core/NlsFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ConfigFolder.h"
#include "core/SystemPath.h"
#include "core/testsupport/SystemTestSupport.h"
#include "platform/Machine.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kNls[] = "C:\\Pkg\\Config\\nls";

class NlsFileTest : public systemtest::LanguageTest {
  protected:
    static PathObject Folder(const char* dir = kNls) {
        // Just the directory is set; the loader puts each file name into its own copy of this
        // path.
        PathObject folder;
        folder.SetDir(dir);
        return folder;
    }
    // Writes a file of the language folder.
    static void Write(const std::string& name, const std::string& content, const char* dir = kNls) {
        ASSERT_TRUE(WriteFile(std::string(dir) + "\\" + name, content)) << name;
    }
    // Language files whose [Global] Which names the file.
    static void WriteLanguages(const std::vector<std::string>& codes, const char* dir = kNls) {
        for (const std::string& code : codes) {
            Write(code + ".nls", "[Global]\r\nWhich=" + code + "\r\n", dir);
        }
    }
    static void UseLanguage(uint32_t langId) {
        ChangeProfile([&](auto& profile) { profile.languageId = langId; });
    }
    static std::vector<std::string> Available() {
        // The getter returns a copy, so it is held in a local: begin and end must come from the
        // same list.
        const CStdStringList list = NlsFile::GetAvailableLanguages();
        return std::vector<std::string>(list.begin(), list.end());
    }
};

// One folder content and one request. The language and the loaded file are checked apart because
// they can differ: "FR" stays the current code although the file is "fr", and an empty folder
// gives "en" with no messages at all.
struct SelectionCase {
    std::vector<std::string> files;
    const char* requested;
    const char* language;  // the current language afterwards
    const char* loaded;    // the file whose messages are loaded; empty for none
};

// The first three rows show the order of fallback for "fr_CA": the plain language "fr", then "en",
// then the language that is there. Other rows cover related codes, such as "zh_HK" served by
// "zh_TW" and "iw" by "he", and requests that begin with a number.
const SelectionCase kSelections[] = {
    {{"de", "en", "fr"}, "fr_CA", "fr", "fr"},
    {{"de", "en"}, "fr_CA", "en", "en"},
    {{"de"}, "fr_CA", "de", "de"},
    {{"zh_TW", "en"}, "zh_HK", "zh_TW", "zh_TW"},
    {{"he", "en"}, "iw", "he", "he"},
    {{"no", "en"}, "nb_NO", "no", "no"},
    {{"de", "en"}, "1031", "de", "de"},  // a Windows language id: de_DE, then de
    {{"de_DE", "de", "en"}, "1031", "de_DE", "de_DE"},
    {{"fr", "en"}, "1036abc", "fr", "fr"},
    {{"de", "en"}, "4711", "en", "en"},  // an unknown id is en_US
    {{"fr", "en"}, "FR", "FR", "fr"},    // the request's case, the file found ignoring case
    {{"de", "en"}, "xx", "en", "en"},
    {{}, "fr", "en", ""},
};

TEST_F(NlsFileTest, ChoosesTheLanguageFromTheInstalledFiles) {
    for (const SelectionCase& c : kSelections) {
        // Files of the case before would count as installed languages, so each case starts with an
        // empty folder.
        std::filesystem::remove_all(HostPath(kNls));
        ASSERT_TRUE(MakeDirs(kNls));
        WriteLanguages(c.files);
        EXPECT_TRUE(NlsFile::InitializeFromFiles(Folder(), c.requested));
        EXPECT_EQ(NlsFile::GetLanguage(), c.language) << c.requested;
        // In the last case this also proves that the messages of the case before are gone, as no
        // file was read to replace them.
        EXPECT_EQ(NlsFile::GetString("Which"), c.loaded) << c.requested;
    }
    // Missing files are not reported.
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(NlsFileTest, AvailableLanguagesAreTheLanguageFiles) {
    WriteLanguages({"de", "pt_BR"});
    // Its name up to the first dot is "en", which is why "en" is expected below without an
    // "en.nls". The next two files are skipped whatever their case, ".hidden.nls" has nothing
    // before its dot, and the last two do not match "*.nls".
    Write("en.backup.nls", "");
    Write("common.NLS", "");
    Write("Oem.nls", "");
    Write(".hidden.nls", "");
    Write("fr.txt", "");
    Write("Common.nls.bak", "");
    EXPECT_TRUE(NlsFile::InitializeFromFiles(Folder(), "de"));
    EXPECT_THAT(Available(), ElementsAre("de", "en", "pt_BR"));

    // Each run rebuilds the list.
    ASSERT_TRUE(MakeDirs("C:\\Other\\nls"));
    WriteLanguages({"ja"}, "C:\\Other\\nls");
    EXPECT_TRUE(NlsFile::InitializeFromFiles(Folder("C:\\Other\\nls"), "de"));
    // "de" was available in the first folder; here the request falls back to "ja", the one
    // language present.
    EXPECT_THAT(Available(), ElementsAre("ja"));
    EXPECT_EQ(NlsFile::GetLanguage(), "ja");
}

TEST_F(NlsFileTest, LangConvConvertsTheRequest) {
    WriteLanguages({"de", "en", "fr"});
    // Each conversion leads away from the normal result: with these files "fr_CA" and "1036" would
    // both end at "fr".
    Write("LangConv.ini", "[Conversion]\r\nfr_CA=de\r\n1036=en\r\n");

    EXPECT_TRUE(NlsFile::InitializeFromFiles(Folder(), "fr_CA"));
    EXPECT_EQ(NlsFile::GetLanguage(), "de");
    EXPECT_THAT(LogLines(), ElementsAre("- Passed in language: fr_CA, using language de"));

    // A converted request is not read as a language id.
    ClearLog();
    EXPECT_TRUE(NlsFile::InitializeFromFiles(Folder(), "1036"));
    EXPECT_EQ(NlsFile::GetLanguage(), "en");
    EXPECT_THAT(LogLines(), ElementsAre("- Passed in language: 1036, using language en"));

    // A request the file does not name is used as it is.
    ClearLog();
    EXPECT_TRUE(NlsFile::InitializeFromFiles(Folder(), "fr"));
    EXPECT_EQ(NlsFile::GetLanguage(), "fr");
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(NlsFileTest, EmptyRequestUsesTheUsersLocale) {
    // 0x0c0c is French (Canada). With "en" and "fr" installed the locale falls back to "fr"; once
    // "fr_CA.nls" is added below, the exact code wins.
    UseLanguage(0x0c0c);
    WriteLanguages({"en", "fr"});
    EXPECT_TRUE(NlsFile::InitializeFromFiles(Folder(), ""));
    EXPECT_EQ(NlsFile::GetLanguage(), "fr");

    WriteLanguages({"fr_CA"});
    EXPECT_TRUE(NlsFile::InitializeFromFiles(Folder(), ""));
    EXPECT_EQ(NlsFile::GetLanguage(), "fr_CA");
}

TEST_F(NlsFileTest, LanguageIdTextOfTheLoadedLanguage) {
    const struct {
        const char* code;
        const char* langId;
    } cases[] = {
        {"en", "0009"},    {"fr", "000c"},    {"pt_BR", "0416"},
        {"zh_TW", "0404"}, {"zh_CN", "0804"}, {"xx", "0000"},
    };
    // Before a load the text is empty, not "0000"; the zeros stand for a loaded language that the
    // table lacks, like "xx" below.
    EXPECT_EQ(NlsFile::GetLangIdText(), "");
    for (const auto& c : cases) {
        // The files pile up over the loop, but each request has its exact file by then, so the
        // earlier ones do not affect the choice.
        WriteLanguages({c.code});
        EXPECT_TRUE(NlsFile::InitializeFromFiles(Folder(), c.code));
        EXPECT_EQ(NlsFile::GetLanguage(), c.code);
        EXPECT_EQ(NlsFile::GetLangIdText(), c.langId) << c.code;
    }
}

TEST_F(NlsFileTest, CommonAndOemFilesAreReadAfterTheLanguageFile) {
    // A is in the first two files and C in the last two, so each shows that the later file wins,
    // while B shows that values not repeated survive. The lower-case section name in OEM.nls must
    // still meet "Global".
    Write("en.nls", "[Global]\r\nA=en\r\nB=en\r\n");
    Write("Common.nls", "[Global]\r\nA=common\r\nC=common\r\n[Common]\r\nD=common\r\n");
    Write("OEM.nls", "[global]\r\nC=oem\r\n");
    EXPECT_TRUE(NlsFile::InitializeFromFiles(Folder(), "en"));
    EXPECT_EQ(NlsFile::GetString("A"), "common");
    EXPECT_EQ(NlsFile::GetString("B"), "en");
    EXPECT_EQ(NlsFile::GetString("C"), "oem");
    EXPECT_EQ(NlsFile::GetString("Common.D"), "common");
    // The language's file stays the file of the message set.
    EXPECT_EQ(NlsFile::GetLanguage(), "en");
}

TEST_F(NlsFileTest, LoadingAnotherLanguageReplacesTheMessages) {
    Write("en.nls", "[Global]\r\nOnlyEn=yes\r\nWhich=en\r\n");
    Write("de.nls", "[Global]\r\nWhich=de\r\n");
    EXPECT_TRUE(NlsFile::InitializeFromFiles(Folder(), "en"));
    EXPECT_EQ(NlsFile::GetString("OnlyEn"), "yes");
    EXPECT_TRUE(NlsFile::InitializeFromFiles(Folder(), "de"));
    EXPECT_EQ(NlsFile::GetString("Which"), "de");
    // "OnlyEn" is absent from de.nls, so it would still be found if the second load merged into
    // the old messages instead of replacing them.
    EXPECT_EQ(NlsFile::GetString("OnlyEn"), "");
}

struct KeyCase {
    const char* key;
    const char* expected;
};

// The expected texts belong to kMessages below. A blank message and a missing one both give an
// empty text. In "Lone" the single percent sign after 50 keeps %X% from being replaced, so the
// text comes back as written.
constexpr KeyCase kKeys[] = {
    {"Global.X", "global x"},
    {"X", "global x"},
    {"global.x", "global x"},
    {".X", ""},  // looked up whole, dot included, in Global
    {".Y", "dotted"},
    {"Remote.Connect", "Connecting to global x"},
    {"REMOTE.connect", "Connecting to global x"},
    {"Remote.Deep.Name", "deep"},
    {"Remote.Missing", ""},
    {"Nowhere.X", ""},
    {"Missing", ""},
    {"", ""},
    {"Lines", "one\ntwo\nthree"},
    {"Ref", "Before global x after"},
    {"Chain", "[Before global x after]"},
    {"Unknown", "keeps %NoSuchKey% as written"},
    {"Lone", "50% of %X%"},
    {"Blank", ""},
    {"Variables", "en in C:\\WINDOWS"},
};

// The doubled backslashes put a backslash and an "n" into the file, not a line feed; GetString
// makes the line break. "Chain" refers to "Ref", which refers to "X", so two levels have to be
// resolved. The value ".Y" carries its dot in its name, as a key that begins with a dot is looked
// up whole.
constexpr char kMessages[] =
    "[Global]\r\n"
    "X=global x\r\n"
    ".Y=dotted\r\n"
    "Lines=one\\ntwo\\nthree\r\n"
    "Ref=Before %X% after\r\n"
    "Chain=[%Global.Ref%]\r\n"
    "Unknown=keeps %NoSuchKey% as written\r\n"
    "Lone=50% of %X%\r\n"
    "Blank=\r\n"
    "Variables=$LANGUAGE$ in $WINDOWS_DIR$\r\n"
    "[Remote]\r\n"
    "Connect=Connecting to %Global.X%\r\n"
    "Deep.Name=deep\r\n";

TEST_F(NlsFileTest, GetStringByKey) {
    Write("en.nls", kMessages);
    EXPECT_TRUE(NlsFile::InitializeFromFiles(Folder(), "en"));
    for (const KeyCase& c : kKeys) {
        EXPECT_EQ(NlsFile::GetString(c.key), c.expected) << c.key;
    }
    // A reference to an unknown key, as in "Unknown", is kept without a log line.
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(NlsFileTest, ResolveReplacesMessageReferences) {
    Write("en.nls", kMessages);
    EXPECT_TRUE(NlsFile::InitializeFromFiles(Folder(), "en"));
    EXPECT_EQ(NlsFile::Resolve("%Remote.Connect%!"), "Connecting to global x!");
    EXPECT_EQ(NlsFile::Resolve("%Lines%"), "one\ntwo\nthree");
    EXPECT_EQ(NlsFile::Resolve("%Chain% and %Missing%"), "[Before global x after] and %Missing%");
    // The lookup gives an empty text for a blank message just as for a missing one, so the
    // reference stays as written.
    EXPECT_EQ(NlsFile::Resolve("%Blank%"), "%Blank%");
    EXPECT_EQ(NlsFile::Resolve("100% %X%"), "100% %X%");
}

TEST_F(NlsFileTest, MessagesThatReferToEachOtherEndWithOneLogLine) {
    Write("en.nls", "[Global]\r\nA=%B%\r\nB=%A%\r\nSelf=me %Self%\r\n");
    EXPECT_TRUE(NlsFile::InitializeFromFiles(Folder(), "en"));
    // A holds %B%, B holds %A%, and A leads to %B% again while B is still being resolved. That
    // inner %B% is kept and becomes the result on the way back, with a single log line.
    EXPECT_EQ(NlsFile::GetString("A"), "%B%");
    EXPECT_THAT(LogLines(),
                ElementsAre("Resolver::Resolve: %B% refers back to itself; left unresolved."));

    ClearLog();
    // The outer reference is replaced once by the text of "Self"; the one inside that text is the
    // circular one and stays.
    EXPECT_EQ(NlsFile::Resolve("%Self%"), "me %Self%");
    EXPECT_THAT(LogLines(),
                ElementsAre("Resolver::Resolve: %Self% refers back to itself; left unresolved."));
}

TEST_F(NlsFileTest, NothingLoadedGivesEmptyMessages) {
    EXPECT_EQ(NlsFile::GetLanguage(), "");
    EXPECT_EQ(NlsFile::GetString("X"), "");
    // Without messages every lookup comes back empty, so the reference is left alone.
    EXPECT_EQ(NlsFile::Resolve("%X%"), "%X%");
    EXPECT_TRUE(NlsFile::GetAvailableLanguages().empty());
}

TEST_F(NlsFileTest, FolderWithoutLanguageFilesChoosesEnglish) {
    ASSERT_TRUE(MakeDirs(kNls));
    EXPECT_TRUE(NlsFile::InitializeFromFiles(Folder(), "de"));
    EXPECT_EQ(NlsFile::GetLanguage(), "en");
    // The id text comes from the language table and is set before the file is read, so it is right
    // even though there is no "en.nls".
    EXPECT_EQ(NlsFile::GetLangIdText(), "0009");
    EXPECT_EQ(NlsFile::GetString("X"), "");
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(NlsFileTest, LanguageFolderOfTheConfigFolder) {
    // The configuration folder is expected beside this working directory, at "C:\Pkg\Config", so
    // that adding "nls" gives the folder that Write uses by default.
    SystemPath::SetWorkingDir("C:\\Pkg\\Install");
    PathObject folder = GetConfigFolder();
    folder.AppendDir("nls");
    Write("de.nls", "[Global]\r\nWhich=de\r\n");
    EXPECT_TRUE(NlsFile::InitializeFromFiles(folder, "de"));
    EXPECT_EQ(NlsFile::GetString("Which"), "de");
}

TEST_F(NlsFileTest, SwitchLanguageAndBack) {
    WriteLanguages({"de", "en", "fr"});
    EXPECT_TRUE(NlsFile::InitializeFromFiles(Folder(), "en"));

    // The language already loaded.
    EXPECT_FALSE(NlsFile::SwitchLanguage("en"));
    EXPECT_THAT(LogLines(), IsEmpty());

    EXPECT_TRUE(NlsFile::SwitchLanguage("de"));
    EXPECT_EQ(NlsFile::GetLanguage(), "de");
    EXPECT_EQ(NlsFile::GetString("Which"), "de");
    EXPECT_TRUE(NlsFile::SwitchLanguage("fr"));
    EXPECT_EQ(NlsFile::GetString("Which"), "fr");

    // Back to the language loaded before the first switch.
    EXPECT_TRUE(NlsFile::SwitchLanguage(""));
    EXPECT_EQ(NlsFile::GetLanguage(), "en");
    EXPECT_EQ(NlsFile::GetString("Which"), "en");
    // The empty request stands for "en" again, which is now current, so nothing happens.
    EXPECT_FALSE(NlsFile::SwitchLanguage(""));

    EXPECT_THAT(LogLines(),
                ElementsAre("NlsFile::SwitchLanguage: Language changed from 'en' to 'de'.",
                            "NlsFile::SwitchLanguage: Language changed from 'de' to 'fr'.",
                            "NlsFile::SwitchLanguage: Language changed from 'fr' to 'en'."));
}

TEST_F(NlsFileTest, SwitchLanguageEdgeCases) {
    // Nothing to return to.
    EXPECT_FALSE(NlsFile::SwitchLanguage(""));

    WriteLanguages({"de", "en"});
    EXPECT_TRUE(NlsFile::InitializeFromFiles(Folder(), "en"));
    // A plain load does not set the first language; that takes a successful switch.
    EXPECT_FALSE(NlsFile::SwitchLanguage(""));

    // Case counts for the current language.
    EXPECT_TRUE(NlsFile::SwitchLanguage("EN"));
    EXPECT_EQ(NlsFile::GetLanguage(), "EN");

    // A language without files falls back; the log names the request.
    ClearLog();
    EXPECT_TRUE(NlsFile::SwitchLanguage("ja"));
    EXPECT_EQ(NlsFile::GetLanguage(), "en");
    EXPECT_THAT(LogLines(),
                ElementsAre("NlsFile::SwitchLanguage: Language changed from 'EN' to 'ja'."));
}

}  // namespace
