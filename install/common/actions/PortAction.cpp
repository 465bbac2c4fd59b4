#include "actions/PortAction.h"

#include <cstdlib>
#include <ostream>
#include <string_view>

#include "actions/ActionEffect.h"
#include "core/DebugLog.h"
#include "core/GuiEngineTransfer.h"
#include "core/NlsFile.h"
#include "platform/CodePage.h"
#include "platform/LastError.h"
#include "platform/Winspool.h"
#include "script/ProductIni.h"

namespace {

constexpr size_t kFieldCount = 8;
constexpr int kEnumAttempts = 5;
constexpr char kLocalPort[] = "Local Port";
constexpr char kTcpMonitor[] = "Standard TCP/IP Port";
constexpr char kDefaultCommunity[] = "public";

// The text as UTF-16LE bytes, at most maxChars code units, without a NUL.
std::string Utf16(const CStdStr& text, size_t maxChars) {
    std::string bytes = platform::AnsiToUtf16Le(text.c_str());
    if (bytes.size() > maxChars * 2) {
        bytes.resize(maxChars * 2);
        // A character of two code units is kept whole or not at all.
        const auto last = static_cast<uint8_t>(bytes[bytes.size() - 1]);
        if (last >= 0xD8 && last <= 0xDB) {
            bytes.resize(bytes.size() - 2);
        }
    }
    return bytes;
}

void PutText(std::string& record, uint32_t offset, const CStdStr& text, uint32_t fieldChars) {
    const std::string bytes = Utf16(text, fieldChars - 1);
    record.replace(offset, bytes.size(), bytes);
}

void PutDword(std::string& record, uint32_t offset, uint32_t value) {
    for (uint32_t i = 0; i < 4; ++i) {
        record[offset + i] = static_cast<char>(value >> (8 * i));
    }
}

// Opens ",XcvMonitor <monitor>" for administration; false with the code in *error.
bool OpenXcv(const CStdStr& monitorName, platform::PrinterHandle* handle, uint32_t* error) {
    platform::PrinterDefaults defaults;
    defaults.desiredAccess = platform::kServerAccessAdminister;
    if (platform::OpenPrinter(std::string(",XcvMonitor ") + monitorName.c_str(), handle,
                              &defaults)) {
        return true;
    }
    *error = platform::GetLastError();
    return false;
}

}  // namespace

PortAction::PortAction(std::vector<CStdStr>& fields) {
    fields.resize(kFieldCount);
    static const char* const kOperations[] = {"Create", "Delete", "CreateWithAddPort"};
    for (int i = 0; i < 3; ++i) {
        if (EqualIgnoreCase(fields[0], kOperations[i])) {
            operation_ = static_cast<Operation>(i);
        }
    }
    if (operation_ == kInvalid) {
        GetDebugLog() << "PortAction::ctor: Invalid action type: " << fields[0] << std::endl;
    }
    portName_ = fields[1];
    monitorName_ = fields[2];
    spare_ = fields[3];
    hostAddress_ = fields[4];
    keepAsIs_ = std::atoi(fields[5].c_str()) > 0;
    community_ = fields[6];
    portNumber_ = fields[7].empty()
                      ? 9100
                      : static_cast<uint32_t>(std::strtoul(fields[7].c_str(), nullptr, 10));
    fields.clear();
}

PortAction::~PortAction() = default;

bool PortAction::Perform() {
    switch (operation_) {
        case kCreate:
            return addPort();
        case kDelete:
            return deletePort(portName_, monitorName_);
        case kCreateWithAddPort:
            return useAddPortApi();
        default:
            return false;
    }
}

void PortAction::DescribeEffect(ActionEffect& effect) const {
    effect.Number(operation_);
    if (operation_ == kInvalid) {
        return;
    }
    effect.Name(portName_).Name(monitorName_);
    if (operation_ == kCreate && !EqualIgnoreCase(monitorName_, kLocalPort)) {
        // The community is a password of the printer's SNMP agent: its case counts.
        effect.Name(hostAddress_).Data(community_).Number(portNumber_);
    } else if (operation_ == kCreateWithAddPort) {
        effect.Number(keepAsIs_);
    }
}

