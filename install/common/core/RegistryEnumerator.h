// RegistryEnumerator: the callback object that Registry::Enumerate drives over the sub-keys of a
// key.
//
// Registry::Enumerate first hands over itself (SetRegistry) and the key being walked
// (SetCurrentKey), then calls OnKey with each sub-key's name from the last to the first, so that
// OnKey may delete the sub-key it is given. A derived class supplies OnKey.
#pragma once

#include "core/CStdStr.h"

class Registry;

class RegistryEnumerator {
  public:
    RegistryEnumerator() = default;
    RegistryEnumerator(const RegistryEnumerator&) = delete;
    RegistryEnumerator& operator=(const RegistryEnumerator&) = delete;

    // Remembers the registry in use (not owned).
    virtual void SetRegistry(Registry* registry);
    // Remembers the key being walked; a null text empties its field.
    virtual void SetCurrentKey(const char* rootName, const char* keyPath);
    // Handles one sub-key of the current key; true to go on with the next one, false to stop.
    virtual bool OnKey(const CStdStr& subKeyName) = 0;

    virtual ~RegistryEnumerator() = default;

    Registry* GetRegistry() const { return registry_; }
    const CStdStr& GetRootName() const { return rootName_; }
    const CStdStr& GetKeyPath() const { return keyPath_; }

  protected:
    CStdStr rootName_;
    CStdStr keyPath_;
    Registry* registry_ = nullptr;
};
