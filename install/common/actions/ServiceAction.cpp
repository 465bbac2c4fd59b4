/*
 * Turns one line of fields into a service operation and carries it out through ServiceControl, or
 * through SpoolerControl when the spooler is started or stopped. The constructor picks the
 * operation first, since that decides what the later fields mean, and Perform then dispatches on
 * it. Recycle is built from stopService and startService, and createService reuses setDesc.
 * startService also reads the shared reboot flag, so its result can depend on actions that ran
 * earlier.
 */
#include "actions/ServiceAction.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "actions/ActionEffect.h"
#include "core/DebugLog.h"
#include "core/RebootFlag.h"
#include "core/ServiceControl.h"
#include "core/SpoolerControl.h"
#include "core/Tokenizer.h"
#include "platform/Clock.h"

namespace {

// Create reads up to index 7; padding to eight lets the constructor index the fields without
// checking how many the line had.
constexpr size_t kFieldCount = 8;
constexpr uint32_t kManagerAccess = 0x34;
constexpr uint32_t kCreateManagerAccess = 0x36;

bool IsSpooler(const CStdStr& name) {
    return EqualIgnoreCase(name, "spooler");
}

}  // namespace

ServiceAction::ServiceAction(std::vector<CStdStr>& fields) {
    fields.resize(kFieldCount);
    // The index found here is cast to Operation and also selects the weight, so both tables must
    // keep the order of the enum. "Recycle" is index 2, which gives kRecycle and weight 50.
    static const char* const kOperations[] = {"Create",         "Delete", "Recycle",
                                              "SetDescription", "Start",  "Stop"};
    static const int kWeights[] = {10, 5, 50, 2, 15, 15};
    for (int i = 0; i < 6; ++i) {
        if (EqualIgnoreCase(fields[0], kOperations[i])) {
            operation_ = static_cast<Operation>(i);
            SetWeight(kWeights[i]);
        }
    }
    serviceName_ = fields[1];
    switch (operation_) {
        case kCreate:
            desiredAccess_ = ParseHex(fields[2]);
            serviceType_ = ParseHex(fields[3]);
            startType_ = ParseHex(fields[4]);
            programPath_ = fields[5];
            description_ = fields[6];
            dependencies_ = ParseDependencies(fields[7]);
            break;
        case kRecycle:
            // Text that is not a number gives 0, meaning no pause; a negative number is kept and
            // raised to 0 in Perform.
            waitMs_ = std::atoi(fields[2].c_str());
            // The service has just been stopped by this same action, so a pending reboot must not
            // keep it down.
            skipStartOnReboot_ = false;
            break;
        case kSetDescription:
            description_ = fields[2];
            break;
        case kStart:
            // An absent field is empty after the padding and therefore keeps the skip.
            skipStartOnReboot_ = !EqualIgnoreCase(fields[2], "FALSE");
            break;
        case kNone:
            GetDebugLog() << "ServiceAction::ctor: Invalid operation: " << fields[0] << std::endl;
            break;
        default:
            break;
    }
    fields.clear();
}

ServiceAction::~ServiceAction() = default;

// The value is read as signed 64-bit and then narrowed: "FFFFFFFF" is 4294967295 and is cut to
// 7FFFFFFF, while "-1" fits and comes back as FFFFFFFF.
uint32_t ServiceAction::ParseHex(const CStdStr& field) {
    CStdStr digits = field;
    digits.Replace("0x", "");
    // strtoll sets errno on a range error but does not clear it on success; an old ERANGE would
    // turn a small positive value into 7FFFFFFF below.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(digits.c_str(), &end, 16);
    if (end == digits.c_str()) {
        return 0;
    }
    if (value > 0x7FFFFFFF || (errno == ERANGE && value > 0)) {
        return 0x7FFFFFFF;
    }
    if (value < INT32_MIN) {
        return static_cast<uint32_t>(INT32_MIN);
    }
    return static_cast<uint32_t>(static_cast<int32_t>(value));
}

