// PortAction: a "Port" line, a printer port created through the transceive channel of its port
// monitor ("AddPort"), through the spooler's interactive add-port call, or deleted ("DeletePort").
//
// Fields after the keyword (padded with empty fields to eight, cut to eight): operation ("Create",
// "Delete" or "CreateWithAddPort", any case), port name, monitor name ("Local Port" makes a local
// port, any other name, as a rule "Standard TCP/IP Port", a TCP/IP port), a spare text (read by
// nothing), host address, keep-as-is (a decimal number above 0: CreateWithAddPort does not ask
// for a missing port), SNMP community, port number (empty: 9100).
//
// A TCP/IP port reaches its monitor as a PORT_DATA_1 record: raw protocol, the texts cut to what
// the record holds (port name 63, host address 48, community 32 characters). The community is the
// line's field, else the key "SnmpCommunity" of section GENERAL of product.ini, else "public"; SNMP
// is enabled only when the line or product.ini gives a community.
//
// A monitor that answers "AddPort" or "DeletePort" with a non-zero status fails the action, except
// that an "AddPort" answered with 183 (the port exists already) counts as done. Failures that the
// user must know of show "%Errors.PortFailed%" (its "%s" replaced by the port name) and the
// system's text of the code in a box through GuiTransfer, titled "ERROR_TITLE".
//
// The static operations enumerate the ports of the local machine for the printer component, the
// monitor action and the engine. Everything runs on the engine caller's thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "actions/Action.h"
#include "core/CStdStr.h"
#include "platform/Spooler.h"

class PortAction : public Action {
  public:
    enum Operation { kCreate = 0, kDelete = 1, kCreateWithAddPort = 2, kInvalid = 3 };

    // From the line's fields (consumed); weight 0. An unknown operation word is logged.
    explicit PortAction(std::vector<CStdStr>& fields);
    ~PortAction() override;

    // Create runs addPort, Delete deletePort, CreateWithAddPort useAddPortApi; an invalid
    // operation fails.
    bool Perform() override;
    // The operation, port and monitor names; for a TCP/IP port that Create makes, its host
    // address, community and port number; for CreateWithAddPort the keep-as-is flag. The spare
    // text is read by nothing.
    void DescribeEffect(ActionEffect& effect) const override;

    bool addPort();
    bool useAddPortApi();

    // Every local port (PORT_INFO_2) into ports, their number into count: 0, or the spooler's
    // error with ports empty. A short buffer is grown and the call repeated, five times at most
    // (then 122).
    static uint32_t OurEnumPorts(uint32_t& count, std::vector<platform::PortInfo2>& ports);
    // The monitor of the first port named portName (ignoring case; empty: the first port); the
    // TCP/IP monitor's "TCPMON.DLL" is given as "Standard TCP/IP Port". False when enumeration
    // fails or no port matches.
    static bool GetMonitorNameFromPortName(const CStdStr& portName, CStdStr& monitorName);
    // Deletes the port through its monitor's transceive channel.
    static bool deletePort(const CStdStr& portName, const CStdStr& monitorName);
    // Appends the names of the ports whose description is monitorName (ignoring case; empty:
    // every port), in enumeration order. Always true; a failed enumeration appends nothing.
    static bool getMonitorPorts(const CStdStr& monitorName, std::vector<CStdStr>& ports);
    // Whether getMonitorPorts of monitorName yields portName (ignoring case).
    static bool portExists(const CStdStr& monitorName, const CStdStr& portName);
    // Shows the error box for the code and port; without GuiTransfer nothing is shown.
    static void reportFailure(uint32_t code, const CStdStr& portName);

    // The PORT_DATA_1 record of a TCP/IP port; the community as given ("public" when empty).
    static std::string MakePortData1(const CStdStr& portName, const CStdStr& hostAddress,
                                     const CStdStr& community, uint32_t portNumber,
                                     bool snmpEnabled);
    // The DELETE_PORT_DATA_1 record of a port.
    static std::string MakeDeletePortData1(const CStdStr& portName);

    Operation GetOperation() const { return operation_; }
    uint32_t GetPortNumber() const { return portNumber_; }

  private:
    // Opens the monitor's transceive channel and sends the record with the command ("AddPort" or
    // "DeletePort"); logs as "PortAction::<method>(): Port ...". A failed open shows the box only
    // when adding.
    static bool transceive(const char* method, const char* command, const CStdStr& monitorName,
                           const CStdStr& portName, const std::string& data);

    Operation operation_ = kInvalid;
    CStdStr portName_;
    CStdStr spare_;
    CStdStr monitorName_;
    CStdStr hostAddress_;
    bool keepAsIs_ = false;
    CStdStr community_;
    uint32_t portNumber_ = 9100;
};
