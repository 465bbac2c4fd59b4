/*
 * Runs whole installs and uninstalls through Engine against a test machine and checks what they
 * leave behind: log lines, progress messages, registry values, files, printers and uninstall log
 * entries. A test writes a script, a component map and component files, then Run() initialises an
 * engine, lets the test add its own drivers or devices, runs it and saves the uninstall log. Two
 * doubles stand at the engine's edges: RecordingSink keeps what the engine reports, and
 * ScriptedComponent answers with results chosen by the test. The run log is the main evidence of
 * order, so tests that run the engine twice often delete it in between. Derived fixtures add a
 * second pass, printer and port deletions, a full printer package and the uninstall side.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/FileOp.h"
#include "core/GuiEngineTransfer.h"
#include "core/RebootFlag.h"
#include "core/RebootList.h"
#include "core/Registry.h"
#include "core/SpoolerControl.h"
#include "core/testsupport/ServiceTestSupport.h"
#include "engine/Engine.h"
#include "platform/FileInUse.h"
#include "platform/MachineSnapshot.h"
#include "platform/Reboot.h"
#include "platform/Registry.h"
#include "platform/ServiceManager.h"
#include "platform/Spooler.h"
#include "platform/WindowMessages.h"
#include "printing/PrinterComponent.h"
#include "script/DriversIni.h"
#include "script/testsupport/ProductTestSupport.h"
#include "uninstalllog/UninstallLog.h"

namespace {

using producttest::kConfigDir;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Default script of Start() and Run(), for installs and uninstalls alike; a test that uninstalls
// with it first writes an "[Uninstall]" section into it.
constexpr char kScript[] = "C:\\Pkg\\setup.isf";
// A second script path, so that a test can have its uninstall script on disk before the install
// runs and before a snapshot is taken.
constexpr char kUninstallScript[] = "C:\\Pkg\\remove.isf";
// Given to each engine as its log and read back by RunLog(). It grows over several runs, so a test
// that wants the lines of one run removes it first.
constexpr char kRunLog[] = "C:\\Logs\\run.log";
// The value of "ProductKey" comes back in the tests as the name looked up in the "DriverList" of
// the uninstall log.
constexpr char kProduct[] = "[GENERAL]\nProductKey=Vnt\nOEMDisplay=Vnt\n";
// The texts that the sink receives: "Ready", "Finishing" and "Done" in an install, "Removing" in
// an uninstall. "VX100" is also the last part of the registry key where the tests look for
// "CancelInstall".
constexpr char kMessages[] =
    "[Global]\nREADY_TO_INSTALL=Ready\nINSTALL_FINISHING=Finishing\nINSTALL_DONE=Done\n"
    "READY_TO_UNINSTALL=Removing\nModelCode=VX100\n";

// The general component of the fixture package: a file and a registry value.
constexpr char kToolsCif[] =
    "[Tools]\n"
    "[Tools_Actions]\n"
    "File,COPY,C:\\Pkg\\payload\\tool.txt,C:\\Program Files\\Vnt\\tool.txt\n"
    "RegistryEntry,ADD,HKLM,SOFTWARE\\Vantrel\\Tools,Path,STR,C:\\Program Files\\Vnt\n";

// The three install-state values, as "key|value".
const std::vector<std::string> kStateValues = {"SOFTWARE\\Vantrel|InstallLanguageISO",
                                               "SOFTWARE\\Vantrel|Running",
                                               "SOFTWARE\\Vantrel\\Install|Running"};

// Records what the engine sends, in order; a hook may look at the machine when a text arrives.
class RecordingSink : public GuiEngineTransfer {
  public:
    // Goes into the same list as the status texts, so that a test can see that the range arrives
    // before the first text. A total of 33 is kept as "range 33".
    void SetProgressRange(int total) override {
        events.push_back("range " + std::to_string(total));
    }
    // Kept apart from the events, since steps between the texts would get in the way of tests that
    // look at the first, second or last event.
    void AdvanceProgress(int step) override { advances.push_back(step); }
    // Keeps a text with its value, as in "text Ready 0". The hook runs after the event is stored
    // and before the engine gets control back, so it sees the machine exactly as it is at that
    // point of the run.
    void SetStatusText(const CStdStr& text, int value) override {
        events.push_back("text " + text + " " + std::to_string(value));
        if (onText) {
            onText(text);
        }
    }

    std::vector<std::string> events;
    std::vector<int> advances;
    // May be empty, in which case it is not called.
    std::function<void(const std::string&)> onText;
};

// A driver or device that answers from a script of results, one per call (the last repeats).
class ScriptedComponent : public InstallComponent {
  public:
    // The list of results must hold at least one entry, because Next() uses its last index as the
    // upper limit.
    ScriptedComponent(std::string name, std::vector<bool> results, int weight = 3)
        : name_(std::move(name)), results_(std::move(results)), weight_(weight) {}

    // Install and uninstall report the same weight; the install weight is what the tests expect to
    // find added into the progress range.
    unsigned int GetInstallWeight() override { return weight_; }
    unsigned int GetUninstallWeight() override { return weight_; }
    // Install and uninstall draw on one list of results and one counter, so a component used for
    // both would go on in the list where it stopped.
    bool Install() override { return Next(); }
    bool Uninstall() override { return Next(); }
    bool IsReady() override { return true; }
    // The component handed over is destroyed on return; a scripted component has no children.
    void Add(std::unique_ptr<InstallComponent>) override {}
    InstallComponent* FindComponent(const CStdStr&, bool) override { return nullptr; }
    CStdStr GetName() override { return name_; }
    void LogComponent() override {}

    // The number of answers given so far, which is also the index of the next result. It is public
    // so that a hook can set it back.
    int calls = 0;
    // Gets the index of the call, 0 for the first, before the result is picked.
    std::function<void(int call)> onCall;

  private:
    // Picks the result by the call counter, held at the last entry. With {false, true} call 0
    // gives false, call 1 gives true, and call 2 uses min(2, 1) = 1 and gives true again. The
    // counter is read after the hook has run, so a hook that sets it to 0 makes this very call
    // answer with the first result.
    bool Next() {
        if (onCall) {
            onCall(calls);
        }
        const bool result = results_[std::min<size_t>(calls, results_.size() - 1)];
        ++calls;
        return result;
    }
    std::string name_;
    std::vector<bool> results_;
    int weight_;
};

// Base of the fixtures below. It puts the files that an engine needs on the test machine and
// offers helpers to run the engine and to read the results back in a form that is easy to compare.
class EngineRunTest : public producttest::ProductTest {
  protected:
    void SetUp() override {
        ProductTest::SetUp();
        ASSERT_TRUE(MakeDirs("C:\\Logs"));
        ASSERT_TRUE(WriteFile("C:\\Pkg\\payload\\tool.txt", "tool"));
        // The name of the message file matches "Language=en" in the scripts.
        ASSERT_TRUE(WriteFile(std::string(kConfigDir) + "\\nls\\en.nls", kMessages));
        WriteConfig("product.ini", kProduct);
        // One section for each general component that the tests of this fixture and of the
        // uninstall fixture remove; a fixture with other needs writes the file again.
        WriteConfig("Uninstall.cif", "[Tools]\n[A]\n[B]\n[C]\n[Uninstaller]\n");
    }

    // A failed ASSERT leaves only this helper, not the test that called it; the test is still
    // marked as failed. The helpers that use ASSERT return void because the macro demands it.
    static void WriteConfig(const std::string& name, const std::string& text) {
        ASSERT_TRUE(WriteFile(std::string(kConfigDir) + "\\" + name, text));
    }
    // The script, the map and the component files.
    static void WritePackage(const std::string& script, const std::string& map,
                             const std::vector<std::pair<std::string, std::string>>& cifs) {
        ASSERT_TRUE(WriteFile(kScript, script));
        // The map gives "name=component file" pairs. A pair may name a file that is not among the
        // component files written here, which is how tests make a component that cannot be loaded.
        WriteConfig("install.map", "[Components]\n" + map);
        for (const auto& [name, text] : cifs) {
            WriteConfig(name, text);
        }
    }
    // The extra text follows directly after the "[Install]" entries. A plain line such as
    // "Default_Printer=Laser" therefore belongs to "[Install]", while text that starts with a
    // section header opens a section of its own.
    static void WriteFixture(const std::string& extra = "") {
        WritePackage("[Install]\nLanguage=en\nTools=1\n" + extra, "Tools=tools.cif\n",
                     {{"tools.cif", kToolsCif}});
    }

    // An initialised engine of the script with the recording sink.
    std::unique_ptr<Engine> Start(bool uninstall, const char* script = kScript) {
        // The sink is attached after Initialize(), so it records nothing from the initialisation.
        // The engine gets a bare pointer to a member of the fixture, which outlives an engine held
        // in the test body. EXPECT is used because ASSERT cannot stand in a function that returns
        // a value.
        auto engine = std::make_unique<Engine>(script, "", kRunLog);
        EXPECT_TRUE(engine->Initialize(uninstall));
        engine->SetTransfer(&sink_);
        return engine;
    }
    // One run as the exports make it: initialise, run, save the uninstall log.
    bool Run(bool uninstall, const std::function<void(Engine&)>& prepare = {},
             const char* script = kScript) {
        // The hook gets the engine when it is initialised but has not run yet, the moment to add
        // drivers and devices. The engine is destroyed on return, so a test that reads the
        // engine's lists afterwards uses Start() and keeps the engine itself.
        auto engine = Start(uninstall, script);
        if (prepare) {
            prepare(*engine);
        }
        const bool result = uninstall ? engine->uninstall() : engine->install();
        // Saved after a failed run as well, as what was installed before the failure has its
        // entries there.
        GetUninstallLog().Save();
        return result;
    }

    // Reads the file anew on each call, so the result always shows the log as it is now.
    static std::vector<std::string> RunLog() { return logtest::SplitLogLines(ReadFile(kRunLog)); }
    // The phase frames of the run log ("[--<phase> : <time> --]" and "[--<phase>--]"), by phase
    // name; the frames of single components are left out.
    static std::vector<std::string> Frames() {
        // Reduces a timed frame to its name: in "[--Cleanup : <time> --]" the " : " is found at
        // 10, and substr(3, 7) gives "Cleanup". A frame without a time, such as
        // "[--PreUninstall--]", has no " : " and is kept whole. That is why install tests compare
        // bare names and uninstall tests compare full lines.
        std::vector<std::string> frames;
        for (const std::string& line : RunLog()) {
            // A search with rfind from position 0 can match only at the start of the line, so
            // these are prefix tests. Other lines and the frames of single components are skipped.
            if (line.rfind("[--", 0) != 0 || line.rfind("[--Installing", 0) == 0 ||
                line.rfind("[--Uninstalling", 0) == 0 || line.rfind("[--Un-freezing", 0) == 0) {
                continue;
            }
            const size_t end = line.find(" : ");
            frames.push_back(end == std::string::npos ? line : line.substr(3, end - 3));
        }
        return frames;
    }
    // Gives the index of the first line that contains the part, or the number of lines if there is
    // none. An absent line thus sorts behind all present ones: "index < size" tests that a line
    // exists, and "a < b" can hold only if a exists.
    static size_t IndexOf(const std::vector<std::string>& lines, const std::string& part) {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find(part) != std::string::npos) {
                return i;
            }
        }
        return lines.size();
    }
    // Keeps the order of kStateValues, so a full set compares equal to that list and a cleared set
    // is empty.
    static std::vector<std::string> PresentStateValues() {
        std::vector<std::string> present;
        Registry registry;
        for (const std::string& entry : kStateValues) {
            // Splits at the bar: "SOFTWARE\Vantrel|Running" becomes the key "SOFTWARE\Vantrel" and
            // the value name "Running".
            const size_t bar = entry.find('|');
            if (registry.HasValue("HKLM", entry.substr(0, bar), entry.substr(bar + 1))) {
                present.push_back(entry);
            }
        }
        return present;
    }
    // Reads one entry from a named list of the uninstall log. The tests expect "1" for a recorded
    // name and an empty string for one that was not recorded.
    static std::string Special(const char* list, const char* name) {
        return GetUninstallLog().GetSpecialValue(list, name);
    }
    // A printer driver and local printers of it (name, port), as if installed earlier.
    static void SeedDriverAndPrinters(
        const std::string& driverName,
        const std::vector<std::pair<std::string, std::string>>& printers) {
        // The driver is seeded first and its printers after it, each of them naming that driver.
        platform::DriverInfo6 driver;
        driver.name = driverName;
        driver.driverPath = "unidrv.dll";
        ASSERT_EQ(platform::SeedPrinterDriver(driver), 0u);
        for (const auto& [name, port] : printers) {
            platform::PrinterInfo2 printer;
            printer.printerName = name;
            printer.portName = port;
            printer.driverName = driverName;
            printer.printProcessor = "winprint";
            // PrinterNames() asks for local printers only, so the seeded ones must carry this
            // attribute to be seen there.
            printer.attributes = platform::kPrinterAttributeLocal;
            ASSERT_EQ(platform::SeedPrinter(printer), 0u);
        }
    }
    // "<printer>|<driver>" of each local printer, in registry order.
    static std::vector<std::string> PrinterNames() {
        // Asks once with a size of 1 << 20 bytes (1048576) in place of a first call that finds out
        // the size needed. The result is taken from the vector, so the two counters are not read.
        uint32_t needed = 0;
        uint32_t returned = 0;
        std::vector<platform::PrinterInfo2> printers;
        platform::EnumPrinters(platform::kPrinterEnumLocal, "", 2, &printers, 1 << 20, &needed,
                               &returned);
        std::vector<std::string> names;
        for (const auto& printer : printers) {
            names.push_back(printer.printerName + "|" + printer.driverName);
        }
        return names;
    }

    // One sink serves all runs of a test, so the events of a second run follow those of the first
    // unless the test clears them.
    RecordingSink sink_;
};

// ---- The install road ----

TEST_F(EngineRunTest, InstallFramesItsPhasesInOrderThenWritesTheFooter) {
    WriteFixture();
    // Filled in by the hook while the run is at its last text. Together with the check after the
    // run it pins down the order: the state values are still there at "Done" and are removed after
    // it.
    std::vector<std::string> stateAtDone;
    sink_.onText = [&](const std::string& text) {
        if (text == "Done") {
            stateAtDone = PresentStateValues();
        }
    };
    // Uses Start() and not Run(), because the weights are added up from the engine's own
    // components after the install.
    auto engine = Start(false);
    ASSERT_TRUE(engine->install());
    EXPECT_THAT(Frames(), ElementsAre("Cleanup", "PreInstall", "PostInstall", "Finish Install"));
    const std::vector<std::string> lines = RunLog();
    const size_t footer = IndexOf(lines, "* Finished Installation Engine : ");
    // Must hold before the comparison that follows: an absent footer would have the index
    // lines.size() and so would count as "after" the frame.
    ASSERT_LT(footer, lines.size());
    EXPECT_GT(footer, IndexOf(lines, "[--Finish Install : "));
    for (const std::string& line : lines) {
        // A frame with a time ends in " --]", with a space after the time. Frames() drops that
        // part, so it is checked here on the raw line.
        if (line.rfind("[--Cleanup : ", 0) == 0) {
            EXPECT_EQ(line.substr(line.size() - 4), " --]") << line;
        }
    }

    // Adds the weights up from the components themselves, so the expected range follows the
    // fixture when actions are added to it.
    int weights = 0;
    for (const auto& component : engine->GetComponents()) {
        weights += static_cast<int>(component->GetInstallWeight());
    }
    // Without this a range of 0 would match a sum of 0 and prove nothing.
    EXPECT_GT(weights, 0);
    // The components' own status texts come between the run's.
    std::vector<std::string> runEvents;
    // Each range event is kept, whatever its number, so a second range sent during the run would
    // make the comparison fail.
    for (const std::string& event : sink_.events) {
        if (event.rfind("range", 0) == 0 || event == "text Ready 0" ||
            event == "text Finishing 0" || event == "text Done 0") {
            runEvents.push_back(event);
        }
    }
    EXPECT_EQ(sink_.events.front(), "range " + std::to_string(weights));
    EXPECT_THAT(runEvents, ElementsAre("range " + std::to_string(weights), "text Ready 0",
                                       "text Finishing 0", "text Done 0"));
    EXPECT_EQ(stateAtDone, kStateValues);
    EXPECT_THAT(PresentStateValues(), IsEmpty());
    // The keys the run made for the state values are gone too; the component's key stays.
    Registry registry;
    // Only the subkey can go: the component's own key lies below "SOFTWARE\Vantrel", which
    // therefore has to stay.
    EXPECT_FALSE(registry.KeyExists("HKLM", "SOFTWARE\\Vantrel\\Install"));
    EXPECT_EQ(registry.ReadString("HKLM", "SOFTWARE\\Vantrel\\Tools", "Path"),
              "C:\\Program Files\\Vnt");
    EXPECT_EQ(ReadFile("C:\\Program Files\\Vnt\\tool.txt"), "tool");
    EXPECT_TRUE(GetUninstallLog().IsComponentLogged("Tools", false));
    // The settings broadcast.
    platform::SentMessage broadcast;
    // The run may send other messages too; Contains asks only that one of them equals this.
    broadcast.window = platform::kHwndBroadcast;
    broadcast.message = platform::kWmWinIniChange;
    broadcast.flags = platform::kSmtoNormal;
    broadcast.timeoutMs = 500;
    EXPECT_THAT(platform::GetSentMessages(), Contains(broadcast));
}

// The three added weights differ from each other and from the 2 of the general component, so one
// list left out or counted twice changes the sum: 7 + 11 + 13 + 2 = 33. The frames also show that
// alternate drivers are installed after "Finish Install".
TEST_F(EngineRunTest, TheProgressRangeAddsTheFourListsWeights) {
    WriteFixture();
    ASSERT_TRUE(Run(false, [&](Engine& engine) {
        engine.AddDevice(std::make_unique<ScriptedComponent>("Dev", std::vector<bool>{true}, 7));
        engine.AddDriver(std::make_unique<ScriptedComponent>("Drv", std::vector<bool>{true}, 11));
        engine.AddAlternateDriver(
            std::make_unique<ScriptedComponent>("Alt", std::vector<bool>{true}, 13));
    }));
    // The general component's weight is that of its two actions.
    EXPECT_EQ(sink_.events.front(), "range " + std::to_string(7 + 11 + 13 + 2));
    EXPECT_THAT(Frames(),
                ElementsAre("Cleanup", "PreInstall", "PostInstall", "Device Install",
                            "Driver Install", "Finish Install", "Alternate Driver Install"));
}

// A failed device stops the devices behind it, but not the run: the driver phase and the finish
// still take place. The failure leaves "CancelInstall" in the registry and no product entry in
// "DriverList", and the run returns false.
TEST_F(EngineRunTest, ADeviceThatFailsUnswitchedCancelsTheRestOfTheDevices) {
    WriteFixture();
    // The count lives in the test and not in the component, since the engine owns the component
    // and both are gone when Run() returns.
    int secondCalls = 0;
    ASSERT_FALSE(Run(false, [&](Engine& engine) {
        engine.AddDevice(std::make_unique<ScriptedComponent>("Dev1", std::vector<bool>{false}));
        auto device = std::make_unique<ScriptedComponent>("Dev2", std::vector<bool>{true});
        device->onCall = [&](int) { ++secondCalls; };
        engine.AddDevice(std::move(device));
        engine.AddDriver(std::make_unique<ScriptedComponent>("Drv", std::vector<bool>{true}));
    }));
    EXPECT_EQ(secondCalls, 0);
    const std::vector<std::string> lines = RunLog();
    EXPECT_THAT(lines, Contains("There was a problem with device installation. Rest of install "
                                "will be cancelled."));
    EXPECT_THAT(Frames(), ElementsAre("Cleanup", "PreInstall", "PostInstall", "Device Install",
                                      "Driver Install", "Finish Install"));
    Registry registry;
    EXPECT_EQ(
        registry.ReadString("HKLM", "Software\\VntInkjet\\CustomInstall\\VX100", "CancelInstall"),
        "1");
    // The product is not recorded, because the devices did not all succeed, while the driver that
    // was installed afterwards is.
    EXPECT_EQ(Special("DriverList", "Vnt"), "");
    EXPECT_EQ(Special("DriverListNew", "Drv"), "1");
    EXPECT_EQ(lines.back(), "Engine::install: Failed: Dev1");
    // The skipped device is not reported as failed either; its name appears nowhere in the log.
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Dev2"))));
}

// The counterpart of the test above: with both devices installed the product gets its "DriverList"
// entry and no "CancelInstall" is written.
TEST_F(EngineRunTest, TheLastDeviceInstalledUnswitchedRecordsTheProduct) {
    WriteFixture();
    ASSERT_TRUE(Run(false, [](Engine& engine) {
        for (const char* name : {"Dev1", "Dev2"}) {
            engine.AddDevice(std::make_unique<ScriptedComponent>(name, std::vector<bool>{true}));
        }
    }));
    EXPECT_EQ(Special("DriverList", "Vnt"), "1");
    Registry registry;
    EXPECT_FALSE(
        registry.HasValue("HKLM", "Software\\VntInkjet\\CustomInstall\\VX100", "CancelInstall"));
}

// A missing component file and a failing action: the run still ends as usual, then fails.
TEST_F(EngineRunTest, FailuresAreCollectedAndFailTheRunAtItsEnd) {
    // Three kinds of trouble in one script. The extra line falls into "[Tools_Actions]", the last
    // section of the file, and copies a source that does not exist. "Gone" has a map entry but no
    // component file. "Unlisted" has no map entry at all and, unlike the other two, is not
    // reported as failed.
    WritePackage("[Install]\nLanguage=en\nTools=1\nGone=1\nUnlisted=1\n",
                 "Tools=tools.cif\nGone=gone.cif\n",
                 {{"tools.cif", std::string(kToolsCif) +
                                    "File,COPY,C:\\Pkg\\payload\\none.txt,C:\\Vnt\\none.txt\n"}});
    ASSERT_FALSE(Run(false));
    // The failures do not cut the run short: the last text is sent, the state values are removed
    // and the footer is written before the line with the failed names.
    EXPECT_EQ(sink_.events.back(), "text Done 0");
    EXPECT_THAT(PresentStateValues(), IsEmpty());
    const std::vector<std::string> lines = RunLog();
    EXPECT_LT(IndexOf(lines, "* Finished Installation Engine"), lines.size());
    EXPECT_EQ(lines.back(), "Engine::install: Failed: Gone, Tools");
}

// "Base" is in the map, but its file is never written. The script does not ask for it, so the
// failure is reported under "Tools", the component that requires it.
TEST_F(EngineRunTest, AFailedRequiredComponentFailsTheComponentThatNeedsIt) {
    WritePackage("[Install]\nLanguage=en\nTools=1\n", "Tools=tools.cif\nBase=base.cif\n",
                 {{"tools.cif", "[Tools]\nRequires=Base\n"}});
    ASSERT_FALSE(Run(false));
    EXPECT_EQ(RunLog().back(), "Engine::install: Failed: Tools");
}

// No script file is written here, so neither section can be found. Both calls return false before
// anything reaches the sink.
TEST_F(EngineRunTest, WithoutAnInstallSectionNothingRuns) {
    Engine engine(kScript, "", kRunLog);
    // Initialize() is not called in this test, so the debug log is pointed at the file that
    // RunLog() reads.
    GetDebugLog().SetFileName(kRunLog);
    engine.SetTransfer(&sink_);
    EXPECT_FALSE(engine.install());
    EXPECT_FALSE(engine.uninstall());
    EXPECT_THAT(RunLog(), ElementsAre("Script file is missing Install section",
                                      "Script file is missing Uninstall section"));
    EXPECT_THAT(sink_.events, IsEmpty());
}

// A script that names remote computers is installed there, not here; a computer that cannot be
// reached fails the run.
TEST_F(EngineRunTest, ARemoteInstallInstallsNothingHere) {
    WriteFixture("[Computer]\nPC1=1\n[PC1]\nComputerName=OTHER\n");
    EXPECT_FALSE(Run(false)) << "OTHER cannot be reached";
    // No phase of a local install was framed, and the file of "Tools" was not copied, although
    // "[Install]" asks for that component.
    EXPECT_THAT(Frames(), IsEmpty());
    EXPECT_FALSE(FileOp::FileExists(PathObject("C:\\Program Files\\Vnt\\tool.txt")));
}

// What the clean-up cannot remove now is removed at the next start of Windows.
TEST_F(EngineRunTest, AFileInUseThatTheCleanupRemovesIsGoneAfterTheReboot) {
    WritePackage("[Install]\nLanguage=en\nTools=1\n", "Tools=tools.cif\n",
                 {{"tools.cif",
                   std::string(kToolsCif) + "[Tools_Cleanup]\nFile,DELETE,C:\\Vnt\\old.exe\n"}});
    ASSERT_TRUE(WriteFile("C:\\Vnt\\old.exe", "old"));
    // A file in use as a loaded image cannot be deleted during the run, which forces the clean-up
    // to leave the deletion to the next start.
    ASSERT_TRUE(platform::MarkFileInUse("C:\\Vnt\\old.exe", platform::kUseLoadedImage));
    // Sets a known state before the run, so that the check afterwards shows that the run leaves
    // deferred removal switched off.
    FileOp::SetDeferredRemoval(false);
    ASSERT_TRUE(Run(false));
    EXPECT_FALSE(FileOp::IsRemovalDeferred());
    EXPECT_THAT(FileOp::GetZombieList(), IsEmpty());
    EXPECT_TRUE(RebootFlag::IsRaised());
    // The content is still there after the run. Only the restart below carries out the pending
    // deletion, so the two checks together show when the file goes.
    EXPECT_EQ(ReadFile("C:\\Vnt\\old.exe"), "old");
    platform::RebootMachine();
    EXPECT_FALSE(FileOp::FileExists(PathObject("C:\\Vnt\\old.exe")));
}

// Windows 9x takes the pending renames from wininit.ini at its next start.
TEST_F(EngineRunTest, OnWindows98ThePendingRenamesAreWrittenOut) {
    // Chosen before the package is written and the engine is made, so the whole run takes place on
    // this Windows.
    UseWindows(machinetest::kWin98);
    WritePackage("[Install]\nLanguage=en\nTools=1\n", "Tools=tools.cif\n",
                 {{"tools.cif",
                   std::string(kToolsCif) + "[Tools_Cleanup]\nFile,DELETE,C:\\Vnt\\old.exe\n"}});
    ASSERT_TRUE(WriteFile("C:\\Vnt\\old.exe", "old"));
    ASSERT_TRUE(platform::MarkFileInUse("C:\\Vnt\\old.exe", platform::kUseLoadedImage));
    ASSERT_TRUE(Run(false));
    const std::vector<std::string> lines = RunLog();
    const size_t writing = IndexOf(lines, " -- Writing out wininit.ini... --");
    // Checks writing + 1 because the next statement reads that line. It also covers an absent
    // line: writing is then lines.size(), and the comparison fails.
    ASSERT_LT(writing + 1, lines.size());
    EXPECT_EQ(lines[writing + 1], " -- done -- ");
    EXPECT_THAT(ReadFile("C:\\Windows\\wininit.ini"), HasSubstr("C:\\Vnt\\old.exe"));
    // The list is empty once its entries are in the file, so a later run does not write them
    // again.
    EXPECT_THAT(GetWinInitList(), IsEmpty());
}

TEST_F(EngineRunTest, OnlyWindows9xWritesWininit) {
    WriteFixture();
    ASSERT_TRUE(Run(false));
    // IndexOf() gives the number of lines when nothing matches, so equality means that the file is
    // not mentioned in the log.
    EXPECT_EQ(IndexOf(RunLog(), "wininit.ini"), RunLog().size());
}

// The default printer of every user who has the printer.
TEST_F(EngineRunTest, DefaultPrinterBecomesTheDefaultOfEveryUser) {
    // The settings of one user, below that user's identifier in HKEY_USERS. "Devices" lists the
    // printers the user has, and the "Device" value under "Windows" holds the default printer as
    // "name,driver,port".
    const std::string windows = "S-1-5-21-1\\Software\\Microsoft\\Windows NT\\CurrentVersion";
    SetText(windows + "\\Devices", "Laser", "winspool,LPT2:", platform::kHKeyUsers);
    SetText(windows + "\\Windows", "Device", "Old,winspool,LPT1:", platform::kHKeyUsers);
    WriteFixture("Default_Printer=Laser\n");
    ASSERT_TRUE(Run(false));
    platform::RegKey key = platform::kNullRegKey;
    // Has to stop the test on failure, as there would be no key to query below.
    ASSERT_EQ(
        platform::OpenRegKey(platform::kHKeyUsers, windows + "\\Windows", platform::kKeyRead, &key),
        0u);
    // Filled with zeros, so the text ends in a zero for the string comparison as long as it is
    // shorter than the buffer.
    char data[128] = {};
    uint32_t size = sizeof data;
    uint32_t type = 0;
    EXPECT_EQ(
        platform::QueryRegValue(key, "Device", &type, reinterpret_cast<uint8_t*>(data), &size), 0u);
    platform::CloseRegKey(key);
    // The name joined to the user's own "Devices" entry: "Laser" and "winspool,LPT2:". The port is
    // thus that of this user's printer and not the one in the old default.
    EXPECT_STREQ(data, "Laser,winspool,LPT2:");
}

// ---- Printing stopped during the run ----

class EngineSecondPassTest : public EngineRunTest {
  protected:
    // A driver that stops printing on its first call and fails it (frozen), then installs while
    // the spooler runs.
    static std::unique_ptr<ScriptedComponent> StoppingDriver() {
        // Result 0 is for the pass in which printing stops, result 1 for the pass after the
        // spooler has been started again.
        auto driver = std::make_unique<ScriptedComponent>("Drv", std::vector<bool>{false, true});
        // The hook needs the component it belongs to. The bare pointer stays good when the
        // unique_ptr is moved into the engine, because the object itself does not move, and the
        // hook dies with it.
        ScriptedComponent* raw = driver.get();
        // Call 0 stops printing and answers false. A later call with the spooler running changes
        // nothing and gets true. If the spooler is not running, the counter goes back to 0, so the
        // call answers false and leaves the counter at 1; the next call comes to the same check
        // again.
        driver->onCall = [raw](int call) {
            if (call == 0) {
                EXPECT_TRUE(SpoolerControl().StopPrinting());
            } else if (StateOfSpooler() != platform::kServiceRunning) {
                raw->calls = 0;  // not added: answers false again
            }
        };
        return driver;
    }
    static uint32_t StateOfSpooler() { return servicetest::ServiceState("Spooler"); }
};

// When printing was stopped during the run, the device, driver and finish phases are done a second
// time, while "Cleanup", "PreInstall" and "PostInstall" are not. The run counts as a success
// because the driver that failed in the first pass was installed in the second.
TEST_F(EngineSecondPassTest, PhasesFromTheInstallsOnRunTwiceOnce) {
    WriteFixture();
    ASSERT_TRUE(Run(false, [](Engine& engine) {
        engine.AddDevice(std::make_unique<ScriptedComponent>("Dev", std::vector<bool>{true}));
        engine.AddDriver(StoppingDriver());
    }));
    EXPECT_THAT(Frames(), ElementsAre("Cleanup", "PreInstall", "PostInstall", "Device Install",
                                      "Driver Install", "Finish Install", "Device Install",
                                      "Driver Install", "Finish Install"));
    // After the run neither the stopped mark nor the stopped service may remain, or the next
    // install in this process would start from them.
    EXPECT_FALSE(SpoolerControl::IsPrintingStopped());
    EXPECT_EQ(StateOfSpooler(), platform::kServiceRunning);
    EXPECT_EQ(Special("DriverListNew", "Drv"), "1");

    // A later install of the process runs each phase once.
    ASSERT_TRUE(FileOp::Remove(PathObject(kRunLog), 0));
    ASSERT_TRUE(Run(false, [](Engine& engine) {
        engine.AddDriver(std::make_unique<ScriptedComponent>("Drv", std::vector<bool>{true}));
    }));
    EXPECT_THAT(Frames(), ElementsAre("Cleanup", "PreInstall", "PostInstall", "Driver Install",
                                      "Finish Install"));
}

// Printing can be stopped but not started again. The second pass still takes place, the driver
// answers false in it as well, and this time the failure is final. No third pass follows, as the
// frames show.
TEST_F(EngineSecondPassTest, ASpoolerThatDoesNotStartFailsTheDriversOfTheSecondPass) {
    WriteFixture();
    platform::ServiceBehaviour refuses;
    refuses.startError = 1053;
    ASSERT_TRUE(Run(false, [&](Engine& engine) {
                    engine.AddDriver(StoppingDriver());
                    // Set before the run starts. It concerns only the start of the service, so the
                    // driver's own stop in the first pass still works.
                    ASSERT_TRUE(platform::SetServiceBehaviour("Spooler", refuses));
                }) == false);
    EXPECT_THAT(Frames(), ElementsAre("Cleanup", "PreInstall", "PostInstall", "Driver Install",
                                      "Finish Install", "Driver Install", "Finish Install"));
    EXPECT_EQ(RunLog().back(), "Engine::install: Failed: Drv");
}

// ---- Printer and port deletions ----

struct DeletionCase {
    // Becomes part of the test's name, where googletest allows only letters, digits and
    // underscores.
    const char* name;
    machinetest::Windows windows;
    // Lines for the "[Install]" section that switch the deletions on or off.
    const char* section;
    std::vector<std::string> lines;     // the lines of the port deletions, in order
    std::vector<std::string> printers;  // the printers left, "<printer>|<driver>"
    const char* defaultPrinter;         // the default printer afterwards; null: not looked at
};

// Each case runs the same script body on the same printers; only the Windows and the switches
// differ, and with them the log lines and the printers that are left.
class EngineDeletionTest : public EngineRunTest,
                           public ::testing::WithParamInterface<DeletionCase> {};

TEST_P(EngineDeletionTest, DeletesWhatTheSectionAsksFor) {
    const DeletionCase& c = GetParam();
    UseWindows(c.windows);
    SeedDriverAndPrinters("Plain Driver", {{"Old A", "LPT3:"}, {"Old B", "COM1:"}});
    // The printer that the script deletes is made the default, so that a case can show where the
    // default goes.
    ASSERT_TRUE(platform::SetDefaultPrinter("Old A"));
    // Makes the deletion of one port fail with error 5. The NT4 case expects that error in the
    // log.
    platform::InjectSpoolerFault("DeletePort", "LPT2:", 5);
    // The switches have to come directly after the "[Install]" entries, before the next section
    // header. Both lists are present in each case, so a case without deletions shows that the
    // lists alone do nothing. The second "DeletePrinters" entry is empty and must not remove
    // anything.
    WritePackage(std::string("[Install]\nLanguage=en\nTools=1\n") + c.section +
                     "[DeletePorts]\n1=LPT1:\n2=LPT9:\n3=LPT2:\n"
                     "[DeletePrinters]\n1=Old A\n2=\n",
                 "Tools=tools.cif\n", {{"tools.cif", kToolsCif}});
    ASSERT_TRUE(Run(false));
    std::vector<std::string> deletions;
    // Keeps only the lines of the port deletions, in log order, so that the comparison does not
    // depend on the rest of the run.
    for (const std::string& line : RunLog()) {
        if (line.rfind("PortAction::GetMonitorNameFromPortName()", 0) == 0 ||
            line.rfind("PortAction::OurDeletePort()", 0) == 0 ||
            line.rfind("DeletePort API", 0) == 0) {
            deletions.push_back(line);
        }
    }
    EXPECT_EQ(deletions, c.lines);
    EXPECT_EQ(PrinterNames(), c.printers);
    if (c.defaultPrinter != nullptr) {
        EXPECT_EQ(PrinterComponent::GetDefaultPrinter(), c.defaultPrinter);
    }
}

// A switch of 1 deletes and a switch of 2 does not. On XP each port is first looked up for its
// monitor, and only a port with a monitor gets a deletion line: two lines for LPT1:, one for LPT9:
// and two for LPT2:, five in all. On NT4 only the two failures are logged, so LPT1: leaves no
// line.
const DeletionCase kDeletionCases[] = {
    {"NoDeletion",
     machinetest::kXPx64,
     "Delete_Ports=2\nDelete_Printers=2\n",
     {},
     {"Old A|Plain Driver", "Old B|Plain Driver"},
     "Old A"},
    {"PrintersOnXP",
     machinetest::kXPx64,
     "Delete_Printers=1\n",
     {},
     {"Old B|Plain Driver"},
     nullptr},
    {"PortsOnXP",
     machinetest::kXPx64,
     "Delete_Ports=1\n",
     {"PortAction::GetMonitorNameFromPortName(): dpValue = LPT1: , monitorName = Local Port "
      "succeded!",
      "PortAction::OurDeletePort() dpValue = LPT1: , monitorName = Local Port succeded!",
      "PortAction::GetMonitorNameFromPortName(): dpValue = LPT9: , monitorName =  failed!",
      "PortAction::GetMonitorNameFromPortName(): dpValue = LPT2: , monitorName = Local Port "
      "succeded!",
      "PortAction::OurDeletePort() dpValue = LPT2: , monitorName = Local Port succeded!"},
     {"Old A|Plain Driver", "Old B|Plain Driver"},
     "Old A"},
    {"PortsAndPrintersOnNT4TheDefaultMovesToTheFirstLeft",
     machinetest::kNT4,
     "Delete_Ports=1\nDelete_Printers=1\n",
     {"DeletePort API of port LPT9: failed with error 1796",
      "DeletePort API of port LPT2: failed with error 5"},
     {"Old B|Plain Driver"},
     "Old B"},
};

// Names each case after its first field, so a failure shows the case by name and not by index.
INSTANTIATE_TEST_SUITE_P(Cases, EngineDeletionTest, ::testing::ValuesIn(kDeletionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A snapshot of the machine now. The service database is looked at first: the machine layer
// makes the services that every Windows has when it is first used.
platform::MachineSnapshot TakeSnapshot() {
    servicetest::ServiceState("Spooler");
    platform::MachineSnapshot snapshot;
    std::string error;
    EXPECT_TRUE(platform::MachineSnapshot::Take(&snapshot, &error)) << error;
    return snapshot;
}

// What changed on the machine since the snapshot, but for the debug log, which keeps the runs'
// lines.
std::vector<std::string> ChangesSince(const platform::MachineSnapshot& before) {
    // Takes the second snapshot through TakeSnapshot() too, so both are made in the same way. Only
    // a line that starts with "~ files: " and the log's path is dropped, which is why the tests
    // create the log file before their first snapshot.
    std::vector<std::string> changes;
    for (const std::string& change :
         platform::MachineSnapshot::Difference(before, TakeSnapshot())) {
        if (change.rfind(std::string("~ files: ") + kRunLog + ":", 0) != 0) {
            changes.push_back(change);
        }
    }
    return changes;
}

// ---- A package with a device and a driver with a printer ----

constexpr char kDriverInf[] =
    "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\nProvider=%VNT%\n"
    "DriverVer=06/01/2009,1.0.0.3\n"
    "[Manufacturer]\n%VNT%=Vantrel,NTamd64\n"
    "[Vantrel.NTamd64]\n\"Vantrel A PCL\"=A.Install,USBPRINT\\VantrelA_PCL\n"
    "[A.Install]\nCopyFiles=A.Files\nDataSection=A.Data\n"
    "[A.Data]\nDriverFile=VADRV.DLL\nConfigFile=VAUI.DLL\nDataFile=VA.GPD\n"
    "[A.Files]\nVADRV.DLL\nVAUI.DLL\nVA.GPD\n"
    "[DestinationDirs]\nDefaultDestDir=66000\n"
    "[SourceDisksNames.amd64]\n1=%DISK%,,,\n"
    "[SourceDisksFiles.amd64]\nVADRV.DLL=1\nVAUI.DLL=1\nVA.GPD=1\n"
    "[Strings]\nVNT=\"Vantrel\"\nDISK=\"Vantrel Disk\"\n";

// The hardware id matches the "Dev" entry of product.ini, and the model name in quotes is the one
// that the script's "[Dev]" section asks for.
constexpr char kDeviceInf[] =
    "[Version]\nClass=Printer\nClassGUID={4D36E979-E325-11CE-BFC1-08002BE10318}\n"
    "[Manufacturer]\nVantrel=Models,NTamd64\n[Models.NTamd64]\n"
    "\"Vantrel Dev\"=Dev,USBPRINT\\VantrelDev\n[Dev]\n";

// A package with one general component, one device and one driver with its printer. Real component
// classes are built from the script and the INF files here, in place of the scripted ones used
// above.
class EnginePackageTest : public EngineRunTest {
  protected:
    // The base writes its files first, and this fixture then replaces product.ini, Uninstall.cif
    // and the messages with its own.
    void SetUp() override {
        EngineRunTest::SetUp();
        WriteConfig("product.ini",
                    "[GENERAL]\nProductKey=Vnt\nOEMDisplay=Vnt\nUseDriversIni=1\n"
                    "DriverDirX64=Drivers\\X64\n"
                    "[Devices]\nDev=C:\\Pkg\\Drivers\\dev.inf,USBPRINT\\VantrelDev\n");
        // Links the script to the INF: "Model A" with the stream PCL leads to the driver name
        // under "PCLName" and to a_pcl.inf, which lies in the folder that "DriverDirX64" names.
        WriteConfig("Drivers.ini",
                    "[Manufacturer]\nM1=Vantrel\n[Vantrel]\nP1=Model A\n"
                    "[Model A]\nStreams=PCL\nDefaultDriver=PCL\nPCLName=Vantrel A PCL\n"
                    "PCL.INF=a_pcl.inf\n");
        WriteConfig("Uninstall.cif", "[Tools]\n[Uninstaller]\n");
        ASSERT_TRUE(WriteFile("C:\\Pkg\\Drivers\\X64\\a_pcl.inf", kDriverInf));
        // These are the files that the INF copies; each holds its own name as content.
        for (const char* file : {"VADRV.DLL", "VAUI.DLL", "VA.GPD"}) {
            ASSERT_TRUE(WriteFile(std::string("C:\\Pkg\\Drivers\\X64\\") + file, file));
        }
        ASSERT_TRUE(WriteFile("C:\\Pkg\\Drivers\\dev.inf", kDeviceInf));
        // The added message gives the device a status text of its own, which one of the tests uses
        // as its signal that the device is being installed.
        ASSERT_TRUE(WriteFile(std::string(kConfigDir) + "\\nls\\en.nls",
                              std::string(kMessages) + "INSTALLING=Installing %s\n"));
        // "Default=1" makes the new printer the default one, and "Port=LPT1:" ties it to a port.
        WritePackage(
            "[Install]\nLanguage=en\nTools=1\nDevices=1\nDrivers=1\n"
            "[Devices]\nDev=1\n[Dev]\nModel=Vantrel Dev\n"
            "[Drivers]\nA=1\n[A]\nModel=Model A\nStream=PCL\nName=Office Printer\n"
            "Port=LPT1:\nDefault=1\n",
            "Tools=tools.cif\n", {{"tools.cif", kToolsCif}});
    }
};

// Without "UseDriversIni" the engine's driver list comes from the INF files of the product's
// driver folders, not from Drivers.ini.
TEST_F(EnginePackageTest, WithoutUseDriversIniTheDriverListIsBuiltFromTheDriverFolders) {
    WriteConfig("product.ini", "[GENERAL]\nProductKey=Vnt\nDriverDirX64=Drivers\\X64\n");
    // With Drivers.ini gone, a driver that is found can only have come from the INF files.
    ASSERT_TRUE(FileOp::Remove(PathObject(std::string(kConfigDir) + "\\Drivers.ini"), 0));
    // The catalogue reads the model's platform, stream and network level from the INF.
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Drivers\\X64\\m_ps.inf",
                          "[Version]\r\nSignature=\"$Windows NT$\"\r\nQK_DRV_OS=X64\r\n"
                          "[Manufacturer]\r\n\"Vantrel (PS)\"=Vantrel,NTamd64\r\n"
                          "[Vantrel.NTamd64]\r\n\"Vantrel M1100 PS\"=M.Install\r\n"
                          "[M.Install]\r\nCopyFiles=@M.PPD\r\nQK_DRV_INFO=M.Info\r\n"
                          "QK_DRV_NETSUPPORT=2\r\n[M.Info]\r\nQK_DRV_TYPE=PS\r\n"
                          "QK_DRV_DEFAULT=1\r\n"));
    // Nothing is installed in this test: the driver list is already filled by the initialisation.
    auto engine = Start(false);
    EXPECT_TRUE(DriversIni::IsOurDriver("Vantrel M1100 PS", nullptr, nullptr)) << ReadFile(kRunLog);
}

TEST_F(EnginePackageTest, InstallsTheComponentTheDeviceAndTheDriverWithItsPrinter) {
    std::vector<std::string> stateAtDevice;
    sink_.onText = [&](const std::string& text) {
        // The hook looks at the machine while the device is being installed, to show that the
        // state values are set before the device phase and not just at the end.
        if (text == "Installing Vantrel Dev") {
            stateAtDevice = PresentStateValues();
        }
    };
    auto engine = Start(false);
    ASSERT_TRUE(engine->install()) << ReadFile(kRunLog);
    EXPECT_THAT(Frames(), ElementsAre("Cleanup", "PreInstall", "PostInstall", "Device Install",
                                      "Driver Install", "Finish Install"));
    const std::vector<std::string> lines = RunLog();
    EXPECT_GT(IndexOf(lines, "* Finished Installation Engine : "),
              IndexOf(lines, "[--Finish Install : "));
    int weights = 0;
    // The range has to cover the general components and the three printer lists, so the expected
    // sum goes through all four.
    for (const auto* list : {&engine->GetComponents(), &engine->GetDevices(), &engine->GetDrivers(),
                             &engine->GetAlternateDrivers()}) {
        for (const auto& component : *list) {
            weights += static_cast<int>(component->GetInstallWeight());
        }
    }
    // One entry in each list shows that the device and the driver were really built from the
    // script, so their weights are part of the sum above.
    ASSERT_EQ(engine->GetDevices().size(), 1u);
    ASSERT_EQ(engine->GetDrivers().size(), 1u);
    EXPECT_EQ(sink_.events.front(), "range " + std::to_string(weights));
    std::vector<std::string> runTexts;
    for (const std::string& event : sink_.events) {
        if (event == "text Ready 0" || event == "text Finishing 0" || event == "text Done 0") {
            runTexts.push_back(event);
        }
    }
    EXPECT_THAT(runTexts, ElementsAre("text Ready 0", "text Finishing 0", "text Done 0"));
    EXPECT_EQ(stateAtDevice, kStateValues);
    EXPECT_THAT(PresentStateValues(), IsEmpty());
    EXPECT_THAT(PrinterNames(), Contains("Office Printer|Vantrel A PCL"));
    EXPECT_EQ(Special("DriverListNew", "Vantrel A PCL"), "1");
    EXPECT_EQ(Special("DriverList", "Vnt"), "1");
}

// On Vista a driver entry is a switched Plug-and-Play printer: recorded in "DriverListNew", while
// "DriverList" waits for a device that is not switched.
TEST_F(EnginePackageTest, ASwitchedPrinterDeviceIsListedAsANewDriver) {
    UseWindows(machinetest::kVista);
    // The entry now has a Plug-and-Play id, and the script below has no "Devices" switch. The
    // device phase in the frames therefore comes from the "[Drivers]" entry alone, and no driver
    // phase is framed.
    WriteConfig("Drivers.ini",
                "[Manufacturer]\nM1=Vantrel\n[Vantrel]\nP1=Model A\n"
                "[Model A]\nStreams=PCL\nDefaultDriver=PCL\nPCLName=Vantrel A PCL\n"
                "PCL.INF=a_pcl.inf\nPCLPNPId=USBPRINT\\VantrelA_PCL\n");
    WritePackage(
        "[Install]\nLanguage=en\nTools=1\nDrivers=1\n"
        "[Drivers]\nA=1\n[A]\nModel=Model A\nName=Office Printer\nPort=LPT1:\n",
        "Tools=tools.cif\n", {{"tools.cif", kToolsCif}});
    ASSERT_TRUE(Run(false)) << ReadFile(kRunLog);
    EXPECT_THAT(Frames(), ElementsAre("Cleanup", "PreInstall", "PostInstall", "Device Install",
                                      "Finish Install"));
    EXPECT_EQ(Special("DriverListNew", "Vantrel A PCL"), "1");
    EXPECT_EQ(Special("DriverList", "Vnt"), "");
}

// Two "Devices" entries of 2 make two device objects, each removed after the drivers.
TEST_F(EnginePackageTest, TwoDeviceEntriesOfTwoAreBothRemoved) {
    WriteConfig("product.ini",
                "[GENERAL]\nProductKey=Vnt\nOEMDisplay=Vnt\n"
                "[Devices]\nDev=C:\\Pkg\\Drivers\\dev.inf,USBPRINT\\VantrelDev\n"
                "Dev2=C:\\Pkg\\Drivers\\dev.inf,USBPRINT\\VantrelDev2\n");
    // "Dev3" has the value 1 and no entry in product.ini. The frame still counts 2, so it adds no
    // device.
    ASSERT_TRUE(WriteFile(kUninstallScript,
                          "[Install]\nLanguage=en\n"
                          "[Uninstall]\nTools=1\nDevices=1\n"
                          "[Devices]\nDev=2\nDev2=2\nDev3=1\n"));
    ASSERT_TRUE(Run(true, {}, kUninstallScript)) << ReadFile(kRunLog);
    EXPECT_THAT(Frames(), ElementsAre("[--Devices Uninstall-- (2)]", "[--PreUninstall--]",
                                      "[--PostUninstall--]"));
}

// An action stops printing: the driver freezes, the spooler is started again and the second pass
// adds the driver; a later install of the process runs each phase once.
TEST_F(EnginePackageTest, PrintingStoppedDuringTheRunAddsTheFrozenDriverInTheSecondPass) {
    // The added line falls into "[Tools_Actions]", so the general component stops the spooler
    // before the devices and drivers have their turn.
    WriteConfig("tools.cif", std::string(kToolsCif) + "Service,Stop,Spooler\n");
    ASSERT_TRUE(Run(false)) << ReadFile(kRunLog);
    EXPECT_THAT(Frames(), ElementsAre("Cleanup", "PreInstall", "PostInstall", "Device Install",
                                      "Driver Install", "Finish Install", "Device Install",
                                      "Driver Install", "Finish Install"));
    EXPECT_THAT(RunLog(),
                Contains("DriverComponent::Install: Freezing driver object Vantrel A PCL"));
    EXPECT_THAT(PrinterNames(), Contains("Office Printer|Vantrel A PCL"));
    EXPECT_FALSE(SpoolerControl::IsPrintingStopped());

    // The plain component file is put back, since the stop action would otherwise bring about a
    // second pass in the next run too.
    WriteConfig("tools.cif", kToolsCif);
    ASSERT_TRUE(FileOp::Remove(PathObject(kRunLog), 0));
    ASSERT_TRUE(Run(false)) << ReadFile(kRunLog);
    EXPECT_THAT(Frames(), ElementsAre("Cleanup", "PreInstall", "PostInstall", "Device Install",
                                      "Driver Install", "Finish Install"));
}

// Install then uninstall of the package: the product's driver goes with its printer, a foreign
// printer and driver stay, the default printer moves to the first printer left, and the machine
// is as it was but for what is kept on purpose.
TEST_F(EnginePackageTest, InstallThenUninstallLeavesTheMachineAsItWas) {
    SeedDriverAndPrinters("Foreign Driver", {{"Foreign Printer", "LPT2:"}});
    // The log has to exist before the snapshot, so that the runs change it and do not add it;
    // ChangesSince() leaves out only a change.
    ASSERT_TRUE(WriteFile(kRunLog, ""));
    const std::string uninstallScript =
        "[Install]\nLanguage=en\n"
        "[Uninstall]\nTools=1\nDevices=1\nDrivers=1\nPrinters=1\n"
        "[Devices]\nDev=2\n[Dev]\nModel=Vantrel Dev\n[Drivers]\nVantrel A PCL=1\n"
        "[Printers]\nOffice Printer=1\n";
    // Written before the snapshot, so the script itself does not show up as a difference.
    ASSERT_TRUE(WriteFile(kUninstallScript, uninstallScript));
    const platform::MachineSnapshot before = TakeSnapshot();

    ASSERT_TRUE(Run(false)) << ReadFile(kRunLog);
    EXPECT_THAT(PrinterNames(),
                ElementsAre("Foreign Printer|Foreign Driver", "Office Printer|Vantrel A PCL"));
    // The install moves the default to its own printer. The uninstall removes that printer, so a
    // new default has to be found among those left.
    EXPECT_EQ(PrinterComponent::GetDefaultPrinter(), "Office Printer");
    ASSERT_TRUE(Run(true, {}, kUninstallScript)) << ReadFile(kRunLog);
    EXPECT_THAT(PrinterNames(), ElementsAre("Foreign Printer|Foreign Driver"));
    EXPECT_EQ(PrinterComponent::GetDefaultPrinter(), "Foreign Printer");

    // Kept on purpose: the default printer (none before) is the first printer left. The device
    // keys that every Windows has are made by the machine layer on the first device install.
    EXPECT_THAT(
        ChangesSince(before),
        ElementsAre("+ registry: [HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum]",
                    "+ registry: [HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\ROOT]",
                    HasSubstr("\\CurrentVersion\\Windows] \"Device\"=\"Foreign "
                              "Printer,winspool,LPT2:\"")));
}

// ---- The uninstall road ----

class EngineUninstallTest : public EngineRunTest {
  protected:
    // Installs A, B (which requires A) and C, each without actions.
    void InstallABC() {
        // None of the three has an action, so the tests see only how the engine deals with the
        // components and what they require.
        WritePackage("[Install]\nLanguage=en\nA=1\nB=1\nC=1\n", "A=a.cif\nB=b.cif\nC=c.cif\n",
                     {{"a.cif", "[A]\n"}, {"b.cif", "[B]\nRequires=A\n"}, {"c.cif", "[C]\n"}});
        ASSERT_TRUE(Run(false));
        // The traces of the install are cleared from the log and the sink, so that later checks
        // see the uninstall alone.
        ASSERT_TRUE(FileOp::Remove(PathObject(kRunLog), 0));
        sink_.events.clear();
        sink_.advances.clear();
    }
    // Replaces the install script at the same path with one that has an "[Uninstall]" section.
    // "[Install]" stays because the scripts carry their language there.
    bool Uninstall(const std::string& section) {
        EXPECT_TRUE(WriteFile(kScript, "[Install]\nLanguage=en\n[Uninstall]\n" + section));
        return Run(true);
    }
    // The uninstall log serves as the record of what is installed: a name that is gone from it was
    // removed, one that is still there was kept.
    static bool Logged(const char* name) {
        return GetUninstallLog().IsComponentLogged(name, false);
    }
};

// Install then uninstall gives the machine back as it was, but for what is kept on purpose.
TEST_F(EngineUninstallTest, InstallThenUninstallLeavesTheMachineAsItWas) {
    WriteFixture();
    WriteConfig("Uninstall.cif", "[Tools]\n");
    // One script holds both sections and serves both runs, so it does not change between the two
    // snapshots.
    ASSERT_TRUE(WriteFile(kScript, "[Install]\nLanguage=en\nTools=1\n[Uninstall]\nTools=1\n"));
    // The log file, its folder and the uninstall log exist before, as after any earlier run.
    ASSERT_TRUE(WriteFile(kRunLog, ""));
    // With the file already there, what the two runs do to it is listed as a change to an existing
    // file.
    ASSERT_TRUE(GetUninstallLog().Save());
    const platform::MachineSnapshot before = TakeSnapshot();
    ASSERT_TRUE(Run(false));
    ASSERT_TRUE(Run(true));
    // The uninstall log keeps its root section, which lists the top-level components of every
    // product that installs through the engine.
    EXPECT_THAT(ChangesSince(before),
                ElementsAre(HasSubstr("~ files: C:\\Windows\\System32\\VntFiles.ulf: ")));
}

// A component that is kept because another needs it does not count as a failure: the run returns
// true and the log gives the reason.
TEST_F(EngineUninstallTest, AComponentAnotherStillRequiresStays) {
    InstallABC();
    EXPECT_TRUE(Uninstall("A=1\n"));
    EXPECT_THAT(RunLog(), Contains("Not uninstalling component A (Required by: B)"));
    EXPECT_TRUE(Logged("A"));
    EXPECT_THAT(RunLog(), Not(Contains(HasSubstr("Engine::uninstall: Failed"))));
}

// "A" is listed before "B", which requires it, yet both go and no line about a kept component is
// written. "C" was not asked for and stays.
TEST_F(EngineUninstallTest, AComponentGoesWithTheOneThatRequiresIt) {
    InstallABC();
    EXPECT_TRUE(Uninstall("A=1\nB=1\n"));
    EXPECT_FALSE(Logged("A"));
    EXPECT_FALSE(Logged("B"));
    EXPECT_TRUE(Logged("C"));
    EXPECT_THAT(RunLog(), Not(Contains(HasSubstr("Not uninstalling"))));
}

// Three entries are asked for but only two steps are made: "A" and "C" give one each, and
// "Uninstaller", which was not installed here, gives none.
TEST_F(EngineUninstallTest, ProgressMovesOnePerGeneralComponentKeptOrRemoved) {
    InstallABC();
    EXPECT_TRUE(Uninstall("Uninstaller=1\nA=1\nC=1\n"));
    EXPECT_THAT(sink_.advances, ElementsAre(1, 1));
    EXPECT_EQ(sink_.events.front().rfind("range ", 0), 0u);
    // The text follows directly after the range, so at() finds it at index 1; if it were absent,
    // at() would throw and fail the test.
    EXPECT_EQ(sink_.events.at(1), "text Removing 0");
    EXPECT_THAT(Frames(), ElementsAre("[--PreUninstall--]", "[--PostUninstall--]"));
}

// The order is the general components, the end of the "PostUninstall" frame, the port deletions
// and then the "Uninstaller" component, although the script lists that one first.
TEST_F(EngineUninstallTest, TheUninstallerGoesLast) {
    WritePackage("[Install]\nLanguage=en\nA=1\n", "A=a.cif\nUninstaller=u.cif\n",
                 {{"a.cif", "[A]\n"}, {"u.cif", "[Uninstaller]\n"}});
    ASSERT_TRUE(Run(false));
    // The install script names only "A"; the map entry alone was enough to get "Uninstaller"
    // installed. The rest of the test depends on this.
    ASSERT_TRUE(Logged("Uninstaller"));
    ASSERT_TRUE(FileOp::Remove(PathObject(kRunLog), 0));
    EXPECT_TRUE(Uninstall("Uninstaller=1\nA=1\nDelete_Ports=1\n[DeletePorts]\n1=LPT9:\n"));
    const std::vector<std::string> lines = RunLog();
    const size_t post = IndexOf(lines, "[--PostUninstall--]");
    // The port need not exist. The line that is logged about it only marks the moment of the port
    // deletions.
    const size_t port = IndexOf(lines, "dpValue = LPT9:");
    const size_t uninstaller = IndexOf(lines, "[--Uninstalling: Uninstaller--]");
    EXPECT_LT(IndexOf(lines, "[--Uninstalling: A--]"), post);
    EXPECT_LT(post, port);
    EXPECT_LT(port, uninstaller);
    // Closes the chain of comparisons: since the last index lies inside the log, each smaller one
    // does too, so all four lines were found.
    EXPECT_LT(uninstaller, lines.size());
    EXPECT_FALSE(Logged("A"));
}

// Unlike in an install, a failed device does not stop what comes after it: the frame counts both
// devices and the general component is still removed. The run returns false at its end and names
// the one that failed.
TEST_F(EngineUninstallTest, DriversThenDevicesAreRemovedFirstAndFailuresCount) {
    InstallABC();
    // Written by hand because Uninstall() has no way to pass the hook that adds drivers and
    // devices.
    EXPECT_TRUE(WriteFile(kScript, "[Install]\nLanguage=en\n[Uninstall]\nC=1\n"));
    EXPECT_FALSE(Run(true, [](Engine& engine) {
        engine.AddDriver(std::make_unique<ScriptedComponent>("Drv", std::vector<bool>{true}));
        engine.AddDevice(std::make_unique<ScriptedComponent>("Dev1", std::vector<bool>{false}));
        engine.AddDevice(std::make_unique<ScriptedComponent>("Dev2", std::vector<bool>{true}));
    }));
    EXPECT_THAT(Frames(), ElementsAre("[--Driver Uninstall--]", "[--Devices Uninstall-- (2)]",
                                      "[--PreUninstall--]", "[--PostUninstall--]"));
    EXPECT_EQ(RunLog().back(), "Engine::uninstall: Failed: Dev1");
    EXPECT_FALSE(Logged("C"));
}

// The driver is the only thing to remove, yet the frames of the component phases are written
// around nothing.
TEST_F(EngineUninstallTest, AnUninstallOfOnlyDriversStillFramesTheComponentPhases) {
    InstallABC();
    // The section has to be there, as an uninstall without it ends at once; the entry of 0 fills
    // it without asking for a component.
    EXPECT_TRUE(WriteFile(kScript, "[Install]\nLanguage=en\n[Uninstall]\nNone=0\n"));
    EXPECT_TRUE(Run(true, [](Engine& engine) {
        engine.AddDriver(std::make_unique<ScriptedComponent>("Drv", std::vector<bool>{true}));
    }));
    EXPECT_THAT(Frames(),
                ElementsAre("[--Driver Uninstall--]", "[--PreUninstall--]", "[--PostUninstall--]"));
}

}  // namespace
