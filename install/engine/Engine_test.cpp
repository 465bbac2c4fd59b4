/*
 * Runs a real Engine against small packages that each test writes to the test machine's disk, then
 * checks the log, the script in memory, the global state and the component objects. A test writes
 * the script and configuration files, constructs the Engine with script path, defines and log
 * path, and calls Initialize for an install or an uninstall. The later tests go on to ask for
 * components, either one by name or through a whole script section. The debug log, uninstall log,
 * language and deferred removal mode outlive a single Engine, so tests reset or preset them where
 * an earlier run could hide the result.
 */
#include "engine/Engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <locale>
#include <string>

#include "actions/MonitorAction.h"
#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/NlsFile.h"
#include "core/SystemPath.h"
#include "engine/OwnedTransfer.h"
#include "platform/Machine.h"
#include "platform/ServiceManager.h"
#include "platform/Spooler.h"
#include "printing/CustomFactory.h"
#include "printing/GenericComponent.h"
#include "script/testsupport/ProductTestSupport.h"
#include "uninstalllog/UninstallLog.h"

namespace {

using producttest::kConfigDir;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kScript[] = "C:\\Pkg\\setup.isf";
constexpr char kRunLog[] = "C:\\Logs\\run.log";
// Serves as the mark of the log header: a line that contains it counts as a header line.
constexpr char kHeaderName[] = "Engine.dll";

class EngineTest : public producttest::ProductTest {
  protected:
    void SetUp() override {
        ProductTest::SetUp();
        // The folder of kRunLog has to exist before an engine is told to log there. The base SetUp
        // runs first, so that the folder is made in the environment it prepares.
        ASSERT_TRUE(MakeDirs("C:\\Logs"));
    }
    // A failed ASSERT leaves only this helper, not the test that called it. The test then runs on
    // without the file, so the first reported failure is the one to read.
    static void WriteConfig(const std::string& name, const std::string& text) {
        ASSERT_TRUE(WriteFile(std::string(kConfigDir) + "\\" + name, text));
    }
    // A package that initialises: script, product.ini, install.map and an uninstall CIF.
    static void WritePackage(const std::string& script,
                             const std::string& product = "[GENERAL]\nProductKey=Vnt\n") {
        // The four files are written anew on each call, so a test can call this in a loop and each
        // case starts from its own script and product.ini. To try other contents, overwrite a file
        // after this call, as Start does with install.map.
        ASSERT_TRUE(WriteFile(kScript, script));
        WriteConfig("product.ini", product);
        WriteConfig("install.map", "[Components]\nBase=base.cif\n");
        WriteConfig("Uninstall.cif", "[Uninstaller]\nVersion=1\n");
    }
    // The lines of a log file.
    static std::vector<std::string> FileLines(const std::string& path) {
        return logtest::SplitLogLines(ReadFile(path));
    }
    // Builds the full path of a file in the folder where the engine is expected to log when it
    // gets no log path, so the expected value doesn't depend on a spelled out folder.
    static std::string TempPath(const std::string& name) {
        SystemPath temp(22);
        temp.SetName(name);
        return temp.GetFullPath();
    }
};

// ---- Failures of Initialize: each reaches the log path's file, also in a fresh process ----

struct FailureCase {
    const char* name;
    // Passed to Initialize. It also decides what matters in the row: an uninstall row needs no
    // install.map, because its map is made from the uninstall CIF.
    bool uninstall;
    const char* script;   // nullptr: no script file
    const char* product;  // nullptr: no product.ini
    const char* map;      // nullptr: no install.map
    bool uninstallCif;
    std::vector<std::string> expected;  // the lines, with <script>, <config> spelled out
};

std::string Expand(std::string text) {
    for (auto [from, to] :
         {std::pair<std::string, std::string>{"<script>", kScript}, {"<config>", kConfigDir}}) {
        // Searches from the start after each replacement, until the mark is gone. The replacement
        // must therefore not contain its own mark, or the loop would not end. Example:
        // "<config>\product.ini" becomes kConfigDir followed by "\product.ini".
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from)) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

class EngineFailureTest : public EngineTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(EngineFailureTest, LogsItsLinesToTheChosenFile) {
    const FailureCase& c = GetParam();
    // A null member leaves the file out altogether, which is a different case from an empty or
    // incomplete file.
    if (c.script != nullptr) {
        ASSERT_TRUE(WriteFile(kScript, c.script));
    }
    if (c.product != nullptr) {
        WriteConfig("product.ini", c.product);
    }
    if (c.map != nullptr) {
        WriteConfig("install.map", c.map);
    }
    if (c.uninstallCif) {
        WriteConfig("Uninstall.cif", "[Uninstaller]\nVersion=1\n");
    }
    DebugLog::ResetForTests();  // a fresh process: no log file chosen yet
    {
        // The inner block ends the engine before the log is read, so the lines are checked as they
        // stand after its destructor.
        Engine engine(kScript, "", kRunLog);
        EXPECT_FALSE(engine.Initialize(c.uninstall));
    }
    std::vector<std::string> lines = FileLines(kRunLog);
    std::vector<std::string> failureLines;
    for (const std::string& line : lines) {
        // Keeps the lines that start with one of the two class prefixes, and the tab-indented path
        // line that continues a message. Header lines and messages of other classes are dropped,
        // so a row lists just the failure itself.
        if (line.find("Engine::") == 0 || line.find("InstallMap::") == 0 ||
            line.find("\t(path") == 0) {
            failureLines.push_back(line);
        }
    }
    std::vector<std::string> expected;
    for (const std::string& line : c.expected) {
        expected.push_back(Expand(line));
    }
    // Compares whole vectors, so a missing line, an additional line or a changed order fails the
    // row.
    EXPECT_EQ(failureLines, expected);
}

// The install rows leave out or spoil one piece of an otherwise usable package. A missing script
// and a script without an Install section give the same message. The two uninstall rows differ in
// the file named by the message: UninstCIF=Remove.cif reports Remove.cif, and without the key the
// default Uninstall.cif is reported.
const FailureCase kFailureCases[] = {
    {"NoScript",
     false,
     nullptr,
     "[GENERAL]\n",
     "[Components]\nA=a.cif\n",
     true,
     {"Engine::Initialize: Script file is invalid, File = <script>"}},
    {"NoInstallSection",
     false,
     "[Other]\nA=1\n",
     "[GENERAL]\n",
     "[Components]\nA=a.cif\n",
     true,
     {"Engine::Initialize: Script file is invalid, File = <script>"}},
    {"BadProductIni",
     false,
     "[Install]\nA=1\n",
     nullptr,
     "[Components]\nA=a.cif\n",
     true,
     {"Engine::Initialize: invalid product.ini.", "\t(path: <config>\\product.ini)"}},
    {"OsNotAllowed",
     false,
     "[Install]\nA=1\n",
     "[GENERAL]\nPlatform=VISTA\n",
     "[Components]\nA=a.cif\n",
     true,
     {"Engine::Initialize: OS not supported. Halting Engine."}},
    {"NoMap",
     false,
     "[Install]\nA=1\n",
     "[GENERAL]\n",
     nullptr,
     true,
     {"Engine::makeInstallMap: Map file does not exist: File = <config>\\install.map",
      "Engine::Install: Invalid install map."}},
    {"EmptyComponents",
     false,
     "[Install]\nA=1\n",
     "[GENERAL]\n",
     "[Components]\n",
     true,
     {"InstallMap::Read: Missing 'Components' section in map file : File = "
      "<config>\\install.map",
      "Engine::Install: Invalid install map."}},
    {"NoUninstallCif",
     true,
     "[Uninstall]\nA=1\n",
     "[GENERAL]\nUninstCIF=Remove.cif\n",
     nullptr,
     false,
     {"Engine::makeInstallMap: Uninstall CIF does not exist: File = <config>\\Remove.cif",
      "Engine::Install: Invalid install map."}},
    {"NoUninstallCifNamed",
     true,
     "[Uninstall]\nA=1\n",
     "[GENERAL]\n",
     nullptr,
     false,
     {"Engine::makeInstallMap: Uninstall CIF does not exist: File = <config>\\Uninstall.cif",
      "Engine::Install: Invalid install map."}},
};

// The row's name becomes the last part of the test name, as in
// Cases/EngineFailureTest.LogsItsLinesToTheChosenFile/NoMap. Names must therefore be unique and
// contain only characters that gtest accepts.
INSTANTIATE_TEST_SUITE_P(Cases, EngineFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The header is written after the lines held before the file was chosen; a failure before the
// header leaves no header.
TEST_F(EngineTest, HeldLinesComeAheadOfTheHeader) {
    // The platform entry makes Initialize fail at the operating system check. By then the log file
    // is chosen and the header written, so all three kinds of line can be seen in one file.
    WritePackage("[Install]\nBase=1\n", "[GENERAL]\nPlatform=VISTA\n");
    GetDebugLog() << "Earlier: line" << std::endl;  // an earlier run's file
    // From here on lines are kept back instead of going to the file in use, until the engine
    // chooses its own file.
    GetDebugLog().StartHolding();
    GetDebugLog() << "Early: line" << std::endl;
    Engine engine(kScript, "", kRunLog);
    EXPECT_FALSE(engine.Initialize(false));
    const std::vector<std::string> lines = FileLines(kRunLog);
    // Stops the test before front() and back() could be called on an empty vector.
    ASSERT_GE(lines.size(), 3u);
    // Being first also shows that the line logged before StartHolding did not get into this run's
    // file ahead of it.
    EXPECT_EQ(lines.front(), "Early: line");
    EXPECT_THAT(lines, Contains(HasSubstr(kHeaderName)));
    EXPECT_EQ(lines.back(), "Engine::Initialize: OS not supported. Halting Engine.");
}

// ---- Success: upgrade, language, log file, header, defines ----

TEST_F(EngineTest, ScriptVersionDecidesTheInMemoryUpgrade) {
    struct Case {
        const char* version;
        bool upgraded;
    };
    // An old switch "Install_Tools" takes its current name "Tools"; the file is unchanged.
    for (const Case& c : {Case{nullptr, true}, Case{"10.5.9", true}, Case{"9", true},
                          Case{"10.6.0", false}, Case{"10.7", false}}) {
        std::string script = "[Install]\nInstall_Tools=1\n";
        if (c.version != nullptr) {
            script += std::string("[Version]\nScriptVersion=") + c.version + "\n";
        }
        WritePackage(script);
        Engine engine(kScript, "", kRunLog);
        ASSERT_TRUE(engine.Initialize(false)) << (c.version ? c.version : "none");
        // The script holds only the old switch name, so "Tools" has the value 1 exactly when the
        // upgrade has renamed it. Without an upgrade the lookup does not give "1".
        EXPECT_EQ(engine.GetScript()->GetValue("Install", "Tools") == "1", c.upgraded)
            << (c.version ? c.version : "none");
        // The upgrade works on the loaded script; writing it back would change the user's file.
        EXPECT_EQ(ReadFile(kScript), script);
    }
}

TEST_F(EngineTest, LanguageOfTheInstallSectionIsLoadedAlsoForAnUninstall) {
    ASSERT_TRUE(WriteFile(std::string(kConfigDir) + "\\nls\\de.nls", "[Messages]\nA=B\n"));
    ASSERT_TRUE(WriteFile(std::string(kConfigDir) + "\\nls\\en.nls", "[Messages]\nA=B\n"));
    // Only the Install section names a language, and the run is an uninstall. Getting "de" thus
    // shows that the language is not taken from the section being run.
    WritePackage("[Install]\nLanguage=de\n[Uninstall]\nBase=1\n");
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string globalBefore = std::setlocale(LC_ALL, nullptr);
    // A default-constructed locale is a copy of the current global C++ locale, so this keeps the
    // state from before the run.
    const std::locale cppBefore;
    Engine engine(kScript, "", kRunLog);
    ASSERT_TRUE(engine.Initialize(true));
    EXPECT_EQ(NlsFile::GetLanguage(), "de");
    // Loading a language must leave both process-wide locales alone, the C one here and the C++
    // one below, since they also affect number and text formatting elsewhere in the process.
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), globalBefore);
    EXPECT_EQ(std::locale().name(), cppBefore.name());
}

