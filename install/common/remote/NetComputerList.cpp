/*
 * Fills the sorted list from a script in two passes: the keys of the section Computer are
 * collected first, then the section each key names is read and added.
 */
#include "remote/NetComputerList.h"

#include <vector>

#include "core/DebugLog.h"
#include "core/IniFile.h"
#include "core/IniSection.h"
#include "remote/CredentialScrambler.h"

bool NetComputerList::GenerateFromIni(IniFile* script) {
    if (script == nullptr) {
        return false;
    }
    IniSection* computers = script->GetSection("Computer");
    if (computers == nullptr) {
        return false;
    }
    std::vector<CStdStr> keys;
    CStdStr key;
    CStdStr value;
    // First only tells whether there is an entry to start with; the loop ends when no current
    // value is left after Next.
    for (bool more = computers->First(); more && computers->GetCurrentValueWithDups(key, value);
         computers->Next()) {
        keys.push_back(key);
    }
    for (const CStdStr& sectionName : keys) {
        IniSection* section = script->GetSection(sectionName);
        // A key without a section is passed over silently, while a section without a computer name
        // is logged.
        if (section == nullptr) {
            continue;
        }
        const CStdStr name = CredentialScrambler::ReadValue(*section, "ComputerName");
        if (name.empty()) {
            GetDebugLog() << "NetComputerList::GenerateFromIni: Computer section " << sectionName
                          << " has no computer!" << std::endl;
            continue;
        }
        Add(NetComputer(name, CredentialScrambler::ReadValue(*section, "UserName"),
                        CredentialScrambler::ReadValue(*section, "Password")));
    }
    return true;
}
