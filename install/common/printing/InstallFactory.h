// InstallFactory: what the engine asks of a factory of general components: a component made from
// a requested name and its component file, and a single action made from an action line.
#pragma once

#include <memory>
#include <vector>

#include "core/CStdStr.h"

class Action;
class CifFile;
class InstallComponent;

class InstallFactory {
  public:
    virtual ~InstallFactory() = default;

    // The component for the requested name, built from the file; null (logged) when it cannot
    // be built. The caller owns it.
    virtual std::unique_ptr<InstallComponent> doMake(const CStdStr& requestedName,
                                                     CifFile& cif) = 0;
    // The action of the keyword with its fields; null for an unknown keyword. The caller owns it.
    virtual std::unique_ptr<Action> createAction(CStdStr keyword, std::vector<CStdStr> fields) = 0;
};
