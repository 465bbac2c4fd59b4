/*
 * Checks that a machine snapshot survives the trip through its text form and that the difference
 * of two snapshots names what changed between them. The fixture takes snapshots of the current
 * machine and writes registry values for the tests to find. A test seeds files, registry values,
 * printers, drivers or services, takes a snapshot, and compares its text, its sections or its
 * difference from another one. Order matters where changes are looked for: the earlier snapshot
 * has to be taken before the machine is touched.
 */
#include "platform/MachineSnapshot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/ServiceManager.h"
#include "platform/Spooler.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A failure inside these static helpers does not stop the test that called them. Take() reports
// its failure and still returns the snapshot, and an ASSERT in SetText leaves only SetText, so the
// test goes on in both cases.
class MachineSnapshotTest : public MachineTest {
  protected:
    static MachineSnapshot Take() {
        MachineSnapshot snapshot;
        std::string error;
        EXPECT_TRUE(MachineSnapshot::Take(&snapshot, &error)) << error;
        return snapshot;
    }
    // The given snapshot is the older side and a fresh one the newer, so "+" lines are things made
    // since then and "-" lines are things that have gone.
    static std::vector<std::string> Changes(const MachineSnapshot& before) {
        return MachineSnapshot::Difference(before, Take());
    }
    static void SetText(std::string_view key, std::string_view name, std::string_view text) {
        RegKey handle = kNullRegKey;
        ASSERT_EQ(CreateRegKey(kHKeyLocalMachine, key, 0, kKeyWrite, nullptr, &handle, nullptr),
                  0u);
        // The terminating zero is part of REG_SZ data and has to count in the size: "1.0" is
        // stored as 4 bytes. Zeros inside the text stay as well, since the string is built from a
        // view with a length.
        const std::string data = std::string(text) + '\0';
        ASSERT_EQ(SetRegValue(handle, name, kRegSz, reinterpret_cast<const uint8_t*>(data.data()),
                              static_cast<uint32_t>(data.size())),
                  0u);
        CloseRegKey(handle);
    }
};

TEST_F(MachineSnapshotTest, TheTextReadsBackAsTheSameSnapshot) {
    // The text form separates the fields of an item by tabs, so a tab inside a file name must be
    // escaped to read back. It is expected below as the four characters \x09.
    ASSERT_TRUE(WriteFile("C:\\Program Files\\Tab\tName.txt", "x"));
    // The length 3 is given because a plain literal would end at its first zero. With the
    // terminator the stored bytes are a, 0, b, 0.
    SetText("SOFTWARE\\Quill", "Hex", std::string("a\0b", 3));
    const MachineSnapshot taken = Take();
    const std::string text = taken.Text();
    MachineSnapshot parsed;
    std::string error;
    ASSERT_TRUE(MachineSnapshot::Parse(text, &parsed, &error)) << error;
    EXPECT_EQ(parsed.Text(), text);
    EXPECT_THAT(MachineSnapshot::Difference(taken, parsed), IsEmpty());
    // A second snapshot of an unchanged machine is the same text.
    EXPECT_EQ(Take().Text(), text);
    // The default image: its folders, system programs, services and monitors.
    EXPECT_EQ(taken.SectionItems("files").count("C:\\Windows\\System32\\"), 1u);
    EXPECT_EQ(taken.SectionItems("files").count("C:\\Program Files\\Tab\\x09Name.txt"), 1u);
    EXPECT_EQ(taken.SectionItems("services").count("Spooler"), 1u);
    EXPECT_EQ(taken.SectionItems("ports").count("LPT1:"), 1u);
    EXPECT_EQ(taken.SectionItems("monitors").count("Local Port"), 1u);
}

