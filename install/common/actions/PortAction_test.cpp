/*
 * Runs port lines against a scriptable spooler and checks the bytes handed to the port monitor,
 * the ports that exist afterwards, the log and the message boxes. A typical test builds an action
 * with Line(), calls Perform() and reads the results back through XcvCalls(), PortsOf(), LogWith()
 * and sink_.messages. TextAt() and DwordAt() take the binary records apart at fixed byte offsets,
 * so the numbers in the tests are the record layout itself. Faults, statuses and answers are
 * scripted before the call that meets them, and loops over cases clear what they count.
 */
#include "actions/PortAction.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/testsupport/PrintActionTestSupport.h"
#include "platform/LastError.h"
#include "platform/Winspool.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kTcp[] = "Standard TCP/IP Port";
// The %s takes the port name, so a failure on IP_9 gives a box that starts with "Trouble", a line
// end and "Port IP_9 could not be made.".
constexpr char kMessages[] =
    "[Global]\nERROR_TITLE=Trouble\n[Errors]\nPortFailed=Port %s could not be made.\n";

// Takes the fields by value so that a test can pass a braced list while the constructor still gets
// a named vector.
std::unique_ptr<PortAction> Line(std::vector<CStdStr> fields) {
    return std::make_unique<PortAction>(fields);
}

// The UTF-16 text of a record's field, up to its NUL.
std::string TextAt(const std::string& record, size_t offset) {
    std::string text;
    // A UTF-16 unit ends the text only when both of its bytes are zero, and i + 1 keeps the pair
    // inside the record. Only the low byte is kept, so the result is right for ASCII text alone.
    for (size_t i = offset; i + 1 < record.size() && (record[i] != 0 || record[i + 1] != 0);
         i += 2) {
        text += record[i];
    }
    return text;
}

uint32_t DwordAt(const std::string& record, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        // The record is little-endian, so the loop starts at the highest byte: 8C 23 00 00 gives
        // 0x238C, which is 9100. The cast keeps a byte such as 8C from being sign-extended into
        // the upper bits. There is no range check, so callers test the record's size first.
        value = value << 8 | static_cast<uint8_t>(record[offset + i]);
    }
    return value;
}

class PortActionTest : public printactiontest::PrintActionTest {
  protected:
    void SetUp() override {
        PrintActionTest::SetUp();
        // The box texts expected below depend on these messages; a test that needs other texts
        // replaces them in its own body.
        UseMessages(kMessages);
    }
};