std::string PortAction::MakePortData1(const CStdStr& portName, const CStdStr& hostAddress,
                                      const CStdStr& community, uint32_t portNumber,
                                      bool snmpEnabled) {
    std::string record(platform::kPortData1Size, '\0');
    PutText(record, platform::kPortData1PortName, portName, platform::kPortData1PortNameChars);
    PutDword(record, platform::kPortData1Version, 1);
    PutDword(record, platform::kPortData1Protocol, platform::kProtocolRawTcp);
    PutDword(record, platform::kPortData1CbSize, platform::kPortData1Size);
    PutText(record, platform::kPortData1HostAddress, hostAddress,
            platform::kPortData1HostAddressChars);
    PutText(record, platform::kPortData1SnmpCommunity,
            community.empty() ? CStdStr(kDefaultCommunity) : community,
            platform::kPortData1SnmpCommunityChars);
    PutDword(record, platform::kPortData1PortNumber, portNumber);
    PutDword(record, platform::kPortData1SnmpEnabled, snmpEnabled ? 1 : 0);
    PutDword(record, platform::kPortData1SnmpDevIndex, 1);
    return record;
}

std::string PortAction::MakeDeletePortData1(const CStdStr& portName) {
    std::string record(platform::kDeletePortData1Size, '\0');
    PutText(record, platform::kDeletePortData1PortName, portName,
            platform::kPortData1PortNameChars);
    PutDword(record, platform::kDeletePortData1Version, 1);
    return record;
}

bool PortAction::addPort() {
    if (portExists(monitorName_, portName_)) {
        GetDebugLog() << "PortAction::addPort: " << portName_ << " already exists." << std::endl;
        return true;
    }
    std::string data;
    if (EqualIgnoreCase(monitorName_, kLocalPort)) {
        data = platform::AnsiToUtf16Le(portName_.c_str()) + std::string(2, '\0');
    } else {
        // The community is a setting: the line's, else product.ini's; SNMP only when one is given.
        CStdStr community = community_;
        if (community.empty()) {
            ProductIni::GetValue("GENERAL", "SnmpCommunity", community);
        }
        data = MakePortData1(portName_, hostAddress_, community, portNumber_, !community.empty());
    }
    return transceive("add", "AddPort", monitorName_, portName_, data);
}

bool PortAction::deletePort(const CStdStr& portName, const CStdStr& monitorName) {
    const std::string data = MakeDeletePortData1(portName);
    return transceive("delete", "DeletePort", monitorName, portName, data);
}

bool PortAction::transceive(const char* method, const char* command, const CStdStr& monitorName,
                            const CStdStr& portName, const std::string& data) {
    const bool adding = std::string_view(command) == "AddPort";
    platform::PrinterHandle handle = platform::kNullPrinterHandle;
    uint32_t code = 0;
    if (!OpenXcv(monitorName, &handle, &code)) {
        GetDebugLog() << "PortAction::" << method << "(): Port " << portName
                      << ": OpenPrinter returned code " << code << std::endl;
        if (adding) {
            reportFailure(code, portName);
        }
        return false;
    }
    bool result = false;
    {
        const platform::WinspoolLibrary winspool;
        const auto xcvData = winspool.Get<platform::XcvDataFunction>("XcvDataW");
        uint32_t needed = 0;
        uint32_t status = 0;
        if (xcvData == nullptr) {
            // An older system without the call: nothing to tell the user.
        } else if (!xcvData(handle, command, reinterpret_cast<const uint8_t*>(data.data()),
                            static_cast<uint32_t>(data.size()), nullptr, 0, &needed, &status)) {
            code = platform::GetLastError();
            GetDebugLog() << "PortAction::" << method << "(): Port " << portName
                          << ": XcvData returned code " << code << std::endl;
            reportFailure(code, portName);
        } else if (status != 0) {
            GetDebugLog() << "PortAction::" << method << "(): Port " << portName
                          << " : XcvData succeeded, but status was " << status << std::endl;
            // A port that came into being meanwhile is what was asked for.
            result = adding && status == platform::kErrorAlreadyExists;
            if (!result) {
                reportFailure(status, portName);
            }
        } else {
            result = true;
        }
    }
    platform::ClosePrinter(handle);
    return result;
}