TEST_F(MachineSnapshotTest, TheDifferenceNamesWhatChanged) {
    // SHA-256 of no bytes.
    const std::string kEmptyHash =
        "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    // Three files for three outcomes: old.txt changes in size and content, gone.txt is removed,
    // and same.txt stays as it is and must not show up in the difference.
    ASSERT_TRUE(WriteFile("C:\\Windows\\old.txt", "old"));
    ASSERT_TRUE(WriteFile("C:\\Windows\\same.txt", "same"));
    ASSERT_TRUE(WriteFile("C:\\Windows\\gone.txt", "gone"));
    SetText("SOFTWARE\\Quill", "Version", "1.0");
    const MachineSnapshot before = Take();

    ASSERT_TRUE(WriteFile("C:\\Windows\\old.txt", "new!"));
    // Removed straight from the host's disk and not through the platform layer, so the next
    // snapshot has to look at the folder itself.
    std::filesystem::remove(HostPath("C:\\Windows\\gone.txt"));
    ASSERT_TRUE(WriteFile("C:\\Program Files\\Example\\tool.exe", "abc"));
    SetText("SOFTWARE\\Quill", "Version", "2.0");
    // The empty name is the default value of the key, written as "@". The key is new too, so it
    // gets a line of its own ahead of the value's line.
    SetText("SOFTWARE\\Quill\\Example", "", "default");
    PrinterInfo2 printer;
    printer.printerName = "Example Printer";
    printer.portName = "LPT1:";
    printer.driverName = "Example Driver";
    ASSERT_EQ(SeedPrinter(printer), 0u);
    DriverInfo6 driver;
    driver.name = "Example Driver";
    driver.driverPath = "unidrv.dll";
    driver.dependentFiles = {"a.gpd", "b.ini"};
    // Seeding the driver also leaves its files in the version folder. They are empty, which is why
    // a.gpd, b.ini and unidrv.dll are expected with size 0 and the hash of no bytes.
    ASSERT_EQ(SeedPrinterDriver(driver), 0u);
    ASSERT_TRUE(SetServiceState("Spooler", kServiceStopped));

    // The spooler's registry keys are left to the printers and drivers sections here.
    std::vector<std::string> changes;
    for (const std::string& line : Changes(before)) {
        if (line.find("\\Control\\Print\\") == std::string::npos) {
            changes.push_back(line);
        }
    }
    // ElementsAre checks the order too. The sections come one after the other, and within the
    // files the lines are sorted by path whatever their sign, so the "-" of gone.txt stands before
    // the "~" of old.txt.
    EXPECT_THAT(
        changes,
        ElementsAre(
            "+ files: C:\\Program Files\\Example\\\tfolder",
            "+ files: C:\\Program Files\\Example\\tool.exe\t3\t"
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
            "- files: C:\\Windows\\gone.txt\t4\t"
            "283bb9deef02e6843abfb538efa1eca70801bd8a701c3f98191e123496339247",
            "~ files: C:\\Windows\\old.txt: 3\t"
            "cba06b5736faf67e54b07b561eae94395e774c517a7d910a54369e1263ccfbd4 -> 4\t"
            "bdd1e524e5c90bee91a4f1ac4a087ca0012e36235ab24b5136d2a6388e7ad58b",
            // An installed driver's files lie in its version folder.
            "+ files: C:\\Windows\\System32\\spool\\drivers\\x64\\3\\a.gpd\t0\t" + kEmptyHash,
            "+ files: C:\\Windows\\System32\\spool\\drivers\\x64\\3\\b.ini\t0\t" + kEmptyHash,
            "+ files: C:\\Windows\\System32\\spool\\drivers\\x64\\3\\unidrv.dll\t0\t" + kEmptyHash,
            "~ registry: [HKEY_LOCAL_MACHINE\\SOFTWARE\\Quill] \"Version\": \"1.0\" -> \"2.0\"",
            "+ registry: [HKEY_LOCAL_MACHINE\\SOFTWARE\\Quill\\Example]",
            "+ registry: [HKEY_LOCAL_MACHINE\\SOFTWARE\\Quill\\Example] @=\"default\"",
            "~ services: Spooler: state=RUNNING\tstart=2\ttype=0x110\t"
            "image=%SystemRoot%\\system32\\spoolsv.exe\tdisplay=Print Spooler\tdepends=RPCSS -> "
            "state=STOPPED\tstart=2\ttype=0x110\timage=%SystemRoot%\\system32\\spoolsv.exe\t"
            "display=Print Spooler\tdepends=RPCSS",
            "+ printers: Example Printer\tport=LPT1:\tdriver=Example Driver\tattributes=0x0",
            "+ drivers: Windows x64\\3\\Example Driver\tdriver=unidrv.dll\tfiles=a.gpd,b.ini"));
}

