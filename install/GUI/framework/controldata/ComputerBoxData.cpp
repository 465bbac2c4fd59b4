#include "framework/controldata/ComputerBoxData.h"

#include <cctype>

#include "core/NlsFile.h"
#include "core/SystemPath.h"
#include "framework/base/MessageDialog.h"
#include "remote/NetComputer.h"

namespace {

// A computer as an item, or the local computer, names it.
struct Computer {
    CStdStr name;
    // Empty when a host name does not resolve.
    CStdStr address;
};

bool HoldsLetter(const CStdStr& text) {
    for (const char c : text) {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            return true;
        }
    }
    return false;
}

// The computer of an item (see the top of ComputerBoxData.h).
Computer ComputerOf(const CStdStr& item) {
    Computer computer;
    const int bar = item.Find('|');
    computer.name = bar < 0 ? item : item.Left(bar);
    const int dot = item.Find('.');
    const CStdStr beforeDot = dot < 0 ? item : item.Left(dot);
    if (beforeDot.empty() || HoldsLetter(beforeDot)) {
        NetComputer::RomoteHost(computer.name, computer.address);
    } else {
        computer.address = computer.name;
    }
    return computer;
}

// NOTE: an empty address never equals another: two computers whose names both fail to resolve
// are told apart by their names, and without name resolution no host passes for the local one.
bool SameComputer(const Computer& a, const Computer& b) {
    if (a.address.empty() || b.address.empty()) {
        return EqualIgnoreCase(a.name, b.name);
    }
    return EqualIgnoreCase(a.address, b.address);
}

}  // namespace

void ComputerBoxData::AddItem(const CStdStr& item) {
    const Computer local{SystemPath::GetSystemVariable("COMPUTER_NAME"),
                         NetComputer::GetLocalMachineIP()};
    const Computer added = ComputerOf(item);
    if (SameComputer(added, local)) {
        MessageDialog(nullptr, NlsFile::Resolve("%AddRemoteError%"),
                      NlsFile::Resolve("%AddRemoteErrorTitle%"), wxOK | wxICON_ERROR)
            .ShowModal();
        return;
    }
    for (const CStdStr& listed : items_) {
        if (SameComputer(ComputerOf(listed), added)) {
            return;
        }
    }
    BoxData::AddItem(item);
}
