// ComputerBoxData: the list data of the network computers that the user adds (a list box or combo
// box whose template TYPE is COMPUTER).
//
// Each item is a computer, a host name or a dotted IPv4 address, then "|" and further text. The
// items are the user's: AddItem refuses the local computer, with the "%AddRemoteError%" box, and
// a computer that the list already holds, silently.
//
// Which computer an item names: the item's text up to its first "." (the whole text without one)
// decides. When that is empty or holds a letter, the item names a host, whose address is the one
// the name resolution gives for the text up to the first "|" (NetComputer::RomoteHost); otherwise
// the item is an address, the text up to the first "|". Two computers are the same when their
// addresses are equal ignoring case; when either address is empty (a name that does not resolve,
// a local computer without name resolution) their names are compared instead, ignoring case: the
// text up to the first "|", and for the local computer its computer name.
//
// GUI thread only (AddItem may show a box).
#pragma once

#include "core/CStdStr.h"
#include "framework/controldata/BoxData.h"

class ComputerBoxData : public BoxData {
  public:
    ComputerBoxData() = default;

    // Appends the item unless it names the local computer (then the "%AddRemoteError%" box,
    // titled "%AddRemoteErrorTitle%", with OK and the error icon) or a computer already listed.
    // The listed items' host names are resolved again on every call.
    void AddItem(const CStdStr& item) override;
};