TEST_F(PortActionTest, TcpPortRecordReachesTheMonitorByteForByte) {
    const std::string name70(70, 'P');
    // The capital at the end lies beyond the cut at 48 characters, so it must not show up in the
    // record.
    const std::string host60 = std::string(59, 'h') + "H";
    struct Case {
        const char* what;
        std::vector<CStdStr> fields;
        const char* productIni;
        std::string port, host, community;
        uint32_t portNumber, snmpEnabled;
    };
    // The line's fields are the action, port, monitor, an unused one, host, another the TCP record
    // does not show, community and port number. SNMP is enabled as soon as the line or product.ini
    // names a community; the fallback "public" leaves it at 0. In the last case the port number
    // "x" has no digits and gives 0.
    const Case cases[] = {
        {"defaults",
         {"Create", "IP_1", kTcp, "", "10.1.2.3"},
         "",
         "IP_1",
         "10.1.2.3",
         "public",
         9100,
         0},
        {"line community and port",
         {"create", "IP_2", kTcp, "", "h", "", "corp", "515"},
         "",
         "IP_2",
         "h",
         "corp",
         515,
         1},
        {"product.ini community",
         {"Create", "IP_3", kTcp, "", "h"},
         "[GENERAL]\nSnmpCommunity=site\n",
         "IP_3",
         "h",
         "site",
         9100,
         1},
        {"texts cut",
         {"Create", name70.c_str(), kTcp, "", host60.c_str(), "", std::string(40, 'c').c_str(),
          "x"},
         "",
         name70.substr(0, 63),
         host60.substr(0, 48),
         std::string(32, 'c'),
         0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Settings from product.ini are dropped before each case, so the community "site" of the
        // third case cannot reach the fourth.
        ProductIni::ResetForTests();
        if (*c.productIni != '\0') {
            UseProductIni(c.productIni);
        }
        // Clears the recorded calls, since each case expects exactly one.
        platform::ResetSpoolerForTests();
        EXPECT_TRUE(Line(c.fields)->Perform());
        const std::vector<platform::XcvCall> calls = platform::XcvCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].command, "AddPort");
        EXPECT_EQ(calls[0].monitor, kTcp);
        const std::string& record = calls[0].input;
        // Fatal on purpose: the reads below use offsets up to 963 and would run past a shorter
        // record.
        ASSERT_EQ(record.size(), 964u);
        // The name field is 128 bytes, 64 units with the NUL, which is why the 70 letters are cut
        // to 63. In the same way the host has 98 bytes from 144 (48 characters and a NUL) and the
        // community 66 bytes from 242 (32 and a NUL).
        EXPECT_EQ(TextAt(record, 0), c.port);
        EXPECT_EQ(DwordAt(record, 128), 1u);  // version
        EXPECT_EQ(DwordAt(record, 132), 1u);  // raw
        EXPECT_EQ(DwordAt(record, 136), 964u);
        EXPECT_EQ(DwordAt(record, 140), 0u);
        EXPECT_EQ(TextAt(record, 144), c.host);
        EXPECT_EQ(TextAt(record, 242), c.community);
        EXPECT_EQ(DwordAt(record, 308), 0u);  // double spool
        EXPECT_EQ(TextAt(record, 312), "");   // queue
        EXPECT_EQ(TextAt(record, 378), "");   // IP address
        EXPECT_EQ(DwordAt(record, 952), c.portNumber);
        EXPECT_EQ(DwordAt(record, 956), c.snmpEnabled);
        EXPECT_EQ(DwordAt(record, 960), 1u);
        // Nothing is written outside the fields.
        EXPECT_EQ(record.substr(410, 540), std::string(540, '\0'));
    }
    // All four names are listed although every case reset the spooler, and the last one appears as
    // it was cut for the record.
    EXPECT_THAT(PortsOf(kTcp), ElementsAre("IP_1", "IP_2", "IP_3", name70.substr(0, 63)));
    EXPECT_THAT(sink_.messages, IsEmpty());
}

TEST_F(PortActionTest, LocalPortGetsItsNameAsUtf16) {
    EXPECT_TRUE(Line({"Create", "C:\\Out\\file.prn", "Local Port"})->Perform());
    const std::vector<platform::XcvCall> calls = platform::XcvCalls();
    ASSERT_EQ(calls.size(), 1u);
    const std::string name = "C:\\Out\\file.prn";
    // A local port's input is no structure, just the name in UTF-16 with a two-byte NUL: 15
    // characters give 32 bytes. Widening each char with a zero byte is enough because the name is
    // ASCII.
    std::string expected;
    for (char c : name) {
        expected += c;
        expected += '\0';
    }
    EXPECT_EQ(calls[0].input, expected + std::string(2, '\0'));
    EXPECT_THAT(PortsOf("Local Port"), ::testing::Contains(name));
}

TEST_F(PortActionTest, CutTextsKeepWholeCharacters) {
    // 62 letters and a character outside the basic plane (two UTF-16 units) do not fit 63 units.
    const std::string name = std::string(62, 'p') + "\xF0\x9F\x96\xA8";
    const std::string record = PortAction::MakePortData1(name.c_str(), "h", "", 9100, false);
    // The letters take units 0 to 61 and the pair would need 62 and 63, but 63 belongs to the NUL.
    // The whole pair is dropped, so the four bytes from 124 are zero rather than half a character.
    EXPECT_EQ(TextAt(record, 0), std::string(62, 'p'));
    EXPECT_EQ(record.substr(124, 4), std::string(4, '\0'));
    const std::string fits = std::string(61, 'p') + "\xF0\x9F\x96\xA8";
    // With 61 letters the pair just fits: bytes 122 to 125 hold D83D DDA8 in little-endian order
    // and 126 to 127 the NUL. The explicit length 6 is needed because the expected text contains
    // zero bytes.
    EXPECT_EQ(PortAction::MakePortData1(fits.c_str(), "h", "", 9100, false).substr(122, 6),
              std::string("\x3D\xD8\xA8\xDD\0\0", 6));
}

