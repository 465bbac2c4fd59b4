/*
 * Keeps one process-wide map from a file's lower-case path to the drivers that use it. Add fills
 * it, CanRemove and FilesOf only read it, and DropDriver takes a driver off the lists. A list
 * emptied by DropDriver stays in the map as an entry until Erase or Clear removes it.
 */
#include "actions/DependentFileMap.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/TestReset.h"

namespace {

std::map<std::string, std::vector<CStdStr>>& Map() {
    // Created on first use, when the reset hook is registered as well, once for the process.
    static std::map<std::string, std::vector<CStdStr>> map;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&DependentFileMap::Clear);
    return map;
}

std::string KeyOf(const CStdStr& file) {
    CStdStr key = file;
    key.MakeLower();
    return key;
}

}  // namespace

void DependentFileMap::Add(const CStdStr& file, const CStdStr& driver) {
    std::vector<CStdStr>& drivers = Map()[KeyOf(file)];
    for (const CStdStr& known : drivers) {
        if (CompareIgnoreCase(known.c_str(), driver.c_str()) == 0) {
            return;
        }
    }
    drivers.push_back(driver);
}

bool DependentFileMap::CanRemove(const CStdStr& file, const CStdStr& driver) {
    // A lookup with find adds nothing, whereas indexing the map would create an empty entry for
    // each file asked about.
    const auto found = Map().find(KeyOf(file));
    if (found == Map().end() || found->second.empty()) {
        return true;
    }
    return found->second.size() == 1 &&
           CompareIgnoreCase(found->second.front().c_str(), driver.c_str()) == 0;
}

std::vector<CStdStr> DependentFileMap::DropDriver(const CStdStr& driver) {
    std::vector<CStdStr> emptied;
    for (auto& [file, drivers] : Map()) {
        std::erase_if(drivers, [&](const CStdStr& known) {
            return CompareIgnoreCase(known.c_str(), driver.c_str()) == 0;
        });
        // This also catches lists that were empty before the call, so a file not yet erased is
        // returned again by the next DropDriver.
        if (drivers.empty()) {
            emptied.push_back(file);
        }
    }
    return emptied;
}

std::vector<CStdStr> DependentFileMap::FilesOf(const CStdStr& driver) {
    std::vector<CStdStr> files;
    for (const auto& [file, drivers] : Map()) {
        if (std::any_of(drivers.begin(), drivers.end(), [&](const CStdStr& known) {
                return CompareIgnoreCase(known.c_str(), driver.c_str()) == 0;
            })) {
            files.push_back(file);
        }
    }
    return files;
}

void DependentFileMap::Erase(const CStdStr& file) {
    Map().erase(KeyOf(file));
}

void DependentFileMap::Clear() {
    Map().clear();
}