std::string ServiceAction::ParseDependencies(const CStdStr& field) {
    std::string list;
    // Returns before the closing NUL is added, so createService sees an empty list and passes a
    // null pointer.
    if (field.empty()) {
        return list;
    }
    std::vector<CStdStr> names;
    // "A  |B" gives the names "A" and "B" and the five characters A, NUL, B, NUL, NUL.
    Tokenizer(field.c_str(), '|', 0).GetAllTokens(names);
    for (CStdStr& name : names) {
        name.TrimRight();
        list += name.c_str();
        list += '\0';
    }
    list += '\0';
    return list;
}

bool ServiceAction::Perform() {
    switch (operation_) {
        case kCreate:
            return createService();
        case kDelete:
            return deleteService();
        case kRecycle:
            // A failed stop ends the action here, without the pause or the start.
            if (!stopService()) {
                return false;
            }
            // Without the lower bound, a wait of -5 would become 4294967291 ms, about 49 days, in
            // the unsigned cast.
            platform::Clock::Sleep(static_cast<uint32_t>(waitMs_ > 0 ? waitMs_ : 0));
            return startService();
        case kSetDescription:
            return setDesc();
        case kStart:
            return startService();
        case kStop:
            return stopService();
        default:
            return false;
    }
}

void ServiceAction::DescribeEffect(ActionEffect& effect) const {
    // The constructor reads only the fields of its operation; the others keep their defaults.
    effect.Number(operation_)
        .Name(serviceName_)
        .Number(desiredAccess_)
        .Number(serviceType_)
        .Number(startType_)
        .Name(programPath_)
        .Name(dependencies_)
        .Data(description_)
        .Number(skipStartOnReboot_)
        .Number(waitMs_);
}

bool ServiceAction::createService() {
    ServiceControl service(serviceName_, "", kCreateManagerAccess);
    // The list contains NULs, so it is passed as a bare pointer and its double NUL marks the end.
    if (!service.Create(serviceName_, programPath_, desiredAccess_, serviceType_, startType_,
                        dependencies_.empty() ? nullptr : dependencies_.c_str())) {
        GetDebugLog() << "ServiceAction::createService: Could not create service " << serviceName_
                      << "." << std::endl;
        return false;
    }
    // The service exists by now, so a description that cannot be set is logged by setDesc but does
    // not make the creation fail.
    if (!description_.empty()) {
        setDesc();
    }
    return true;
}

bool ServiceAction::deleteService() {
    ServiceControl service(serviceName_, "", kManagerAccess);
    if (!service.Delete(false)) {
        GetDebugLog() << "ServiceAction::deleteService: Could not delete service " << serviceName_
                      << "." << std::endl;
        return false;
    }
    return true;
}

bool ServiceAction::setDesc() {
    ServiceControl service(serviceName_, "", kManagerAccess);
    if (!service.SetDescription(description_)) {
        GetDebugLog() << "ServiceAction::setDesc: Failed to set the description for "
                      << serviceName_ << " service." << std::endl;
        return false;
    }
    return true;
}

bool ServiceAction::startService() {
    // The flag is read when the action runs, not when it is built, so a reboot requested in
    // between counts.
    if (RebootFlag::IsRaised() && skipStartOnReboot_) {
        GetDebugLog() << "ServiceAction::startService: Could not start service " << serviceName_
                      << " due to reboot." << std::endl;
        return true;
    }
    bool started = false;
    if (IsSpooler(serviceName_)) {
        started = SpoolerControl().StartPrinting();
    } else {
        started = ServiceControl(serviceName_, "", kManagerAccess).start();
    }
    if (!started) {
        GetDebugLog() << "ServiceAction::startService: Could not start service " << serviceName_
                      << "." << std::endl;
    }
    return started;
}

bool ServiceAction::stopService() {
    bool stopped = false;
    // Must choose the same route as startService, so that queues paused by a stop are resumed by
    // the matching start.
    if (IsSpooler(serviceName_)) {
        stopped = SpoolerControl().StopPrinting();
    } else {
        stopped = ServiceControl(serviceName_, "", kManagerAccess).stop(false);
    }
    if (!stopped) {
        GetDebugLog() << "ServiceAction::stopService: Could not stop service " << serviceName_
                      << "." << std::endl;
    }
    return stopped;
}
