// The remote install's entry points, until the remote install is built: a script that names
// remote computers installs nowhere, and nothing is cleaned up.
#include <ostream>

#include "core/DebugLog.h"
#include "engine/Engine.h"
#include "engine/NetComputerList.h"

bool Engine::handleRemoteInstall(NetComputerList& /*computers*/) {
    GetDebugLog() << "Engine::handleRemoteInstall: remote install is not available" << std::endl;
    return false;
}

void Engine::cleanupRemoteInstall() {}
