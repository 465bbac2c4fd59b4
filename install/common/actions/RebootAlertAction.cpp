/*
 * Logs the request, then raises RebootFlag for the caller to act on; nothing is restarted here.
 */
#include "actions/RebootAlertAction.h"

#include <ostream>

#include "core/DebugLog.h"
#include "core/RebootFlag.h"

bool RebootAlertAction::Perform() {
    GetDebugLog() << "! Reboot Required: Forced reboot by component install - Reboot action. "
                     "Inside RebootAlertAction::Perform."
                  << std::endl;
    RebootFlag::Raise();
    return true;
}