// The std::locale constructor throws for a name it does not know, and takes "" as the user's
// preferred locale. MakeUserLocale is expected to give the classic locale in both cases, so
// callers get a usable locale without handling an exception.
TEST(EngineLocaleTest, AnUnknownLocaleCodeGivesTheClassicLocale) {
    EXPECT_EQ(MakeUserLocale("xx_XX"), std::locale::classic());
    EXPECT_EQ(MakeUserLocale(""), std::locale::classic());
}

TEST_F(EngineTest, LogFileByLogPathLogNameOrInstallLog) {
    struct Case {
        const char* logPath;
        const char* product;
        std::string expected;
    };
    const std::string current = SystemPath(2).GetDir();
    // The rows go from strongest to weakest choice. A log path wins even if product.ini has a
    // LogName, and a bare file name is placed in the current folder. With an empty path LogName is
    // used, and without that install.log, both in the temporary folder.
    const Case cases[] = {
        {"bare.log", "[GENERAL]\n", PathObject(current + "\\bare.log").GetFullPath()},
        {kRunLog, "[GENERAL]\nLogName=vnt.log\n", kRunLog},
        {"", "[GENERAL]\nLogName=vnt.log\n", TempPath("vnt.log")},
        {"", "[GENERAL]\n", TempPath("install.log")},
    };
    for (const Case& c : cases) {
        WritePackage("[Install]\nBase=1\n", c.product);
        Engine engine(kScript, "", c.logPath);
        ASSERT_TRUE(engine.Initialize(false)) << c.logPath;
        EXPECT_EQ(GetDebugLog().GetFileName(), c.expected) << c.logPath;
        const std::string text = ReadFile(c.expected);
        // Looks for the header in the expected file itself, since GetFileName alone would not show
        // that anything was written there.
        for (const char* part : {"Engine.dll", "10.6.0", "Installation Engine",
                                 "Do the actual install of all software and printers."}) {
            EXPECT_THAT(text, HasSubstr(part)) << c.logPath;
        }
    }
}

