/*
 * Stores the registry pointer and key names that Registry::Enumerate hands over before OnKey runs.
 */
#include "core/RegistryEnumerator.h"

void RegistryEnumerator::SetRegistry(Registry* registry) {
    registry_ = registry;
}

void RegistryEnumerator::SetCurrentKey(const char* rootName, const char* keyPath) {
    rootName_ = rootName;
    keyPath_ = keyPath;
}
