/*
 * Runs whole script texts through the upgrader and checks the resulting model. The fixture's
 * Upgrade writes a text to a file, reads it into script_, applies the eight steps and returns a
 * dump; tests then compare the dump or look up single values. Since a run goes through all the
 * steps, an expected result must also hold what the other steps add, above all the Language entry
 * of an Install section. The product names come from kNames, so expectations follow a change
 * there.
 */
#include "script/ScriptUpgrader.h"

#include <gtest/gtest.h>

#include <string>

#include "core/testsupport/IniTestSupport.h"

namespace {

using initest::IniTest;
using Names = ScriptUpgrader::Names;

const Names& kN = ScriptUpgrader::kNames;

// Every section with its names in order and their latest values.
std::string Dump(const IniFile& file) {
    // The output has the layout of a script, so a test whose text is already in this layout can
    // compare it with the input directly.
    std::string dump;
    for (const auto& section : file.GetSections()) {
        dump += "[" + section->GetName() + "]\n";
        CStdStr name;
        CStdStr value;
        for (bool more = section->First(); more && section->GetCurrentValue(name, value);
             section->Next()) {
            dump += name + "=" + value + "\n";
        }
    }
    return dump;
}

// GoogleTest builds a new fixture for each test, so script_ starts out empty; a test that upgrades
// several texts calls Clear in between.
class ScriptUpgraderTest : public IniTest {
  protected:
    // Reads the script text and runs the upgrade; returns the dump of the result.
    std::string Upgrade(const std::string& text) {
        // ASSERT_TRUE would not compile here, since it needs a function that returns void; after a
        // failed check the upgrade still runs.
        EXPECT_TRUE(WriteFile("C:\\Pkg\\old.isf", text));
        EXPECT_TRUE(script_.Read("C:\\Pkg\\old.isf"));
        ScriptUpgrader(script_).Upgrade();
        return Dump(script_);
    }
    CStdStr Value(const char* section, const CStdStr& key) const {
        return script_.GetValue(section, key);
    }
    // Tells a missing entry from one with an empty value, which counts as present; a missing
    // section gives false.
    bool Has(const char* section, const CStdStr& key) const {
        const IniSection* found = script_.GetSection(section);
        CStdStr value;
        return found != nullptr && found->GetValue(key, value);
    }