bool PortAction::useAddPortApi() {
    if (portExists("", portName_)) {
        GetDebugLog() << "PortAction::usePortApi: " << portName_ << " exists." << std::endl;
        return true;
    }
    if (keepAsIs_) {
        return true;
    }
    if (platform::AddPort("", 0, monitorName_.c_str())) {
        GetDebugLog() << "PortAction::useAddPortApi: AddPort successfully called.  (Port: "
                      << portName_ << ")" << std::endl;
        return true;
    }
    const uint32_t code = platform::GetLastError();
    GetDebugLog() << "PortAction::useAddPortApi: AddPort failed with code " << code << std::endl;
    if (portExists(monitorName_, portName_)) {
        GetDebugLog() << "\tIn spite of that, " << portName_ << " exists anyway!!" << std::endl;
        return true;
    }
    GetDebugLog() << "\t" << portName_ << " definitely does not exist." << std::endl;
    reportFailure(code, portName_);
    return false;
}

uint32_t PortAction::OurEnumPorts(uint32_t& count, std::vector<platform::PortInfo2>& ports) {
    ports.clear();
    count = 0;
    uint32_t bufferSize = 0;
    int attempts = 0;
    for (;;) {
        std::vector<platform::PortInfo2> found;
        uint32_t needed = 0;
        uint32_t returned = 0;
        const bool ok = platform::EnumPorts("", 2, bufferSize == 0 ? nullptr : &found, bufferSize,
                                            &needed, &returned);
        count = returned;
        const uint32_t error = ok ? 0 : platform::GetLastError();
        if (error == platform::kErrorInsufficientBuffer) {
            GetDebugLog() << "PortAction::OurEnumPorts: Buffer is too small - trying again... "
                          << error << std::endl;
            bufferSize = needed;
            if (++attempts >= kEnumAttempts) {
                GetDebugLog() << "PortAction::OurEnumPorts: We are trying too hard, giving up."
                              << std::endl;
                return error;
            }
            continue;
        }
        if (error != 0) {
            GetDebugLog() << "PortAction::OurEnumPorts: EnumPorts returned error code " << error
                          << std::endl;
            return error;
        }
        ports = std::move(found);
        return 0;
    }
}

bool PortAction::GetMonitorNameFromPortName(const CStdStr& portName, CStdStr& monitorName) {
    uint32_t count = 0;
    std::vector<platform::PortInfo2> ports;
    if (OurEnumPorts(count, ports) != 0) {
        return false;
    }
    for (const platform::PortInfo2& port : ports) {
        if (portName.empty() || EqualIgnoreCase(port.portName, portName)) {
            monitorName = EqualIgnoreCase(port.monitorName.c_str(), "TCPMON.DLL")
                              ? CStdStr(kTcpMonitor)
                              : CStdStr(port.monitorName.c_str());
            return true;
        }
    }
    return false;
}

bool PortAction::getMonitorPorts(const CStdStr& monitorName, std::vector<CStdStr>& ports) {
    uint32_t count = 0;
    std::vector<platform::PortInfo2> found;
    if (OurEnumPorts(count, found) != 0) {
        return true;
    }
    for (const platform::PortInfo2& port : found) {
        if (monitorName.empty() || EqualIgnoreCase(port.description, monitorName)) {
            ports.emplace_back(port.portName.c_str());
        }
    }
    return true;
}

bool PortAction::portExists(const CStdStr& monitorName, const CStdStr& portName) {
    std::vector<CStdStr> ports;
    getMonitorPorts(monitorName, ports);
    for (const CStdStr& port : ports) {
        if (EqualIgnoreCase(port, portName)) {
            return true;
        }
    }
    return false;
}

void PortAction::reportFailure(uint32_t code, const CStdStr& portName) {
    if (GuiTransfer == nullptr) {
        return;
    }
    GuiTransfer->ShowMessage(NlsFile::GetString("ERROR_TITLE"),
                             NlsFile::FailureText("%Errors.PortFailed%", portName, code));
}