TEST_F(EngineTest, DefinesReplaceDollarNamesInValuesOnly) {
    struct Case {
        const char* defines;
        const char* value;
        const char* expected;
    };
    // A define is a line with exactly one equals sign: "B" has none and "C=2=3" has two, so $B$
    // and $C$ stay as they are. In the last row A=2 replaces the value of a=1 but the name remains
    // "a", and the replacement itself minds case: $a$ becomes 2 and $A$ stays.
    const Case cases[] = {
        {"A=1\nB\nC=2=3", "$A$ $B$ $C$", "1 $B$ $C$"},
        {"PORT=LPT1:", "$PORT$", "LPT1:"},
        {"PORT=LPT1:", "on $PORT$ now", "on LPT1: now"},
        {"PORT=LPT1:", "PORT", "PORT"},
        {"a=1\nA=2", "$a$ $A$", "2 $A$"},
    };
    for (const Case& c : cases) {
        // The key contains $A$ too, although the first row defines A=1. The lookup below uses the
        // key unchanged, so it would find nothing if keys were replaced as well.
        WritePackage(std::string("[Install]\nBase=1\n[Values]\n$A$Key=") + c.value + "\n");
        Engine engine(kScript, c.defines, kRunLog);
        ASSERT_TRUE(engine.Initialize(false)) << c.defines;
        EXPECT_EQ(engine.GetScript()->GetValue("Values", "$A$Key"), c.expected) << c.defines;
    }
}

