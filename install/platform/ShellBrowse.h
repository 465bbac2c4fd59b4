// The shell's browser of the network (SHBrowseForFolderA over the network neighbourhood), in
// which the user picks a computer or a printer of the network.
//
// Windows behaviour reproduced:
// - SHGetSpecialFolderLocation(owner, CSIDL_NETWORK 0x12) gives the item id list of the network
//   neighbourhood (S_OK); the caller frees it. Here no other special folder is known: any other
//   gives E_INVALIDARG and no list.
// - SHBrowseForFolderA(BROWSEINFO) shows a modal browser of the items below the root (the network
//   when it is null here too), titled by the text, owned by the window. With
//   BIF_BROWSEFORCOMPUTER (0x1000) only computers can be chosen, with BIF_BROWSEFORPRINTER
//   (0x2000) only printers; BIF_NEWDIALOGSTYLE (0x40) and BIF_NONEWFOLDERBUTTON (0x200) change
//   only its look. It returns the chosen item's id list (the caller frees it) and copies the
//   item's display name into the request (a computer's name, a printer's share name; at most 259
//   characters), or returns none when the user cancels, leaving the display name as it was.
// - SHGetPathFromIDListA gives the file-system path of an item: FALSE, with an empty path, for an
//   item that has none, as the network, its computers and their printers.
//
// Here the network's computers are the machine folders network/<NAME> of the local machine; a
// computer's printers are those its spooler shares (PRINTER_ATTRIBUTE_SHARED in the printer's
// record of its registry), named "\\<NAME>\<share>". Each browse is recorded per machine folder
// with the items it offered. The answer is the next one that a test queued for the machine folder
// (the name of the item to pick: "PC1", "\\PC1\Laser"; or a cancel), picked unseen, else the
// choice of the presenter that the GUI installed (it shows the items in a small modal chooser),
// else a cancel (AnsweredCalls.h). A name that no item has cancels the browse.
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/WindowMessages.h"

namespace platform {

inline constexpr int kCsidlNetwork = 0x12;
inline constexpr uint32_t kBifNewDialogStyle = 0x40;
inline constexpr uint32_t kBifNoNewFolderButton = 0x200;
inline constexpr uint32_t kBifBrowseForComputer = 0x1000;
inline constexpr uint32_t kBifBrowseForPrinter = 0x2000;
inline constexpr uint32_t kSOk = 0;
inline constexpr uint32_t kEInvalidArg = 0x80070057;
// MAX_PATH: the display name holds at most one character less.
inline constexpr size_t kMaxPath = 260;

// An item of the shell's name space.
struct ItemIdList {
    enum class Kind {
        kNetwork,
        kComputer,
        kPrinter,
    };
    Kind kind = Kind::kNetwork;
    // The computer's name, for a computer and a printer.
    std::string computer;
    // The printer's share name.
    std::string printer;
    bool operator==(const ItemIdList&) const = default;
};

// The parts of BROWSEINFO that a browse uses.
struct BrowseInfo {
    WindowHandle owner = 0;
    // The item the browser starts from; null is the network here.
    const ItemIdList* root = nullptr;
    std::string title;
    uint32_t flags = 0;
    // Out: the chosen item's display name.
    std::string displayName;
};

// An item that a browse offers.
struct NetworkItem {
    // What a test names to pick it: "PC1", "\\PC1\Laser".
    std::string name;
    // What the browser shows: "PC1", "Laser".
    std::string displayName;
    bool operator==(const NetworkItem&) const = default;
};

// One browse as it was asked for, with what it offered.
struct NetworkBrowseCall {
    WindowHandle owner = 0;
    std::string title;
    uint32_t flags = 0;
    std::vector<NetworkItem> items;
    bool operator==(const NetworkBrowseCall&) const = default;
};

// Shows the items and returns the name of the chosen one, or nothing when it was cancelled.
using NetworkBrowserPresenter =
    std::function<std::optional<std::string>(const NetworkBrowseCall& call)>;

// SHGetSpecialFolderLocation: S_OK with the list, or E_INVALIDARG (see above).
uint32_t SHGetSpecialFolderLocation(WindowHandle owner, int folder,
                                    std::unique_ptr<ItemIdList>* list);
// SHBrowseForFolderA: the chosen item, or null when cancelled (see above).
std::unique_ptr<ItemIdList> SHBrowseForFolder(BrowseInfo* info);
// SHGetPathFromIDListA: false with an empty path for every item of the network.
bool SHGetPathFromIDList(const ItemIdList& list, std::string* path);

// Installs the presenter of the browses that no queued answer answers; an empty one removes it.
void SetNetworkBrowserPresenter(NetworkBrowserPresenter presenter);
// Queues the answer of a later browse of this machine folder: the name of the item to pick, or
// nothing for a cancel.
void QueueNetworkBrowseAnswer(std::optional<std::string> itemName);
// Every browse of this machine folder since the last reset, in order.
std::vector<NetworkBrowseCall> GetNetworkBrowseCalls();
// Forgets the browses, the queued answers and the presenter (part of the layer's reset for
// tests).
void ResetShellBrowseForTests();

}  // namespace platform
