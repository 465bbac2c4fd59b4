/*
 * Runs the engine's remote install against simulated computers and checks what it leaves on them.
 * The set-up writes a small package to the local drive C:, AddComputer makes a machine image below
 * Root()/network, and MakeEngine turns a script into an initialised engine with its computer list.
 * The tests then call handleRemoteInstall, cleanupRemoteInstall or install and compare four
 * traces: the calls recorded in sink_, the log, the files on the computers' drives, and their
 * services. Order matters: MakeEngine clears the log last, PackageWeight writes to it again, and
 * the check for leftover connections has to come before a test's own Logon.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/DebugLog.h"
#include "core/IniFile.h"
#include "core/IniSection.h"
#include "core/Registry.h"
#include "core/ServiceControl.h"
#include "core/testsupport/LogTestSupport.h"
#include "engine/Engine.h"
#include "platform/FileInUse.h"
#include "platform/FileSecurity.h"
#include "platform/Machine.h"
#include "platform/Network.h"
#include "platform/Security.h"
#include "platform/ServiceManager.h"
#include "printing/GenericComponent.h"
#include "remote/CredentialScrambler.h"
#include "remote/NetComputerList.h"
#include "script/testsupport/ProductTestSupport.h"

namespace {

namespace fs = std::filesystem;
using producttest::kConfigDir;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// MakeEngine writes this file anew for each engine, so a later engine of the same test replaces
// the script of the earlier one on disk.
constexpr char kScript[] = "C:\\Pkg\\setup.isf";
// The log and Remote.inf are searched for this text to show that it does not leak, so it must not
// occur in any name, path or message of the tests.
constexpr char kPassword[] = "Secret#1";

// Every call the engine makes on its sink, as one text each.
class RecordingSink : public GuiEngineTransfer {
  public:
    void SetProgressRange(int total) override { calls.push_back("range " + std::to_string(total)); }
    // The sum lets a test compare the total with the range, however the engine splits the steps;
    // the single calls stay visible in calls.
    void AdvanceProgress(int step) override {
        advanced += step;
        calls.push_back("advance " + std::to_string(step));
    }
    void SetStatusText(const CStdStr& text, int value) override {
        calls.push_back("status " + text + " " + std::to_string(value));
    }
    void ShowMessage(const CStdStr& title, const CStdStr& text) override {
        calls.push_back("box " + title + ": " + text);
    }
    // Kept in call order, so front() shows whether the range was set before anything else was
    // reported.
    std::vector<std::string> calls;
    int advanced = 0;
};

// Name and source location are what the copy list is tested with; the other arguments are the same
// for each component.
std::unique_ptr<GenericComponent> Component(const std::string& name, const std::string& source) {
    return std::make_unique<GenericComponent>(name, "1", source, "", false, std::vector<CStdStr>{},
                                              std::vector<CStdStr>{}, std::vector<CStdStr>{},
                                              std::vector<CStdStr>{});
}

// A package below C:\Pkg, an install script naming the computers of the test, and computers of
// the network that take the account admin / kPassword.
class EngineRemoteTest : public producttest::ProductTest {
  protected:
    // Some tests call this again, after TearDown, to begin each round with new machines. It does
    // not touch sink_, so those tests empty it themselves.
    void SetUp() override {
        ProductTest::SetUp();
        // The four files below kConfigDir are part of the package and count in its weight. Adding
        // or removing one changes the 4 in the sum that CopyListFollowsTheRunsObjects expects.
        ASSERT_TRUE(
            WriteFile(std::string(kConfigDir) + "\\product.ini", "[GENERAL]\nProductKey=Vnt\n"));
        ASSERT_TRUE(
            WriteFile(std::string(kConfigDir) + "\\install.map", "[Components]\nBase=base.cif\n"));
        ASSERT_TRUE(WriteFile(std::string(kConfigDir) + "\\Uninstall.cif", "[Uninstaller]\n"));
        // Just %s is filled in, with the computer's name. The "%d %n" in CouldNotInstall must come
        // out unchanged, which shows that the text is not used as a printf format.
        ASSERT_TRUE(WriteFile(std::string(kConfigDir) + "\\nls\\en.nls",
                              "[Global]\nREADY_TO_INSTALL=Ready\nERROR_TITLE=Error\n"
                              "[Remote]\nConnect=Connecting to %s\nCopying=Copying to %s\n"
                              "Running=Running on %s\nDisconnect=Leaving %s\n"
                              "CouldNotInstall=%s: not installed, %d %n\n"));
        // The two service programs differ in content because both reach the computer under the
        // same name, RemoteService.exe; the text tells which one was chosen.
        ASSERT_TRUE(WriteFile("C:\\Pkg\\install\\x86\\RemoteService.exe", "service x86"));
        ASSERT_TRUE(WriteFile("C:\\Pkg\\install\\x64\\RemoteService.exe", "service x64"));
        ASSERT_TRUE(WriteFile("C:\\Pkg\\install\\x64\\Installgui.exe", "front end"));
        // A file directly in install, found although that folder is copied without its subfolders.
        ASSERT_TRUE(WriteFile("C:\\Pkg\\install\\readme.txt", "top"));
        // The file lies one level down, so it is counted and copied only if common is taken with
        // its subfolders.
        ASSERT_TRUE(WriteFile("C:\\Pkg\\common\\sub\\a.txt", "a"));
        // Outside the folders of the copy list: it can reach a computer only through a driver's
        // CfgFile entry, and it is not part of the package weight.
        ASSERT_TRUE(WriteFile("C:\\Pkg\\Cfg\\model.cfg", "cfg"));
    }

    // The user must be the one the script names, or the connection is refused. Script writes
    // "admin", the default here; a test with another user has to change the script text too.
    void AddComputer(const std::string& name, const machinetest::Windows& windows,
                     const std::string& user = "admin") {
        platform::MachineProfile profile;
        machinetest::ApplyWindows(profile, windows);
        profile.computerName = name;
        profile.logonUser = user;
        profile.logonPassword = kPassword;
        // Makes the computer check the account; without it the wrong-password test would have
        // nothing to fail on.
        profile.logonRequired = 1;
        ASSERT_TRUE(platform::Machine::CreateImage(Root() / "network" / name, profile));
    }

    // A computer (XP) holding the service "PrinterInstall" of an install that may still run.
    void AddComputerWithTheService(const std::string& name) {
        AddComputer(name, machinetest::kXP);
        // Creating a service on the computer needs a connection to it first.
        Logon(name);
        {
            // The block ends the ServiceControl object before the connection it works over is
            // cancelled.
            ServiceControl existing("PrinterInstall", name, platform::kScManagerAllAccess);
            // The program is Other.exe and not RemoteService.exe, so a test can tell from
            // ImagePath whether the engine replaced the service.
            ASSERT_TRUE(existing.Create(
                "PrinterInstall", "C:\\instdir.tmp\\Other.exe", platform::kServiceAllAccess,
                platform::kServiceWin32OwnProcess, platform::kServiceDemandStart, nullptr));
        }
        // The engine must start without a connection, and the tests later expect none to be left;
        // one remaining from here would spoil both.
        ASSERT_EQ(platform::WNetCancelConnection2("\\\\" + name, 0, true), 0u);
    }

    // The host path of a file of a network computer's drive C:.
    fs::path RemoteFile(const std::string& computer, const std::string& path) {
        // Takes forward slashes: "instdir.tmp/Remote.inf" on PC1 gives
        // Root()/network/PC1/drive_c/instdir.tmp/Remote.inf. Being a host path, it can be checked
        // without a connection to the computer.
        return Root() / "network" / computer / "drive_c" / path;
    }

    // The script: [Install] with the extra lines, one computer section per name.
    static std::string Script(const std::vector<std::string>& computers,
                              const std::string& extra = "") {
        // The extra lines land inside [Install], so they must be keys, each ended by a line end.
        // Whole sections such as [Drivers] are appended to the returned text instead. An empty
        // list leaves [Computer] without entries.
        std::string text = "[Install]\nLanguage=en\n" + extra + "[Computer]\n";
        // The entries of [Computer] are written before the first computer section starts, as a key
        // belongs to the section header above it. For {"PC2", "PC1"} this gives Section0=1 and
        // Section1=1, and [Section0] then names PC2.
        for (size_t i = 0; i < computers.size(); ++i) {
            text += "Section" + std::to_string(i) + "=1\n";
        }
        for (size_t i = 0; i < computers.size(); ++i) {
            text += "[Section" + std::to_string(i) + "]\nComputerName=" + computers[i] +
                    "\nUserName=admin\nPassword=" + kPassword + "\n";
        }
        return text;
    }

    // An initialised engine of the script with the recording sink; its computer list in list.
    std::unique_ptr<Engine> MakeEngine(const std::string& script, NetComputerList& list) {
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(WriteFile(kScript, script));
        auto engine = std::make_unique<Engine>(kScript, "", logtest::kLogPath);
        // The log is printed on failure, as it is cleared below and would otherwise be lost.
        EXPECT_TRUE(engine->Initialize(false)) << ReadFile(logtest::kLogPath);
        // The engine gets a plain pointer; sink_ belongs to the fixture and so outlives the
        // engines, which are locals of the tests.
        engine->SetTransfer(&sink_);
        // Read from the engine's own script, which is why Initialize has to come first.
        list.GenerateFromIni(engine->GetScript());
        // Last step, so that the lines of initialising do not mix with those of the call under
        // test; several tests compare the log line by line.
        ClearLog();
        return engine;
    }

    static void ClearLog() {
        DebugLog::ResetForTests();
        // The overload with an error code does not throw, so a log file that cannot be removed
        // does not end the test with an exception.
        std::error_code error;
        fs::remove(HostPath(logtest::kLogPath), error);
        GetDebugLog().SetFileName(logtest::kLogPath);
    }
    static std::vector<std::string> LogLines() {
        return logtest::SplitLogLines(ReadFile(logtest::kLogPath));
    }
    // Looks for the text anywhere in the log, also in the middle of a line. Contains on LogLines,
    // by contrast, needs a whole line to match.
    static bool LogMentions(const std::string& text) {
        return ReadFile(logtest::kLogPath).find(text) != std::string::npos;
    }

    // The weight of copying the package of the test (one step per file).
    static int PackageWeight(Engine& engine) {
        std::vector<CStdStr> folders;
        std::vector<bool> recursive;
        int weight = 0;
        // The call also logs the copy list, so a test that looks at the log clears it after asking
        // for the weight. The result is for one computer; a run over two computers has twice that
        // range.
        engine.copyRemoteFiles(folders, recursive, weight, false);
        return weight;
    }

    // Connects this process to the computer with its account, so that its shares, registry and
    // service manager answer.
    static void Logon(const std::string& computer, const std::string& user = "admin") {
        // The connection stays open after the call. A test that expects the engine to have left no
        // connection checks that before it logs on.
        platform::NetResource resource;
        resource.remoteName = "\\\\" + computer;
        ASSERT_EQ(platform::WNetAddConnection2(resource, kPassword, user, 0), 0u);
    }
    static bool ServiceExists(const std::string& computer) {
        // An empty name asks the local machine. For a network computer, call Logon first.
        const platform::ScHandle manager =
            platform::OpenSCManager(computer, "", platform::kScManagerConnect);
        const platform::ScHandle service =
            platform::OpenService(manager, "PrinterInstall", platform::kServiceQueryStatus);
        platform::CloseServiceHandle(service);
        platform::CloseServiceHandle(manager);
        // The handle is closed by now; its value is just compared, to tell whether opening had
        // succeeded.
        return service != platform::kNullScHandle;
    }
    // A value of the service's key on the computer, as text (numbers in decimal).
    static std::string ReadRemoteValue(const std::string& computer, const std::string& name) {
        Registry registry(computer.c_str());
        return registry.ReadString("HKLM", "SYSTEM\\CurrentControlSet\\Services\\PrinterInstall",
                                   name.c_str());
    }

    // Shared by the engines of one test and not emptied by SetUp; a loop that checks advanced has
    // to reset it between rounds.
    RecordingSink sink_;
};

// ---- The copy list ----

struct CopyListCase {
    const char* name;
    // A main driver is added to the engine; with vista false as well, no driver folders are
    // expected.
    bool driver;
    bool vista;
    bool alternate;
    // Components, by name and source location; a name beginning with ">" is a child of the
    // component before it.
    std::vector<std::pair<std::string, std::string>> components;
    // Each text is the folder relative to the package, then R if it is copied with its subfolders
    // or F if just its own files are. The order counts.
    std::vector<std::string> expected;  // beyond the five folders always copied
};

// Each case fills a new engine with drivers and components, asks for the copy list and compares
// folders, recursion flags, weight and log. The component case also shows which sources add no
// folder: C:\PKG\tools\suite\sub lies below tools\suite, Common\Fonts lies below common, and
// c:\pkg\install is in the list already. Their spelling differs in upper and lower case, so the
// comparison has to ignore it.
TEST_F(EngineRemoteTest, CopyListFollowsTheRunsObjects) {
    const std::vector<std::string> always = {"install F", "install\\x86 F", "install\\x64 F",
                                             "install\\config R", "common R"};
    const CopyListCase cases[] = {
        {"nothing more", false, false, false, {}, {}},
        {"vista drivers",
         true,
         true,
         false,
         {},
         {"drivers\\print\\win_2kxp R", "drivers\\print\\x64 R", "drivers\\print\\Win_NT.40 F",
          "drivers\\print\\win_nt.40\\EN F", "drivers\\scan F", "drivers\\scan\\win_2k R",
          "drivers\\scan\\win_xp R", "drivers\\scan\\x64 R", "drivers\\scan\\i386 R"}},
        {"alternate drivers",
         false,
         false,
         true,
         {},
         {"drivers\\print\\win_9xme F", "drivers\\print\\win_9xme\\EN F"}},
        {"components, last first, children after their parent",
         false,
         false,
         false,
         {{"Ports", ""},
          {"Suite", "C:\\Pkg\\Tools\\Suite"},
          {">StockPilotX", "C:\\PKG\\tools\\suite\\sub"},
          {">NetworkTwain", "C:\\Pkg\\Drivers\\Scan"},
          {"Fonts", "C:\\Pkg\\Common\\Fonts"},
          {"ScreenFonts2", "c:\\pkg\\install"}},
         {"fonts\\pg1_turk R",
          "fonts\\pg1_ceurp R",
          "fonts\\pg1_west R",
          "fonts\\pg2_turk R",
          "fonts\\pg2_ceurp R",
          "fonts\\pg2_west R",
          "fonts\\pg3_balt R",
          "fonts\\pg3_cyr R",
          "fonts\\pg3_grk R",
          "fonts\\pg3_west R",
          "fonts\\pg4_west R",
          "tools\\suite R",
          "drivertools\\phonebook F",
          "drivers\\scan\\Network F",
          "drivers\\scan\\Network\\en F",
          "qcs\\x86 F",
          "qcs\\x86\\en F",
          "qcs\\x64 F",
          "qcs\\x64\\en F",
          "qcs\\en F"}},
    };
    // Replaces the language file of the set-up, so the number of configuration files stays 4. LANG
    // supplies the EN subfolder expected below the print driver folders, as in win_9xme\EN.
    ASSERT_TRUE(WriteFile(std::string(kConfigDir) + "\\nls\\en.nls", "[Global]\nLANG=EN\n"));
    for (const CopyListCase& c : cases) {
        NetComputerList list;
        std::unique_ptr<Engine> engine = MakeEngine(Script({}), list);
        if (c.driver) {
            engine->AddDriver(Component("Driver", ""));
        }
        if (c.alternate) {
            engine->AddAlternateDriver(Component("Alt", ""));
        }
        std::vector<std::unique_ptr<GenericComponent>> top;
        for (const auto& [name, source] : c.components) {
            // A child goes to the component added last, so the component list of a case must not
            // begin with a ">" name: back() on an empty vector is undefined.
            if (name.starts_with(">")) {
                top.back()->Add(Component(name.substr(1), source));
            } else {
                top.push_back(Component(name, source));
            }
        }
        // Handed over only once the tree is complete, because ownership moves to the engine and
        // the pointers in top are null afterwards.
        for (auto& component : top) {
            engine->AddComponent(std::move(component));
        }
        std::vector<CStdStr> folders;
        std::vector<bool> recursive;
        // A start value that shows whether the weight is set or added to: adding the 9 files to -1
        // would give 8, and the check below would fail.
        int weight = -1;
        engine->copyRemoteFiles(folders, recursive, weight, c.vista);
        std::vector<std::string> got;
        // The two vectors run in parallel: recursive[i] belongs to folders[i].
        for (size_t i = 0; i < folders.size(); ++i) {
            got.push_back(folders[i] + (recursive[i] ? " R" : " F"));
        }
        std::vector<std::string> expected = always;
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(got, expected) << c.name;
        // install: readme.txt; x86, x64: the programs; config: the package's configuration
        // (product.ini, install.map, Uninstall.cif, nls\en.nls); common: sub\a.txt.
        EXPECT_EQ(weight, 1 + 1 + 2 + 4 + 1) << c.name;
        const std::vector<std::string> log = LogLines();
        ASSERT_FALSE(log.empty()) << c.name;
        EXPECT_EQ(log[0], "Engine::copyRemoteFiles: here are the dirs we will copy:") << c.name;
        // The log needs one heading and one line per folder, so it must be longer than the folder
        // list; otherwise log[i + 1] would read past its end.
        ASSERT_GT(log.size(), folders.size()) << c.name;
        for (size_t i = 0; i < folders.size(); ++i) {
            EXPECT_EQ(log[i + 1], "\t" + folders[i]) << c.name;
        }
    }
}

// ---- One computer absent, one installed ----

TEST_F(EngineRemoteTest, AnAbsentComputerFailsAloneAndTheOtherGetsThePackage) {
    // PC2 is never created and stands first in the script, so PC1 gets its package only if the
    // engine goes on after a failure.
    AddComputer("PC1", machinetest::kXPx64);
    NetComputerList list;
    std::unique_ptr<Engine> engine =
        MakeEngine(Script({"PC2", "PC1"}, "Base=1\nPassword=keep\n") +
                       "[Drivers]\nModel=1\nOff=0\n[Model]\nCfgFile=C:\\Pkg\\Cfg\\model.cfg\n"
                       "[Off]\nCfgFile=C:\\Pkg\\Cfg\\none.cfg\n",
                   list);
    const int weight = PackageWeight(*engine);
    // PackageWeight has just logged the copy list.
    ClearLog();
    ASSERT_GT(weight, 0);

    EXPECT_FALSE(engine->handleRemoteInstall(list)) << "PC2 failed";

    // Both computers count in the range from the start, the absent one too: with a weight of 9 the
    // range is 18.
    EXPECT_EQ(sink_.calls.front(), "range " + std::to_string(2 * weight));
    EXPECT_EQ(sink_.advanced, 2 * weight) << "the range is reached";
    // A copied file advances by one step. A single step of the whole weight is the share of PC2,
    // skipped in one go so that the bar still reaches its end.
    EXPECT_THAT(sink_.calls, Contains("advance " + std::to_string(weight)));
    EXPECT_THAT(sink_.calls, Contains("box Error: PC2: not installed, %d %n"));
    EXPECT_THAT(sink_.calls, Not(Contains(HasSubstr("box Error: PC1"))));
    EXPECT_THAT(sink_.calls, Contains("status Connecting to PC1 0"));
    EXPECT_THAT(sink_.calls, Contains("status Running on PC1 0"));
    // There was no connection to PC2, so there is none to leave.
    EXPECT_THAT(sink_.calls, Not(Contains("status Leaving PC2 0")));
    EXPECT_THAT(LogLines(), Contains("Engine::handleRemoteInstall: Unable to connect to remote "
                                     "machine: PC2"));
    EXPECT_FALSE(LogMentions(kPassword));
    // Has to stand before the Logon below, which opens a connection of the test's own.
    EXPECT_TRUE(platform::NetworkConnections().empty());

    // The x64 service program, the package, the script and the information file.
    EXPECT_TRUE(fs::exists(RemoteFile("PC1", "instdir.tmp/RemoteService.exe")));
    std::ifstream program(RemoteFile("PC1", "instdir.tmp/RemoteService.exe"));
    std::string programText;
    std::getline(program, programText);
    EXPECT_EQ(programText, "service x64");
    for (const char* copied :
         {"install/readme.txt", "install/x64/Installgui.exe", "install/x86/RemoteService.exe",
          "common/sub/a.txt", "install/config/product.ini", "CfgFiles/model.cfg"}) {
        EXPECT_TRUE(fs::exists(RemoteFile("PC1", std::string("instdir.tmp/") + copied))) << copied;
    }
    EXPECT_FALSE(fs::exists(RemoteFile("PC1", "model.cfg"))) << "nothing at the drive root";

    Logon("PC1");
    IniFile isf(false);
    ASSERT_TRUE(isf.Read(WinPath(RemoteFile("PC1", "instdir.tmp/install/Remote.isf"))));
    // The remote script must name no computers: a script that does is run as a remote install, and
    // PC1 would then try to install on others. The accounts in those sections stay behind as well.
    EXPECT_EQ(isf.GetSection("Computer"), nullptr);
    EXPECT_EQ(isf.GetSection("Section0"), nullptr);
    EXPECT_EQ(isf.GetSection("Section1"), nullptr);
    // With the trailing backslash, as cleanupRemoteInstall refuses the same folder without it.
    EXPECT_EQ(isf.GetValue("Install", "RemoteTempDir"), "C:\\instdir.tmp\\");
    EXPECT_EQ(isf.GetValue("Install", "Language"), "en");
    EXPECT_EQ(isf.GetValue("Install", "Base"), "1");
    // The folder part is replaced and the file name kept: C:\Pkg\Cfg\model.cfg becomes model.cfg
    // below CfgFiles on the computer's own drive.
    EXPECT_EQ(isf.GetValue("Model", "CfgFile"), "C:\\instdir.tmp\\CfgFiles\\model.cfg");
    EXPECT_EQ(isf.GetValue("Off", "CfgFile"), "C:\\Pkg\\Cfg\\none.cfg") << "value 0: unchanged";
    // The next computer's script is made from the same source, so a path changed here would point
    // it to a file that does not exist on this machine.
    EXPECT_EQ(engine->GetScript()->GetValue("Model", "CfgFile"), "C:\\Pkg\\Cfg\\model.cfg")
        << "the engine's script stays as it was";

    const std::string infPath = WinPath(RemoteFile("PC1", "instdir.tmp/Remote.inf"));
    const std::string inf = ReadFile(infPath);
    EXPECT_THAT(inf, HasSubstr("InstallerPath=C:\\instdir.tmp\\Install\\x64\\Installgui.exe "
                               "/I:C:\\instdir.tmp\\Install\\Remote.isf"));
    EXPECT_THAT(inf, HasSubstr("EUserName="));
    EXPECT_THAT(inf, HasSubstr("EPassword="));
    EXPECT_THAT(inf, Not(HasSubstr(kPassword)));
    // The line end in front is needed: "EUserName=" contains "UserName=", so the bare text would
    // be found even when the name is stored scrambled.
    EXPECT_THAT(inf, Not(HasSubstr("\nUserName=")));
    platform::Acl acl;
    ASSERT_TRUE(platform::GetFileSecurity(infPath, &acl));
    // Two entries, each allowing full access: the Administrators group (S-1-5-32-544) and the
    // local system account (S-1-5-18). Other accounts get nothing.
    EXPECT_EQ(platform::AclToSddl(acl), "D:(A;;0x1f01ff;;;S-1-5-32-544)(A;;0x1f01ff;;;S-1-5-18)");
    platform::ImpersonateUser("guest", {"Users"});
    // Error 5 is "access denied": a member of Users alone cannot read the file.
    EXPECT_EQ(platform::CheckFileSecurity(infPath, platform::kFileReadData), 5u);
    // The service queries that follow have to run under the test's own account again.
    platform::RevertToSelf();

    // The service: own process, not interactive, started on demand, running.
    const platform::ScHandle manager =
        platform::OpenSCManager("PC1", "", platform::kScManagerConnect);
    const platform::ScHandle service =
        platform::OpenService(manager, "PrinterInstall", platform::kServiceQueryStatus);
    ASSERT_NE(service, platform::kNullScHandle);
    platform::ServiceStatus status;
    ASSERT_TRUE(platform::QueryServiceStatus(service, &status));
    // Compared as a whole and not bit by bit, so an added interactive flag would make the check
    // fail.
    EXPECT_EQ(status.serviceType, platform::kServiceWin32OwnProcess);
    EXPECT_EQ(status.currentState, platform::kServiceRunning);
    platform::CloseServiceHandle(service);
    platform::CloseServiceHandle(manager);
    EXPECT_EQ(ReadRemoteValue("PC1", "ImagePath"), "C:\\instdir.tmp\\RemoteService.exe");
    // 3 is the registry's number for a service started on demand.
    EXPECT_EQ(ReadRemoteValue("PC1", "Start"), "3");
}

// ---- Computers that fail ----

TEST_F(EngineRemoteTest, AComputerWithTheServiceAlreadyIsLeftAlone) {
    AddComputerWithTheService("PC1");
    // Stands for the files of the other install; they must survive the refusal, so they are made
    // before the engine runs.
    fs::create_directories(RemoteFile("PC1", "instdir.tmp"));
    std::ofstream(RemoteFile("PC1", "instdir.tmp/running.txt")) << "busy";
    NetComputerList list;
    std::unique_ptr<Engine> engine = MakeEngine(Script({"PC1"}), list);
    const int weight = PackageWeight(*engine);
    ClearLog();

    EXPECT_FALSE(engine->handleRemoteInstall(list));

    std::vector<std::string> log = LogLines();
    // Six lines: the heading and the five folders always copied, as the script has no drivers and
    // no components. The rest is compared exactly, so a further message would be noticed.
    log.erase(log.begin(), log.begin() + 6);  // the copy list
    EXPECT_EQ(log, (std::vector<std::string>{
                       "Engine::handleRemoteInstall: Remote service already exists; an "
                       "install may be running.",
                       "\tMachine: PC1",
                   }));
    // A refused computer uses up its share of the range too.
    EXPECT_EQ(sink_.advanced, weight);
    EXPECT_THAT(sink_.calls, Contains("box Error: PC1: not installed, %d %n"));
    EXPECT_TRUE(platform::NetworkConnections().empty());
    Logon("PC1");
    EXPECT_TRUE(ServiceExists("PC1"));
    EXPECT_EQ(ReadRemoteValue("PC1", "ImagePath"), "C:\\instdir.tmp\\Other.exe");
    // Read through the computer's administrative share C$, which answers because of the Logon
    // above.
    EXPECT_EQ(ReadFile("\\\\PC1\\C$\\instdir.tmp\\running.txt"), "busy");
    EXPECT_FALSE(fs::exists(RemoteFile("PC1", "instdir.tmp/RemoteService.exe")));
}

// Neither the look for Vista nor the refusal makes the remote temp folder on a computer that is
// refused.
TEST_F(EngineRemoteTest, NothingIsMadeOnARefusedComputer) {
    // Unlike the test before, no instdir.tmp is made here, so if the folder exists afterwards the
    // engine created it.
    AddComputerWithTheService("PC1");
    NetComputerList list;
    std::unique_ptr<Engine> engine = MakeEngine(Script({"PC1"}), list);

    EXPECT_FALSE(engine->handleRemoteInstall(list));

    EXPECT_TRUE(LogMentions("Remote service already exists"));
    EXPECT_FALSE(fs::exists(RemoteFile("PC1", "instdir.tmp")));
    EXPECT_TRUE(platform::NetworkConnections().empty());
}

// Each failure after the service was made removes the service and the remote temp folder (and
// with it Remote.inf), and the progress of the package copy is counted once.
TEST_F(EngineRemoteTest, AFailureAfterTheServiceWasMadeRemovesEverything) {
    struct Case {
        const char* name;
        // Sets up the failure. It runs after AddComputer, because the service behaviour is set on
        // the image of PC1, which must exist by then.
        std::function<void()> arrange;
        std::string logLine;
        bool packageCopied;
    };
    const Case cases[] = {
        {"service program not copied",
         [] {
             // The x86 program, since PC1 runs the 32-bit XP and is given that one.
             platform::InjectFileError("C:\\Pkg\\install\\x86\\RemoteService.exe",
                                       platform::FileAccess::kRead, 5, 100);
         },
         "Engine::handleRemoteInstall: Unable to copy remote service.", false},
        {"package not copied",
         [] {
             // common stands last in the copy list, and the failure hits a file in its subfolder.
             platform::InjectFileError("C:\\Pkg\\common\\sub\\a.txt", platform::FileAccess::kRead,
                                       5, 100);
         },
         "Engine::handleRemoteInstall: Unable to copy the install package.", true},
        {"service does not start",
         [] {
             platform::ServiceBehaviour behaviour;
             // 1053 is the Windows error for a service that did not answer the start request in
             // time.
             behaviour.startError = 1053;
             ASSERT_TRUE(platform::SetServiceBehaviour("PrinterInstall", behaviour,
                                                       platform::Machine::Remote("PC1")));
         },
         "Engine::handleRemoteInstall: Unable to start remote service.", true},
        {"credentials cannot be stored", [] {},
         "Engine::handleRemoteInstall: Unable to write the remote information file.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a new set of machines, as PC1 is created again below. The order keeps
        // the calls paired with the SetUp before the test and the TearDown after it.
        TearDown();
        SetUp();
        // The case is recognised by its name, so renaming it in the table means changing this text
        // as well.
        const bool badUser = std::string(c.name) == "credentials cannot be stored";
        std::string user = "admin";
        // Tries the bytes 128 to 255 one at a time and stops at the first that Scramble refuses;
        // user then differs from "admin". For the other cases the loop does not run at all.
        for (int byte = 128; badUser && byte < 256 && user == "admin"; ++byte) {
            // A user name whose byte scrambles to a line-end stand-in.
            std::string scrambled;
            if (!CredentialScrambler::Scramble(std::string(1, static_cast<char>(byte)), 1,
                                               scrambled)) {
                user = std::string(1, static_cast<char>(byte));
            }
        }
        // Without such a byte the case would run as admin, the credentials could be stored, and
        // nothing would fail.
        ASSERT_TRUE(!badUser || user != "admin");
        // The computer accepts the odd user name, so connecting works and the failure comes only
        // when Remote.inf is written.
        AddComputer("PC1", machinetest::kXP, user);
        c.arrange();
        std::string script = Script({"PC1"});
        // 14 is the length of "UserName=admin"; the first match is the entry in the single
        // computer section.
        script.replace(script.find("UserName=admin"), 14, "UserName=" + user);
        NetComputerList list;
        std::unique_ptr<Engine> engine = MakeEngine(script, list);
        const int weight = PackageWeight(*engine);
        ClearLog();

        EXPECT_FALSE(engine->handleRemoteInstall(list));

        EXPECT_THAT(LogLines(), Contains(c.logLine));
        EXPECT_THAT(LogLines(), Contains("\tMachine: PC1"));
        EXPECT_FALSE(LogMentions(kPassword));
        // Holds whether the package was copied in full, in part or not at all: what was not
        // counted while copying is added once, and nothing is counted twice.
        EXPECT_EQ(sink_.advanced, weight) << "the range is reached once";
        EXPECT_THAT(sink_.calls, Contains("box Error: PC1: not installed, %d %n"));
        EXPECT_TRUE(platform::NetworkConnections().empty());
        EXPECT_FALSE(fs::exists(RemoteFile("PC1", "instdir.tmp")));
        Logon("PC1", user);
        EXPECT_FALSE(ServiceExists("PC1"));
        // SetUp leaves the sink alone, and the totals of this case would add to those of the next.
        sink_.calls.clear();
        sink_.advanced = 0;
    }
}

TEST_F(EngineRemoteTest, AWrongPasswordFailsTheComputerWithoutShowingThePassword) {
    AddComputer("PC1", machinetest::kXP);
    NetComputerList list;
    std::string script = Script({"PC1"});
    // Changed in the script alone; the computer still expects the password of AddComputer.
    script.replace(script.find(kPassword), std::string(kPassword).size(), "Wrong#pw");
    std::unique_ptr<Engine> engine = MakeEngine(script, list);
    EXPECT_FALSE(engine->handleRemoteInstall(list));
    // 1326 is the Windows logon failure for a wrong user name or password, so the computer was
    // found and refused the account.
    EXPECT_THAT(LogLines(), Contains("\tError code: 1326"));
    EXPECT_THAT(LogLines(),
                Contains("Engine::handleRemoteInstall: Unable to connect to remote machine: PC1"));
    EXPECT_FALSE(LogMentions("Wrong#pw"));
    EXPECT_TRUE(platform::NetworkConnections().empty());
}

// ---- Two computers, the configuration file for both ----

TEST_F(EngineRemoteTest, BothComputersGetTheConfigurationFile) {
    AddComputer("PC1", machinetest::kXP);
    AddComputer("PC3", machinetest::kVista);
    NetComputerList list;
    // Three things at once: "pc1" reaches PC1 although the case differs, the value 2 counts as
    // chosen just as 1 does, and [Empty] has no CfgFile, which is logged but does not fail the
    // install.
    std::unique_ptr<Engine> engine = MakeEngine(
        Script({"PC3", "pc1"}) +
            "[Drivers]\nModel=2\nEmpty=1\n[Model]\nCfgFile=C:\\Pkg\\Cfg\\model.cfg\n[Empty]\n",
        list);
    EXPECT_TRUE(engine->handleRemoteInstall(list));
    EXPECT_THAT(LogLines(), Contains("Engine::isVistaInComputerList: is true for : PC3"));
    EXPECT_THAT(LogLines(), Contains("Engine::handleRemoteInstall: CfgFile is empty for:Empty"));
    EXPECT_THAT(LogLines(), Contains("\tCFG file location in Remote ISF is now : "
                                     "C:\\instdir.tmp\\CfgFiles\\model.cfg"));
    // The second computer is the point here: it gets the file only if the first one's rewritten
    // path did not find its way into the engine's script.
    for (const char* computer : {"PC1", "PC3"}) {
        Logon(computer);
        IniFile isf(false);
        ASSERT_TRUE(isf.Read(WinPath(RemoteFile(computer, "instdir.tmp/install/Remote.isf"))));
        EXPECT_EQ(isf.GetValue("Model", "CfgFile"), "C:\\instdir.tmp\\CfgFiles\\model.cfg")
            << computer;
        EXPECT_TRUE(fs::exists(RemoteFile(computer, "instdir.tmp/CfgFiles/model.cfg")));
    }
    // The front end is named by the computer's own processor type, x64 for PC3 and x86 for PC1,
    // within one run.
    EXPECT_THAT(ReadFile(WinPath(RemoteFile("PC3", "instdir.tmp/Remote.inf"))),
                HasSubstr("\\Install\\x64\\Installgui.exe"));
    EXPECT_THAT(ReadFile(WinPath(RemoteFile("PC1", "instdir.tmp/Remote.inf"))),
                HasSubstr("\\Install\\x86\\Installgui.exe"));
}

TEST_F(EngineRemoteTest, AScriptWithoutDriversStillGetsItsRemoteScript) {
    AddComputer("PC1", machinetest::kXP);
    NetComputerList list;
    std::unique_ptr<Engine> engine = MakeEngine(Script({"PC1"}), list);
    // A missing [Drivers] section is logged, but it is no failure.
    EXPECT_TRUE(engine->handleRemoteInstall(list));
    EXPECT_THAT(LogLines(), Contains("Engine::handleRemoteInstall: Could not find [Drivers]section "
                                     "in the ISF."));
    EXPECT_TRUE(fs::exists(RemoteFile("PC1", "instdir.tmp/install/Remote.isf")));
}

// ---- The clean-up of an install that a remote install started here ----

TEST_F(EngineRemoteTest, OnlyTheSystemDrivesInstdirTmpIsRemoved) {
    // The value must name instdir.tmp itself on drive C: and end in a separator. Upper and lower
    // case and the kind of slash do not matter; a deeper folder, "..", another drive, a relative
    // path or a missing final separator is refused.
    const struct {
        const char* value;
        bool acts;
    } cases[] = {
        {"C:\\instdir.tmp\\", true},  {"c:\\INSTDIR.TMP\\", true},
        {"C:/instdir.tmp/", true},    {"C:\\instdir.tmp\\..\\Windows\\", false},
        {"D:\\instdir.tmp\\", false}, {"C:\\instdir.tmp\\sub\\", false},
        {"C:\\instdir.tmp", false},   {"C:\\Windows\\", false},
        {"instdir.tmp\\", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Made again in each round, because an accepted value removes the whole folder.
        ASSERT_TRUE(WriteFile("C:\\instdir.tmp\\sub\\x.txt", "x"));
        {
            // The block ends the object before the clean-up: Windows keeps a deleted service until
            // the last open handle to it is closed.
            ServiceControl service("PrinterInstall", "", platform::kScManagerAllAccess);
            // After a refused value the service is still there and creating it again would fail,
            // so it is made only when it is gone.
            ASSERT_TRUE(service.Exists() ||
                        service.Create("PrinterInstall", "C:\\instdir.tmp\\RemoteService.exe",
                                       platform::kServiceAllAccess,
                                       platform::kServiceWin32OwnProcess,
                                       platform::kServiceDemandStart, nullptr));
        }
        NetComputerList list;
        std::unique_ptr<Engine> engine = MakeEngine(
            std::string("[Install]\nLanguage=en\nRemoteTempDir=") + c.value + "\n", list);
        engine->cleanupRemoteInstall();
        EXPECT_EQ(fs::exists(HostPath("C:\\instdir.tmp")), !c.acts);
        EXPECT_EQ(ServiceExists(""), !c.acts);
        // Guards above all the value with "..", which resolves to C:\Windows.
        EXPECT_TRUE(fs::exists(HostPath("C:\\Windows")));
        if (c.acts) {
            EXPECT_EQ(LogLines(), std::vector<std::string>{});
        } else {
            // The value is logged as the script spells it, and these two lines are all that is
            // written.
            EXPECT_EQ(LogLines(),
                      (std::vector<std::string>{
                          std::string("Engine::install: Warning: we were told to remove this "
                                      "directory: ") +
                              c.value,
                          "\tBut that does not seem correct, so we are leaving it."}));
        }
    }
}

// ---- Through the install run ----

TEST_F(EngineRemoteTest, TheRunIsRemoteAndFailsWhenAComputerFailed) {
    // One reachable computer lets the run succeed; adding the absent PC2 makes the whole run fail,
    // though PC1 is still installed.
    for (const auto& [computers, expected] :
         {std::pair<std::vector<std::string>, bool>{{"PC1"}, true}, {{"PC1", "PC2"}, false}}) {
        TearDown();
        SetUp();
        sink_.calls.clear();
        sink_.advanced = 0;
        AddComputer("PC1", machinetest::kXP);
        NetComputerList list;
        std::unique_ptr<Engine> engine = MakeEngine(Script(computers, "Base=1\n"), list);
        EXPECT_EQ(engine->install(), expected) << computers.size();
        EXPECT_THAT(LogLines(), Not(Contains(HasSubstr("[--Cleanup")))) << "nothing local";
        EXPECT_TRUE(fs::exists(RemoteFile("PC1", "instdir.tmp/Remote.inf")));
        // Asked for after the log was checked, as PackageWeight writes the copy list to it. The
        // absent computer counts with its full weight.
        EXPECT_EQ(sink_.advanced, static_cast<int>(computers.size()) * PackageWeight(*engine));
    }
}

TEST_F(EngineRemoteTest, TheRunEndsWithTheCleanUpOfARemoteInstall) {
    ASSERT_TRUE(WriteFile("C:\\instdir.tmp\\sub\\x.txt", "x"));
    NetComputerList list;
    // A folder that the clean-up refuses is used on purpose: the warning in the log then proves
    // that install reached the clean-up.
    std::unique_ptr<Engine> engine =
        MakeEngine("[Install]\nLanguage=en\nRemoteTempDir=C:\\instdir.tmp\\sub\\\n", list);
    engine->install();
    EXPECT_THAT(LogLines(), Contains("Engine::install: Warning: we were told to remove this "
                                     "directory: C:\\instdir.tmp\\sub\\"));
    EXPECT_TRUE(fs::exists(HostPath("C:\\instdir.tmp\\sub\\x.txt")));
}

}  // namespace
