// ServiceAction: a "Service" line, a Windows service of the local machine created, deleted,
// started, stopped, restarted or described.
//
// Fields after the keyword (padded with empty fields to eight, cut to eight): operation
// ("Create", "Delete", "Recycle", "SetDescription", "Start" or "Stop", any case), service name,
// then per operation:
//   Create          2 desired access, 3 service type, 4 start type (hexadecimal, "0x" allowed,
//                   empty or invalid 0, above 7FFFFFFF cut to 7FFFFFFF), 5 program path,
//                   6 description, 7 dependencies ("|"-separated, trailing blanks dropped)
//   Recycle         2 pause between stop and start in milliseconds
//   SetDescription  2 description
//   Start           2 "FALSE": start even while a reboot is pending
// The component factory builds Create lines from a service section as well.
//
// A Start is skipped (and counts as done) while the reboot flag is raised, unless its field 2 is
// "FALSE"; Recycle always starts. The service "spooler" (any case) is started and stopped through
// SpoolerControl, so the local queues are resumed and paused with it. Failures are logged; no box.
// Weights: Create 10, Delete 5, Recycle 50, SetDescription 2, Start 15, Stop 15. An unknown
// operation word logs "ServiceAction::ctor: Invalid operation: <word>" and the action fails.
// Two lines are equal when they name the same service (ignoring case) with the same operation and
// fields, so that a Stop and a Start of one service both run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "actions/Action.h"
#include "core/CStdStr.h"

class ServiceAction : public Action {
  public:
    enum Operation {
        kNone = -1,
        kCreate = 0,
        kDelete = 1,
        kRecycle = 2,
        kSetDescription = 3,
        kStart = 4,
        kStop = 5
    };

    // From the line's fields (consumed).
    explicit ServiceAction(std::vector<CStdStr>& fields);
    ~ServiceAction() override;

    bool Perform() override;
    // The operation, the service name and the fields the operation reads.
    void DescribeEffect(ActionEffect& effect) const override;

    bool createService();
    bool deleteService();
    bool setDesc();
    bool startService();
    bool stopService();

    // A hexadecimal field: every "0x" removed, then read as a signed number; 0 when empty or
    // invalid, 7FFFFFFF when above.
    static uint32_t ParseHex(const CStdStr& field);
    // The dependency list: each name followed by a NUL, the list ended by one more NUL; empty
    // for an empty field.
    static std::string ParseDependencies(const CStdStr& field);

    Operation GetOperation() const { return operation_; }
    uint32_t GetDesiredAccess() const { return desiredAccess_; }
    const std::string& GetDependencies() const { return dependencies_; }

  private:
    CStdStr serviceName_;
    uint32_t desiredAccess_ = 0;
    uint32_t serviceType_ = 0;
    uint32_t startType_ = 0;
    CStdStr programPath_;
    std::string dependencies_;
    CStdStr description_;
    bool skipStartOnReboot_ = true;
    int waitMs_ = 0;
    Operation operation_ = kNone;
};