// Without ConvertOldLog the uninstall log is loaded with conversion and saved after loading (the
// file then exists); ConvertOldLog=0 does neither. The product key becomes the installer.
TEST_F(EngineTest, ConvertOldLogDecidesConversionAndSaving) {
    struct Case {
        const char* product;
        bool saved;
    };
    for (const Case& c : {Case{"[GENERAL]\nProductKey=Vnt\n", true},
                          Case{"[GENERAL]\nProductKey=Vnt\nConvertOldLog=0\n", false}}) {
        // Both the log in memory and its file have to go before each case. Otherwise the file
        // saved by the first case would still exist in the second, which expects none.
        UninstallLog::ResetForTests();
        FileOp::Remove(UninstallLog::GetLogPath(), 0);
        WritePackage("[Install]\nBase=1\n", c.product);
        Engine engine(kScript, "", kRunLog);
        ASSERT_TRUE(engine.Initialize(false)) << c.product;
        EXPECT_EQ(FileOp::FileExists(UninstallLog::GetLogPath()), c.saved) << c.product;
        EXPECT_EQ(GetUninstallLog().GetInstaller(), "Vnt");
    }
}

// ---- Driver updates of monitor lines ----

TEST_F(EngineTest, MonitorLinesReAddDriversThroughTheDriverComponent) {
    platform::DriverInfo6 driver;
    driver.name = "Vendor Laser";
    driver.driverPath = "vlaser.dll";
    // The driver has to be installed on the machine already, because the monitor action updates
    // existing drivers rather than bringing a new one.
    ASSERT_EQ(platform::SeedPrinterDriver(driver), 0u);
    WritePackage("[Install]\nBase=1\n");
    Engine engine(kScript, "", kRunLog);
    ASSERT_TRUE(engine.Initialize(false));

    // The driver component stages the driver's files again before it re-adds the driver.
    GetUninstallLog().SetSpecialValue("DriverList", "Vendor Laser", "1");
    std::vector<CStdStr> fields = {"Associate", "Local Port", "0"};
    EXPECT_TRUE(MonitorAction(fields).Perform());
    SystemPath staged(11);
    staged.SetName("vlaser.dll");
    EXPECT_TRUE(FileOp::FileExists(staged));
}

