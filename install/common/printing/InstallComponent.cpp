/*
 * Empties the install set, then the uninstall set, when a component is destroyed.
 */
#include "printing/InstallComponent.h"

InstallComponent::~InstallComponent() {
    installSet_.Clear();
    uninstallSet_.Clear();
}