TEST_F(MachineSnapshotTest, ANameThatBeginsLikeASectionLineReadsBack) {
    PrinterInfo2 printer;
    // A section of the text begins with a line of just this form. Written as it is, the printer
    // would open a second files section when the text is parsed, so its first "=" becomes \x3d.
    printer.printerName = "=== files ===";
    printer.portName = "LPT1:";
    printer.driverName = "Example Driver";
    ASSERT_EQ(SeedPrinter(printer), 0u);
    const MachineSnapshot taken = Take();
    EXPECT_EQ(taken.SectionItems("printers").count("\\x3d== files ==="), 1u);
    MachineSnapshot parsed;
    std::string error;
    ASSERT_TRUE(MachineSnapshot::Parse(taken.Text(), &parsed, &error)) << error;
    EXPECT_THAT(MachineSnapshot::Difference(taken, parsed), IsEmpty());
}

TEST_F(MachineSnapshotTest, TheOrderOfMakingDoesNotShowInTheText) {
    // Made as b then a here, and as a then b further down. Only the values are deleted in between,
    // not their key, so the order of making is the one thing that differs.
    SetText("SOFTWARE\\Quill\\First", "b", "2");
    SetText("SOFTWARE\\Quill\\First", "a", "1");
    const std::string first = Take().Text();
    RegKey quill = kNullRegKey;
    ASSERT_EQ(OpenRegKey(kHKeyLocalMachine, "SOFTWARE\\Quill\\First", kKeyAllAccess, &quill), 0u);
    ASSERT_EQ(DeleteRegValue(quill, "b"), 0u);
    ASSERT_EQ(DeleteRegValue(quill, "a"), 0u);
    CloseRegKey(quill);
    SetText("SOFTWARE\\Quill\\First", "a", "1");
    SetText("SOFTWARE\\Quill\\First", "b", "2");
    EXPECT_EQ(Take().Text(), first);
    // Equal texts alone would not tell which order is used; this shows that the values are sorted
    // by name.
    EXPECT_NE(first.find("\"a\"=\"1\"\n\"b\"=\"2\"\n"), std::string::npos);
}

struct ParseFailure {
    const char* text;
    const char* error;
};

TEST_F(MachineSnapshotTest, ParseRefusesWhatIsNoSnapshot) {
    const ParseFailure cases[] = {
        {"", "line 1: not a machine snapshot"},
        {"Vantrel machine snapshot 2\n", "line 1: not a machine snapshot"},
        {"Vantrel machine snapshot 1\nC:\\x\t1\n", "line 2: a line outside a section"},
        {"Vantrel machine snapshot 1\n=== disks ===\n", "line 2: unknown section disks"},
        {"Vantrel machine snapshot 1\n=== files ===\t\n", "line 2: a malformed section line"},
        {"Vantrel machine snapshot 1\n=== files ===\n=== x\tfolder\n",
         "line 3: a malformed section line"},
        {"Vantrel machine snapshot 1\n=== files ===\n\tfolder\n", "line 3: an item without a name"},
        {"Vantrel machine snapshot 1\n=== files ===\nC:\\x", "line 3: a line without its end"},
        {"Vantrel machine snapshot 1\n=== files ===\n=== registry ===\n[HKEY_USERS]\n",
         "line 3: registry section: registry text without its header"},
    };
    for (const ParseFailure& c : cases) {
        MachineSnapshot snapshot;
        std::string error;
        EXPECT_FALSE(MachineSnapshot::Parse(c.text, &snapshot, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // A refused text must leave nothing in the files section of the output.
        EXPECT_THAT(snapshot.SectionItems("files"), IsEmpty());
    }
}

TEST_F(MachineSnapshotTest, EveryTruncationParsesOrFailsCleanly) {
    SetText("SOFTWARE\\Quill", "Binary", std::string(100, 'x'));
    const std::string text = Take().Text();
    // Lengths 0, 7, 14 and so on cut the text at varying places within its lines. A cut may happen
    // to leave a complete snapshot, so success is accepted and only a failure without a message is
    // wrong.
    for (size_t length = 0; length < text.size(); length += 7) {
        MachineSnapshot snapshot;
        std::string error;
        if (!MachineSnapshot::Parse(std::string_view(text).substr(0, length), &snapshot, &error)) {
            EXPECT_FALSE(error.empty()) << length;
        }
    }
}

}  // namespace
}  // namespace platform
