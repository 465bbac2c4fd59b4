// The remote computers named by an install script, sorted by name (ignoring case).
//
// The script's section "Computer" names, by its keys, the sections that describe one computer
// each ("ComputerName", "UserName", "Password", each plain or scrambled, CredentialScrambler.h).
#pragma once

#include <cstdint>

#include "core/SortedList.h"
#include "remote/NetComputer.h"

class IniFile;

class NetComputerList : public SortedList<NetComputer> {
  public:
    explicit NetComputerList(uint32_t flags = kNoDuplicates) : SortedList<NetComputer>(flags) {}

    // Adds the computers of the script's computer sections in file order; a computer named again
    // (in any letter case) keeps its first entry when the list refuses duplicates. False, adding
    // nothing, for a null script or one without a section "Computer".
    bool GenerateFromIni(IniFile* script);
};