TEST_F(EngineTest, TheSinkIsTheDoNothingSinkUntilSet) {
    WritePackage("[Install]\nBase=1\n");
    Engine engine(kScript, "", kRunLog);
    ASSERT_TRUE(engine.Initialize(false));
    // Both the engine's own getter and the global GuiTransfer must give the same do-nothing
    // object, so code that reports progress needs no null check.
    EXPECT_EQ(engine.GetTransfer(), OwnedTransfer::NullSink());
    EXPECT_EQ(GuiTransfer, OwnedTransfer::NullSink());
}

// ---- Map and deferred removal ----

TEST_F(EngineTest, AnUninstallAnswersEveryNameWithTheUninstallCif) {
    // UninstCIF names Other.cif, which is never written, while WritePackage does write
    // Uninstall.cif. The map is expected to fall back to the default name; only if that is missing
    // too does Initialize fail.
    WritePackage("[Uninstall]\nBase=1\n", "[GENERAL]\nUninstCIF=Other.cif\n");
    Engine engine(kScript, "", kRunLog);
    ASSERT_TRUE(engine.Initialize(true));
    CifFile* cif = engine.GetInstallMap()->GetCif("anything");
    ASSERT_NE(cif, nullptr);
    EXPECT_EQ(cif->GetFileName(), std::string(kConfigDir) + "\\Uninstall.cif");
    // Same pointer as for "anything": the names share one CifFile object instead of getting a copy
    // each.
    EXPECT_EQ(engine.GetInstallMap()->GetCif("Base"), cif);
}

TEST_F(EngineTest, AnUninstallDefersRemovalUntilTheEngineEnds) {
    WritePackage("[Uninstall]\nBase=1\n");
    // The mode is global, so it is set to a known value first. Otherwise a leftover true could
    // make the check inside the block pass.
    FileOp::SetDeferredRemoval(false);
    {
        Engine engine(kScript, "", kRunLog);
        ASSERT_TRUE(engine.Initialize(true));
        EXPECT_TRUE(FileOp::IsRemovalDeferred());
    }
    EXPECT_FALSE(FileOp::IsRemovalDeferred());
    // Also after an Initialize that fails after switching the mode on.
    WriteConfig("Uninstall.cif", "");
    ASSERT_TRUE(FileOp::Remove(PathObject(std::string(kConfigDir) + "\\Uninstall.cif"), 0));
    {
        Engine engine(kScript, "", kRunLog);
        EXPECT_FALSE(engine.Initialize(true));
        EXPECT_TRUE(FileOp::IsRemovalDeferred());
    }
    EXPECT_FALSE(FileOp::IsRemovalDeferred());
}

}  // namespace

// ---- Component objects ----