TEST_F(PortActionTest, ExistingPortIsNotAddedAgain) {
    EXPECT_TRUE(Line({"Create", "lpt1:", "Local Port"})->Perform());
    // The existing port is found before the spooler is asked for anything, and the line still
    // counts as a success.
    EXPECT_THAT(platform::SpoolerCalls(), IsEmpty());
    EXPECT_THAT(LogWith("PortAction::addPort"),
                ElementsAre("PortAction::addPort: lpt1: already exists."));
}

TEST_F(PortActionTest, TransceiveFailuresAndStatus) {
    struct Case {
        const char* what;
        uint32_t status;  // scripted status; 0: none
        uint32_t fault;   // injected XcvData fault; 0: none
        bool missingFunction;
        bool result;
        const char* logLine;
        const char* box;  // empty: no box
    };
    // Three ways to fail are told apart: a status from the monitor after a successful call, an
    // error of the call itself, and a missing function, which fails with neither log line nor box.
    // Status 183 is logged like other statuses but counts as success, since the port is there.
    const Case cases[] = {
        {"status", 1783, 0, false, false,
         "PortAction::add(): Port IP_9 : XcvData succeeded, but status was 1783",
         "Trouble\nPort IP_9 could not be made.\n"},
        {"already exists", platform::kErrorAlreadyExists, 0, false, true,
         "PortAction::add(): Port IP_9 : XcvData succeeded, but status was 183", ""},
        {"call fails", 0, platform::kErrorRpcServerUnavailable, false, false,
         "PortAction::add(): Port IP_9: XcvData returned code 1722",
         "Trouble\nPort IP_9 could not be made.\n"},
        {"no XcvDataW", 0, 0, true, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearLog();
        sink_.messages.clear();
        platform::ResetSpoolerForTests();
        if (c.status != 0) {
            platform::ScriptXcvStatus(kTcp, "AddPort", c.status);
        }
        if (c.fault != 0) {
            platform::InjectSpoolerFault("XcvData", kTcp, c.fault, 1);
        }
        platform::SetMissingWinspoolFunction("XcvDataW", c.missingFunction);
        EXPECT_EQ(Line({"Create", "IP_9", kTcp, "", "h"})->Perform(), c.result);
        if (*c.logLine != '\0') {
            EXPECT_THAT(LogWith("PortAction::add()"), ElementsAre(c.logLine));
        } else {
            EXPECT_THAT(LogWith("PortAction::add()"), IsEmpty());
        }
        if (*c.box != '\0') {
            ASSERT_EQ(sink_.messages.size(), 1u);
            // Only the start is compared, because the system's text for the error code follows in
            // the box.
            EXPECT_EQ(sink_.messages[0].substr(0, std::string(c.box).size()), c.box);
        } else {
            EXPECT_THAT(sink_.messages, IsEmpty());
        }
    }
    // No case may leave a port behind, not even the one whose "already exists" status made
    // Perform() return true.
    EXPECT_THAT(PortsOf(kTcp), IsEmpty());
}

TEST_F(PortActionTest, UnknownMonitorFailsAtTheOpenWithABox) {
    EXPECT_FALSE(Line({"Create", "X1", "Vendor Monitor", "", "h"})->Perform());
    // The failure comes from opening the monitor, before any data is sent, and a Create line shows
    // a box for it; a Delete line does not.
    EXPECT_THAT(LogWith("PortAction::add()"),
                ElementsAre("PortAction::add(): Port X1: OpenPrinter returned code 1801"));
    ASSERT_EQ(sink_.messages.size(), 1u);
}

TEST_F(PortActionTest, ErrorTextIsNeverAFormat) {
    struct Case {
        const char* message;
        const char* shown;
    };
    // The port name itself holds %d and %n, which must appear as plain text in both places where
    // %s stood. In the second case the message has no %s, so its own %d and %n stay and the port
    // name is not shown.
    const Case cases[] = {
        {"PortFailed=No %s here; %s again.", "No 50%d%n here; 50%d%n again."},
        {"PortFailed=Port failed (%d %n).", "Port failed (%d %n)."},
    };
    for (const Case& c : cases) {
        sink_.messages.clear();
        UseMessages(std::string("[Global]\nERROR_TITLE=T\n[Errors]\n") + c.message + "\n");
        PortAction::reportFailure(5, "50%d%n");
        ASSERT_EQ(sink_.messages.size(), 1u);
        EXPECT_EQ(sink_.messages[0],
                  std::string("T\n") + c.shown + "\n" + GetSystemErrorText(5).c_str() + " (5)");
    }
}

TEST_F(PortActionTest, EnumerationGivesUpAfterFiveShortBuffers) {
    platform::InjectSpoolerFault("EnumPorts", "", platform::kErrorInsufficientBuffer, 5);
    uint32_t count = 7;
    // Starts with one element so that the test can see the list being emptied on failure.
    std::vector<platform::PortInfo2> ports(1);
    EXPECT_EQ(PortAction::OurEnumPorts(count, ports), platform::kErrorInsufficientBuffer);
    EXPECT_THAT(ports, IsEmpty());
    const std::vector<std::string> lines = LogWith("PortAction::OurEnumPorts");
    // Five tries each log a short buffer, and the sixth line reports giving up.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "PortAction::OurEnumPorts: Buffer is too small - trying again... 122");
    EXPECT_EQ(lines[5], "PortAction::OurEnumPorts: We are trying too hard, giving up.");

    // Four short answers are overcome.
    ClearLog();
    platform::InjectSpoolerFault("EnumPorts", "", platform::kErrorInsufficientBuffer, 3);
    EXPECT_EQ(PortAction::OurEnumPorts(count, ports), 0u);
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(ports.size(), 8u);

    // One fault is enough here: any error other than a short buffer ends the enumeration at once.
    // A further try would have succeeded and returned 0.
    platform::InjectSpoolerFault("EnumPorts", "", platform::kErrorRpcServerUnavailable, 1);
    EXPECT_EQ(PortAction::OurEnumPorts(count, ports), platform::kErrorRpcServerUnavailable);
    EXPECT_THAT(LogWith("EnumPorts returned"),
                ElementsAre("PortAction::OurEnumPorts: EnumPorts returned error code 1722"));
}

TEST_F(PortActionTest, PortQueries) {
    ASSERT_TRUE(Line({"Create", "IP_5", kTcp, "", "h"})->Perform());
    CStdStr monitor;
    EXPECT_TRUE(PortAction::GetMonitorNameFromPortName("ip_5", monitor));
    EXPECT_EQ(monitor, kTcp);
    // An empty port name is answered with the local monitor and true, whereas an unknown name
    // gives false.
    EXPECT_TRUE(PortAction::GetMonitorNameFromPortName("", monitor));
    EXPECT_EQ(monitor, "Local Port");
    EXPECT_FALSE(PortAction::GetMonitorNameFromPortName("NOPE", monitor));
    std::vector<CStdStr> all;
    PortAction::getMonitorPorts("", all);
    // An empty monitor name means all monitors: the 8 ports seen in the enumeration test and the
    // new IP_5.
    EXPECT_EQ(all.size(), 9u);
    EXPECT_TRUE(PortAction::portExists("", "IP_5"));
    EXPECT_TRUE(PortAction::portExists("standard tcp/ip port", "ip_5"));
    // A named monitor limits the search to its own ports, so a port of another monitor does not
    // count.
    EXPECT_FALSE(PortAction::portExists("Local Port", "IP_5"));
}

TEST_F(PortActionTest, DeleteFailsOnANonZeroStatus) {
    ASSERT_TRUE(Line({"Create", "IP_6", kTcp, "", "h"})->Perform());
    EXPECT_FALSE(Line({"Delete", "IP_7", kTcp})->Perform());
    EXPECT_THAT(LogWith("PortAction::delete()"),
                ElementsAre("PortAction::delete(): Port IP_7 : XcvData succeeded, but status was "
                            "1796"));
    EXPECT_EQ(sink_.messages.size(), 1u);
    EXPECT_TRUE(Line({"Delete", "IP_6", kTcp})->Perform());
    EXPECT_THAT(PortsOf(kTcp), IsEmpty());
    const std::string record = platform::XcvCalls().back().input;
    // The delete record has its own layout of 236 bytes, with the name at 0 and the version at
    // 228.
    ASSERT_EQ(record.size(), 236u);
    EXPECT_EQ(TextAt(record, 0), "IP_6");
    EXPECT_EQ(DwordAt(record, 228), 1u);
    EXPECT_FALSE(Line({"Delete", "IP_6", "No Monitor"})->Perform());
    EXPECT_EQ(sink_.messages.size(), 1u);  // no box for a failed open
}

TEST_F(PortActionTest, CreateWithAddPort) {
    // Keep-as-is: a missing port is not asked for.
    EXPECT_TRUE(Line({"CreateWithAddPort", "NEW:", "Local Port", "", "", "1"})->Perform());
    EXPECT_THAT(platform::SpoolerCalls(), IsEmpty());
    // An existing port (of any monitor) is enough.
    EXPECT_TRUE(Line({"CreateWithAddPort", "com2:", kTcp})->Perform());
    // The port is accepted although the line names the TCP monitor and not the port's own one.
    EXPECT_THAT(LogWith("usePortApi"), ElementsAre("PortAction::usePortApi: com2: exists."));
    // The user's answer makes the port.
    platform::ScriptAddPortAnswer("Local Port", "NEW:");
    EXPECT_TRUE(Line({"CreateWithAddPort", "NEW:", "Local Port"})->Perform());
    EXPECT_THAT(
        LogWith("AddPort successfully"),
        ElementsAre("PortAction::useAddPortApi: AddPort successfully called.  (Port: NEW:)"));
    // The user cancels.
    EXPECT_FALSE(Line({"CreateWithAddPort", "OTHER:", "Local Port"})->Perform());
    EXPECT_THAT(LogWith("OTHER:"), ElementsAre("\tOTHER: definitely does not exist."));
    EXPECT_THAT(LogWith("AddPort failed"),
                ElementsAre("PortAction::useAddPortApi: AddPort failed with code 1223"));
    // The one box belongs to the cancelled line; the three successful lines showed none.
    EXPECT_EQ(sink_.messages.size(), 1u);
}

TEST_F(PortActionTest, Lines) {
    const auto a = Line({"Create", "IP_1", kTcp, "spare", "h", "1"});
    // Without an eighth field the port number falls back to 9100.
    EXPECT_EQ(a->GetPortNumber(), 9100u);
    EXPECT_EQ(a->GetWeight(), 0);
    const auto invalid = Line({"Make", "IP_1"});
    EXPECT_EQ(invalid->GetOperation(), PortAction::kInvalid);
    EXPECT_FALSE(invalid->Perform());
    EXPECT_THAT(LogWith("ctor"), ElementsAre("PortAction::ctor: Invalid action type: Make"));
    // Digits are read up to the first other character, so "12abc" gives 12.
    EXPECT_EQ(Line({"Create", "P", kTcp, "", "", "", "", "12abc"})->GetPortNumber(), 12u);
}

}  // namespace
