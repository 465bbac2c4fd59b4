// RunProgramAction: a "RunProgram" or "RunProgramAsUser" line, a program run during an install or
// uninstall; and RunProgramLauncher, the launcher that moves the progress while it waits.
//
// Fields after the keyword (padded to four, cut to four): the program path, the mode ("TRUE":
// start, wait and keep the window messages flowing; "FALSE": start and go on; "RunLater": hand
// the command line to the front end in a progress packet of kind kPacketRunLater, value -1), the
// weight (decimal; text that is no number gives 0) and the arguments. Mode words compare ignoring
// case; another word is logged by the constructor and makes the action fail. The command line is
// the program path in double quotes, a blank and the arguments (the blank also without arguments).
// "RunProgramAsUser" starts the program under a limited user's token (Windows XP and later; the
// token is closed after the start).
//
// While a "TRUE" program runs, the progress moves one step a second out of the action's weight;
// the action set adds what is left when Perform returns (TakeProgressLeft). The weight itself
// stays what the line gave. The uninstall log is saved to its file before such a program and
// read back afterwards, so that what the program adds to the file is taken over; when the save
// fails, the log stays as it is in memory (not replaced by the file) and the failure is logged.
// The exit code is not looked at: only a failed start fails.
//
// Nothing is written to the uninstall log. One thread at a time.
#pragma once

#include <vector>

#include "actions/Action.h"
#include "actions/Launcher.h"
#include "core/CStdStr.h"

class RunProgramAction : public Action {
  public:
    enum Mode { kInvalid = -1, kWait = 0, kNoWait = 1, kRunLater = 2 };

    // From the line's fields (consumed); the first form is "RunProgram", the second with as-user
    // true "RunProgramAsUser".
    explicit RunProgramAction(std::vector<CStdStr>& fields);
    RunProgramAction(std::vector<CStdStr>& fields, bool asUser);
    ~RunProgramAction() override = default;

    // runProgram; a false result logs "could not run" with the program name.
    bool Perform() override;
    // The program (ignoring case), the mode, the arguments (exactly) and, for a program this
    // action starts, whether it runs as a limited user. The weight only moves the progress.
    void DescribeEffect(ActionEffect& effect) const override;

    // Moves the progress by at most the steps, out of what this run has left of the weight;
    // nothing without a progress sink.
    void advanceProgress(int steps);

    // A token of a normal, non-administrative user made from the caller's, or null (before
    // Windows XP, or when the Safer functions are missing or fail). The caller closes it.
    static platform::TokenHandle GetLimitedUserToken();

    const CStdStr& GetCommand() const { return command_; }
    const CStdStr& GetProgramName() const { return programName_; }

  private:
    void parseFields(std::vector<CStdStr>& fields);
    bool runProgram();

    CStdStr command_;
    CStdStr arguments_;
    CStdStr programName_;
    Mode mode_ = kInvalid;
    bool asUser_ = false;
};

// The launcher of RunProgramAction's waits: each tick moves the action's progress by one step.
class RunProgramLauncher : public Launcher {
  public:
    // The action is borrowed for the launch.
    explicit RunProgramLauncher(RunProgramAction* action) : action_(action) {}
    void OnWaitTick() override;

  private:
    RunProgramAction* action_;
};