namespace {

class EngineComponentTest : public EngineTest {
  protected:
    // Initialises an install (or uninstall) engine of the script with the map and CIF texts.
    std::unique_ptr<Engine> Start(const std::string& script, const std::string& map,
                                  const std::vector<std::pair<std::string, std::string>>& cifs,
                                  bool uninstall = false) {
        // ConvertOldLog=0 keeps the run from converting and saving the uninstall log, which these
        // tests do not need.
        WritePackage(script, "[GENERAL]\nProductKey=Vnt\nConvertOldLog=0\n");
        // Replaces the map that WritePackage has just written. This must happen before Initialize,
        // which reads the map.
        WriteConfig("install.map", map);
        for (const auto& [name, text] : cifs) {
            WriteConfig(name, text);
        }
        auto engine = std::make_unique<Engine>(kScript, "", kRunLog);
        // EXPECT instead of ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns the engine.
        EXPECT_TRUE(engine->Initialize(uninstall));
        return engine;
    }
    // Lists the top-level components in the order in which the engine holds them. Children, such
    // as "Sub" below "Base", do not appear and have to be sought through their parent.
    static std::vector<std::string> Names(const Engine& engine) {
        std::vector<std::string> names;
        for (const auto& component : engine.GetComponents()) {
            names.push_back(component->GetName());
        }
        return names;
    }
    static std::vector<std::string> EngineLines() {
        std::vector<std::string> lines;
        for (const std::string& line : logtest::SplitLogLines(ReadFile(kRunLog))) {
            if (line.find("Engine::") == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }
};

// An install run adds an Uninstaller component of its own accord, so maps that run a whole section
// need an entry and a CIF for it.
const std::pair<std::string, std::string> kUninstallerCif{"uninst.cif", "[Uninstaller]\n"};

TEST_F(EngineComponentTest, ADottedNameMakesItsParentFirstAndIsFoundAgain) {
    auto engine = Start("[Install]\nBase=1\n",
                        "[Components]\nBase=base.cif\nBase.Sub=base.cif\nUninstaller=uninst.cif\n",
                        {{"base.cif", "[Base]\n[Sub]\n"}, kUninstallerCif});
    CustomFactory factory(engine->GetScript());
    InstallComponent* sub = engine->makeCustomComponent("Base.Sub", &factory, 1, false, nullptr);
    ASSERT_NE(sub, nullptr);
    // The dotted name is only the path: the component itself carries the last part, and Base,
    // which nobody asked for directly, is made to hold it.
    EXPECT_EQ(sub->GetName(), "Sub");
    EXPECT_THAT(Names(*engine), ElementsAre("Base"));
    EXPECT_EQ(engine->GetComponents()[0]->FindComponent("Sub", false), sub);
    // The second request must find the existing child. A new object here would install the same
    // component twice.
    EXPECT_EQ(engine->makeCustomComponent("Base.Sub", &factory, 1, false, nullptr), sub);
}

TEST_F(EngineComponentTest, ATemplateLineMakesAnInstanceOnTheTemplatesCif) {
    auto engine =
        Start("[Install]\nComp=1\n[Comp]\nPort1=LPR\n",
              "[Components]\nComp=comp.cif\nComp.LPR=lpr.cif\nUninstaller=uninst.cif\n",
              {{"comp.cif", "[Comp]\nTemplates=LPR\n"}, {"lpr.cif", "[LPR]\n"}, kUninstallerCif});
    // The line Port1=LPR in section Comp asks for an instance named Port1 of the template LPR,
    // which comp.cif allows through Templates. Its CIF is the map entry Comp.LPR; there is no
    // entry Comp.Port1.
    engine->getInstallObjects(engine->GetScript()->GetSection("Install"), false, false);
    EXPECT_THAT(Names(*engine), ElementsAre("Comp", "Uninstaller"));
    auto* comp = dynamic_cast<GenericComponent*>(engine->GetComponents()[0].get());
    ASSERT_NE(comp, nullptr);
    EXPECT_EQ(comp->GetChildCount(), 1);
    EXPECT_NE(comp->FindComponent("Port1", false), nullptr);
    EXPECT_THAT(EngineLines(), Not(Contains(HasSubstr("cif does not exist"))));
}

TEST_F(EngineComponentTest, TheInstallSectionDecidesWhatIsMade) {
    struct Case {
        const char* script;
        std::vector<std::string> names;
    };
    // A value of 0 makes no component, and "Other" has no entry in the map, so the second row
    // leaves just the Uninstaller. A section without entries makes nothing at all, not even that.
    const Case cases[] = {
        {"[Install]\nPrinters=1\n", {"Printers", "Uninstaller"}},
        {"[Install]\nPrinters=0\nOther=1\n", {"Uninstaller"}},
        {"[Install]\n", {}},
    };
    for (const Case& c : cases) {
        auto engine = Start("[Install]\nPrinters=1\n",
                            "[Components]\nPrinters=prn.cif\nUninstaller=uninst.cif\n",
                            {{"prn.cif", "[Printers]\n"}, kUninstallerCif});
        // The case's section comes from a separate file, so the engine is always initialised with
        // the same valid script. The IniFile owns the section and must live until
        // getInstallObjects is done.
        IniFile script(false);
        ASSERT_TRUE(WriteFile("C:\\Pkg\\case.isf", c.script));
        ASSERT_TRUE(script.Read("C:\\Pkg\\case.isf"));
        engine->getInstallObjects(script.GetOrCreateSection("Install"), false, false);
        EXPECT_EQ(Names(*engine), c.names) << c.script;
    }
}

TEST_F(EngineComponentTest, AnUninstallOfATemplateInstanceUsesTheTemplatesCif) {
    GetUninstallLog().SetInstaller("Vnt");
    GetUninstallLog().SetCurrentGroup("Install");
    GetUninstallLog().AddComponent("Port1", "Install", false);
    // The value holds the template's name, a "#" and the instance's name. Uninstall.cif below has
    // a section LPR but none for Port1, so the component can be made only by way of this entry.
    GetUninstallLog().SetSpecialValue("Port1", "TemplateMold", "LPR#Port1");
    ASSERT_TRUE(GetUninstallLog().Save());
    auto engine =
        Start("[Install]\nA=1\n[Uninstall]\nPort1=1\n", "[Components]\nA=a.cif\n", {}, true);
    // Checks that the logged component is still known after Initialize, since the uninstall
    // depends on it.
    ASSERT_TRUE(GetUninstallLog().IsComponentLogged("Port1", false));
    WriteConfig("Uninstall.cif", "[LPR]\n[Uninstaller]\n");  // read when first used
    engine->getInstallObjects(engine->GetScript()->GetSection("Uninstall"), true, false);
    EXPECT_THAT(Names(*engine), ElementsAre("Port1", "Uninstaller")) << ReadFile(kRunLog);
}

TEST_F(EngineComponentTest, ACircularRequirementFailsEveryComponentOnThePath) {
    auto engine = Start("[Install]\nA=1\n", "[Components]\nA=a.cif\nB=b.cif\n",
                        {{"a.cif", "[A]\nRequires=B\n"}, {"b.cif", "[B]\nRequires=A\n"}});
    CustomFactory factory(engine->GetScript());
    EXPECT_EQ(engine->makeCustomComponent("A", &factory, 1, false, nullptr), nullptr);
    EXPECT_TRUE(engine->GetComponents().empty());
    // A requires B and B requires A, so the second request for A is refused while the first is
    // still in progress. The failure then travels back: B fails for want of A, then A for want of
    // B. The log has the innermost message first, and no half-made component stays in the engine.
    EXPECT_THAT(EngineLines(),
                ElementsAre("Engine::makeCustomComponent: Circular requirement for component A",
                            "Engine::makeCustomComponent: Unable to create required component A "
                            "for component B",
                            "Engine::makeCustomComponent: Failed to create component B",
                            "Engine::makeCustomComponent: Unable to create required component B "
                            "for component A",
                            "Engine::makeCustomComponent: Failed to create component A"));
}

TEST_F(EngineComponentTest, DriverEntriesWithoutMakersAreLoggedAndMakeNothing) {
    auto engine = Start("[Install]\nDrivers=1\nDevices=0\n", "[Components]\nA=a.cif\n", {});
    // Without makers the engine cannot build driver objects. The entry Drivers=1 must then give a
    // log line instead of a call through a null pointer, and the run goes on.
    engine->SetDriverMakers(nullptr);
    engine->getInstallObjects(engine->GetScript()->GetSection("Install"), false, false);
    EXPECT_TRUE(engine->GetDrivers().empty());
    EXPECT_THAT(EngineLines(),
                Contains("Engine::getInstallObjects: no maker of driver and device objects for "
                         "Drivers"));
}

}  // namespace