    IniFile script_{false};
};

std::string S(const char* a, const char* b = "", const char* c = "") {
    return std::string(a) + b + c;
}

// --- Step 1: Install ---

TEST_F(ScriptUpgraderTest, InstallSwitchesTakeTheirCurrentNames) {
    // The mixed 0 and 1 values show that a switch keeps its value under the new name. Comparing
    // the dump also checks the order and that no entry was added; Language is given as a code, so
    // it stays.
    const std::string dump =
        Upgrade("[Install]\nInstall_Driver=1\nInstall_Tools=1\nInstall_" + S(kN.configToolOld) +
                "=1\nInstall_BIDI=0\nInstall_Network=1\nInstall_" + S(kN.intranetEditionOld) +
                "=1\nInstall_Port=0\nLanguage=en\n");
    EXPECT_EQ(dump, "[Install]\nDrivers=1\nTools=1\n" + S(kN.driverProfiler) +
                        "=1\nBIDI=0\nNetwork=1\n" + S(kN.managementProduct) +
                        "=1\nPorts=0\nLanguage=en\n");
}

TEST_F(ScriptUpgraderTest, LanguageNamesBecomeCodes) {
    struct Case {
        const char* line;  // the Language line of Install, or empty for none
        const char* expected;
    };
    // The cases cover a match in another letter case, a value that is a code already, an unlisted
    // language, an empty value and no Language line. The last two end alike, with an empty entry
    // present.
    const Case cases[] = {
        {"Language=german", "de"},   {"Language=GERMAN", "de"},  {"Language=Chi_Trad", "zh_TW"},
        {"Language=PortBrzl", "pt"}, {"Language=Spanish", "es"}, {"Language=de", "de"},
        {"Language=Dutch", "Dutch"}, {"Language=", ""},          {"", ""},
    };
    for (const Case& c : cases) {
        script_.Clear();
        Upgrade(S("[Install]\nComp=1\n", c.line, "\n"));
        EXPECT_TRUE(Has("Install", "Language")) << c.line;
        EXPECT_EQ(Value("Install", "Language"), c.expected) << c.line;
    }
}

// --- Step 2: Drivers ---

TEST_F(ScriptUpgraderTest, OldDriverSwitchesBecomeOne) {
    // C and E share a value, so the replacement made for C also settles E. D shows that an empty
    // value is not turned into 1, and F that a number other than 0 or 1 is.
    Upgrade("[Drivers]\nA=1\nB=0\nC=Yes\nD=\nE=Yes\nF=2\n");
    const char* expected[][2] = {{"A", "1"}, {"B", "0"}, {"C", "1"},
                                 {"D", ""},  {"E", "1"}, {"F", "1"}};
    for (const auto& e : expected) {
        EXPECT_EQ(Value("Drivers", e[0]), e[1]) << e[0];
    }
}

// --- Step 3: the driver-configuration tool ---

TEST_F(ScriptUpgraderTest, ConfigToolSectionBecomesDriverProfiler) {
    const std::string tool = kN.configToolOld;
    Upgrade("[" + tool + "]\nRun" + tool + "=1\n" + tool + "Dir=C:\\Tool\nOther=x\n");
    EXPECT_EQ(script_.GetSection(tool), nullptr);
    EXPECT_EQ(Value(kN.driverProfiler, "Run"), "1");
    EXPECT_EQ(Value(kN.driverProfiler, "InstallDir"), "C:\\Tool");
    EXPECT_EQ(Value(kN.driverProfiler, "Other"), "x");
}

TEST_F(ScriptUpgraderTest, ConfigToolSectionStaysWhenTheNewSectionExists) {
    const std::string tool = kN.configToolOld;
    // There is no Install section here, so no Language entry is added and the result can equal the
    // input.
    const std::string text =
        "[" + tool + "]\nRun" + tool + "=1\n[" + S(kN.driverProfiler) + "]\nRun=0\n";
    EXPECT_EQ(Upgrade(text), text);
}

// --- Step 4: the management product's intranet edition ---

TEST_F(ScriptUpgraderTest, IntranetEditionMovesItsFoldersToTheComponents) {
    const std::string old = kN.intranetEditionOld;
    std::string text =
        "[" + old + "]\n" + old + "ClientDir=C:\\Client\n" + old + "ServerDir=C:\\Server\n";
    for (const auto& part : kN.serverParts) {
        text += old + "Srv" + part.oldName + "=C:\\" + part.oldName + "\n";
    }
    text += old + "ClientNew=1\n" + old + "Client=0\n" + old + "Server=1\nKeep=k\n";
    Upgrade(text);

    EXPECT_EQ(script_.GetSection(old), nullptr);
    EXPECT_EQ(Value(kN.managementClient, "InstallDir"), "C:\\Client");
    EXPECT_EQ(Value(kN.managementServer, "InstallDir"), "C:\\Server");
    for (const auto& part : kN.serverParts) {
        EXPECT_EQ(Value(kN.managementServer, part.newKey), S("C:\\", part.oldName)) << part.newKey;
    }
    EXPECT_EQ(Value(kN.managementServer, "DefaultPort"), "1");
    EXPECT_EQ(Value(kN.managementServer, "DeviceSupport"), "1");
    // The folder keys are gone. Both client forms land on the client's name, the shorter one
    // renamed last, so its value stays.
    EXPECT_EQ(Dump(script_).find(old), std::string::npos);
    EXPECT_EQ(Value(kN.managementProduct, kN.managementClient), "0");
    EXPECT_EQ(Value(kN.managementProduct, kN.managementServer), "1");
    EXPECT_EQ(Value(kN.managementProduct, "Keep"), "k");
}

// A missing folder key writes nothing; the key read before it does not carry over.
TEST_F(ScriptUpgraderTest, IntranetEditionSkipsMissingFolderKeys) {
    const std::string old = kN.intranetEditionOld;
    // Just one of the six folder keys is given; DefaultPort is still expected, as it does not
    // depend on a server folder.
    Upgrade("[" + old + "]\n" + old + "ClientDir=C:\\Client\n");
    EXPECT_EQ(Value(kN.managementClient, "InstallDir"), "C:\\Client");
    EXPECT_FALSE(Has(kN.managementServer, "InstallDir"));
    for (const auto& part : kN.serverParts) {
        EXPECT_FALSE(Has(kN.managementServer, part.newKey)) << part.newKey;
    }
    EXPECT_EQ(Value(kN.managementServer, "DefaultPort"), "1");
}

// --- Step 5: ports ---

TEST_F(ScriptUpgraderTest, PortSectionsTakeTheirPortTypes) {
    Upgrade(
        "[Port]\nP1=1\nP2=1\nP3=1\nP4=1\nP5=\nP6=1\nNoSection=1\n"
        "[P1]\nProtocol=tcpip\nPortName=LPT9\n"
        "[P2]\nProtocol=IP\nPortName=IP_1\n"
        "[P3]\nPortName=P3name\n"
        "[P4]\nProtocol=Unc\n"
        "[P5]\nProtocol=IPNET\n"
        "[P6]\nProtocol=Serial\n");
    EXPECT_EQ(script_.GetSection("Port"), nullptr);
    struct Expected {
        const char* port;
        const char* value;
    };
    const Expected expected[] = {
        {"P1", "VntIp"},     {"P2", "StandardIp"},
        {"P3", "1"},                      // no Protocol: no port type, none from the port before
        {"P4", "LocalPort"}, {"P5", ""},  // an empty value stays empty
        {"P6", "Serial"},    {"NoSection", "1"},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(Value("Ports", e.port), e.value) << e.port;
        EXPECT_FALSE(Has(e.port, "Protocol")) << e.port;
    }
    EXPECT_EQ(Value("P1", "Name"), "LPT9");
    EXPECT_FALSE(Has("P1", "PortName"));
    EXPECT_EQ(Value("P3", "Name"), "P3name");
}

TEST_F(ScriptUpgraderTest, ExistingPortsSectionBlocksThePortStep) {
    const std::string text =
        "[Port]\nP1=1\n[P1]\nProtocol=tcpip\nPortName=LPT9\n[Ports]\nP0=VntIp\n";
    // The same text is read without an upgrade, which gives the expected dump whatever the reader
    // itself does to the text.
    IniFile before(false);
    ASSERT_TRUE(WriteFile("C:\\Pkg\\before.isf", text));
    ASSERT_TRUE(before.Read("C:\\Pkg\\before.isf"));
    EXPECT_EQ(Upgrade(text), Dump(before));
}

// --- Steps 6 and 7: setup utilities ---

TEST_F(ScriptUpgraderTest, SetupUtilityBecomesPrinterSetup) {
    Upgrade("[Tools]\nSetupUtility=1\nSetupUtilityDir=C:\\Setup\n");
    const std::string setup = kN.printerSetup;
    EXPECT_EQ(Value("Tools", setup), "1");
    EXPECT_EQ(Value("Tools", setup + "Dir"), "C:\\Setup");
    EXPECT_EQ(Value(kN.printerSetup, "InstallDir"), "C:\\Setup");

    script_.Clear();
    Upgrade("[Tools]\nSetupUtility=1\n");
    EXPECT_EQ(script_.GetSection(kN.printerSetup), nullptr);
}

TEST_F(ScriptUpgraderTest, AdapterSetupMovesToPrintServerSetup) {
    const std::string adapter = kN.adapterSetup;
    Upgrade("[Network]\n" + adapter + "=1\n" + adapter + "Dir=C:\\Adapter\nOther=2\n");
    EXPECT_EQ(Value("Tools", kN.printServerSetup), "1");
    EXPECT_EQ(Value(kN.printServerSetup, "InstallDir"), "C:\\Adapter");
    EXPECT_FALSE(Has("Network", adapter));
    EXPECT_FALSE(Has("Network", adapter + "Dir"));
    EXPECT_EQ(Value("Network", "Other"), "2");

    script_.Clear();
    // The folder key alone does not start the step: Tools is not created and the key stays in
    // Network.
    Upgrade("[Network]\n" + adapter + "Dir=C:\\Adapter\n");
    EXPECT_EQ(script_.GetSection("Tools"), nullptr);
    EXPECT_EQ(Value("Network", adapter + "Dir"), "C:\\Adapter");
}

// --- Step 8: snap-ins ---

TEST_F(ScriptUpgraderTest, SnapInsMergeIntoToolsWithOverwrite) {
    // A exists on both sides and takes the snap-in's value, B is left alone and C is added.
    Upgrade("[Tools]\nA=0\nB=0\n[SnapIns]\nA=1\nC=1\n");
    EXPECT_EQ(Value("Tools", "A"), "1");
    EXPECT_EQ(Value("Tools", "B"), "0");
    EXPECT_EQ(Value("Tools", "C"), "1");
    EXPECT_EQ(Value("SnapIns", "A"), "1");

    script_.Clear();
    Upgrade("[SnapIns]\nA=1\n");
    EXPECT_EQ(Value("Tools", "A"), "1");
}

// --- A current script ---

TEST_F(ScriptUpgraderTest, ModernScriptIsUnchangedApartFromLanguage) {
    // ScriptVersion is already current, yet the steps run: the upgrader does not look at the
    // version. Driver values are 0 or 1 and no old section name occurs, so they find nothing to
    // change but Language.
    const std::string text =
        "[Version]\nScriptVersion=10.6.0\n[Install]\nDrivers=1\nPorts=1\nComp=1\n"
        "[Drivers]\nLaser=1\nInk=0\n[Ports]\nMyPort=VntIp\n[MyPort]\nName=IP_1\n"
        "[Tools]\nA=1\n[Network]\nB=1\n";
    IniFile expected(false);
    ASSERT_TRUE(WriteFile("C:\\Pkg\\expected.isf", text));
    ASSERT_TRUE(expected.Read("C:\\Pkg\\expected.isf"));
    // Install has no Language line, and the first step writes an empty one.
    expected.SetValue("Install", "Language", "");
    EXPECT_EQ(Upgrade(text), Dump(expected));
}

TEST_F(ScriptUpgraderTest, EmptyScriptStaysEmpty) {
    // No step may create a section in a script that has none.
    EXPECT_EQ(Upgrade(""), "");
}

}  // namespace
