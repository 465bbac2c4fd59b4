// RebootFlag: whether a restart of Windows is needed to finish the work done.
//
// Raised wherever work is left for the next start of Windows (replacement on reboot, the
// "Reboot" action, and the other steps that need one); read by the engine's GetRebootAlert and
// by the steps that must know before they act; lowered only by the uninstaller component and by
// the uninstaller's script action and script function ExitApp (which set it to what the script
// asks).
// Process-wide, lowered at load. Any thread may call.
#pragma once

class RebootFlag {
  public:
    RebootFlag() = delete;

    static void Raise();
    static void Lower();
    static bool IsRaised();
};
