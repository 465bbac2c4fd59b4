// The kill switch of crash tests: ends the process at its Nth change of the machine, as a power
// cut, a crash or a kill would, so that a test can look at what a run interrupted at that moment
// leaves behind.
//
// Windows has no such service. The switch is the environment variable
// VANTREL_KILL_AFTER_CHANGES, set to a positive number N (like VANTREL_MACHINE it reaches every
// child process). The process counts its changes of the machine and, right after its Nth change
// reached the host, raises SIGKILL: no destructor runs, no buffer is flushed, no file is closed.
// A process that ends before its Nth change writes "vantrel: <count> machine changes" to its
// standard error when it exits, so that a test learns how many changes a whole run makes.
//
// One change is counted at each of these places, after the change is made:
// - the registry store (RegistryStore::Change): a value set or deleted, a key created or deleted;
// - the file functions (FileIo.h): a file created by a copy (counted when the new file is opened,
//   before its bytes are written: a kill then leaves it half made) or by GetTempFileName, a move,
//   a deletion, a folder created or removed;
// - the other writers of files on the machine's drives: a shell link saved (ShellLink.h), an OEM
//   INF's PNF file written (DeviceSetup.h), a file created by LZ expansion (LzExpand.h), a file
//   that the text-file and zip layers above, or the uninstall log's record, open for writing.
// A printer, port, driver, monitor, print processor or service is made or removed in one change
// (MachineChangeGroup): on Windows the spooler and the service manager run in processes of their
// own and finish a call whose caller dies meanwhile. The run-time files of the layer (locks,
// journals, state files, mailboxes) and the debug log are not counted: they are not part of what a
// machine snapshot compares.
//
// Unset, empty or not a positive number: nothing is counted. The variable is read once, at the
// first change; each change then costs a test of the number read. Any thread may count.
#pragma once

namespace platform {

// Counts one change of the machine; ends the process at the switch's Nth.
void CountMachineChange();

// While an object of this class lives, the changes that its thread makes count as one, counted
// when the thread's outermost group ends. The spooler's and the service manager's databases hold
// one for each of their operations.
class MachineChangeGroup {
  public:
    MachineChangeGroup();
    ~MachineChangeGroup();
    MachineChangeGroup(const MachineChangeGroup&) = delete;
    MachineChangeGroup& operator=(const MachineChangeGroup&) = delete;
};

}  // namespace platform
