/*
 * Offers the computers or shared printers found in the machine folders and turns the chosen name
 * back into an item id list. SHBrowseForFolder fills two parallel vectors through ListItems, asks
 * the shared AnsweredCalls object for a name, and looks that name up to get the index of the
 * result. The presenter, the queued answers and the recorded calls all live in that one object,
 * which Browses creates on first use.
 */
#include "platform/ShellBrowse.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/AnsweredCalls.h"
#include "platform/AsciiText.h"
#include "platform/ConfigKey.h"
#include "platform/Machine.h"
#include "platform/Spooler.h"
#include "platform/TestReset.h"

namespace platform {

namespace {

constexpr char kPrintersKey[] = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";

AnsweredCalls<NetworkBrowseCall, std::optional<std::string>>& Browses() {
    static AnsweredCalls<NetworkBrowseCall, std::optional<std::string>> browses;
    [[maybe_unused]] static const bool registered = RegisterTestReset(&ResetShellBrowseForTests);
    return browses;
}

// The computers of the network: the machine folders below network/, in the order of their names
// ignoring case.
std::vector<std::string> NetworkComputers() {
    std::vector<std::string> computers;
    std::error_code error;
    // With the error code overload, a missing network folder yields an empty range instead of an
    // exception, so there are simply no computers.
    for (const auto& entry :
         std::filesystem::directory_iterator(Machine::Local().Root() / "network", error)) {
        const std::string name = entry.path().filename().string();
        // A folder counts only if Machine::Remote accepts its name; stray files and other folders
        // are passed over.
        if (entry.is_directory(error) && Machine::Remote(name) != nullptr) {
            computers.push_back(name);
        }
    }
    // Directory iteration has no specified order. Comparing upper-case forms puts "PC1" before
    // "pc2" wherever the file system lists them.
    std::sort(computers.begin(), computers.end(), [](const std::string& a, const std::string& b) {
        return AsciiUpper(a) < AsciiUpper(b);
    });
    return computers;
}

// The share names of the computer's shared printers, in registry order.
std::vector<std::string> SharedPrinters(const std::string& computer) {
    std::vector<std::string> shares;
    ConfigKey printers;
    // A computer whose printers key cannot be opened offers no printers, and the browse carries on
    // with the others.
    if (printers.OpenMachinePath(computer, kPrintersKey, kKeyRead) != kSOk) {
        return shares;
    }
    for (const std::string& printer : printers.SubKeyNames()) {
        ConfigKey key;
        uint32_t attributes = 0;
        // A printer that cannot be opened, has no Attributes value or lacks the shared bit is
        // skipped without ending the listing.
        if (key.Open(printers, printer, kKeyRead) != kSOk ||
            !key.ReadDword("Attributes", &attributes) ||
            (attributes & kPrinterAttributeShared) == 0) {
            continue;
        }
        const std::string share = key.ReadText("Share Name");
        if (!share.empty()) {
            shares.push_back(share);
        }
    }
    return shares;
}

// What a browse of the flags offers, with the item id list of each.
void ListItems(uint32_t flags, std::vector<NetworkItem>* items, std::vector<ItemIdList>* lists) {
    const bool printers = (flags & kBifBrowseForPrinter) != 0;
    for (const std::string& computer : NetworkComputers()) {
        if (!printers) {
            items->push_back(NetworkItem{computer, computer});
            lists->push_back(ItemIdList{ItemIdList::Kind::kComputer, computer, ""});
            continue;
        }
        for (const std::string& share : SharedPrinters(computer)) {
            items->push_back(NetworkItem{"\\\\" + computer + "\\" + share, share});
            lists->push_back(ItemIdList{ItemIdList::Kind::kPrinter, computer, share});
        }
    }
}

// The index of the item of that name (ignoring case); nothing when none has it.
std::optional<size_t> FindItem(const std::vector<NetworkItem>& items, const std::string& name) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (EqualIgnoringCase(items[i].name, name)) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace

// On failure the caller's pointer is left as it was.
uint32_t SHGetSpecialFolderLocation(WindowHandle /*owner*/, int folder,
                                    std::unique_ptr<ItemIdList>* list) {
    if (folder != kCsidlNetwork || list == nullptr) {
        return kEInvalidArg;
    }
    *list = std::make_unique<ItemIdList>();
    return kSOk;
}

std::unique_ptr<ItemIdList> SHBrowseForFolder(BrowseInfo* info) {
    if (info == nullptr) {
        return nullptr;
    }
    NetworkBrowseCall call{info->owner, info->title, info->flags, {}};
    std::vector<ItemIdList> lists;
    // A root that is a computer or a printer leaves the items empty, so no answer can match, yet
    // the browse is still asked.
    if (info->root == nullptr || info->root->kind == ItemIdList::Kind::kNetwork) {
        ListItems(info->flags, &call.items, &lists);
    }

    const std::optional<std::string> answer = Browses().Ask(call, std::nullopt);
    // A cancel and a name that matches nothing both end up as no index, and so share the null
    // return below.
    const std::optional<size_t> chosen = answer ? FindItem(call.items, *answer) : std::nullopt;
    if (!chosen) {
        return nullptr;
    }
    // The cut leaves 259 characters at most, the room of a MAX_PATH buffer less its terminating
    // zero.
    info->displayName = call.items[*chosen].displayName.substr(0, kMaxPath - 1);
    return std::make_unique<ItemIdList>(std::move(lists[*chosen]));
}

bool SHGetPathFromIDList(const ItemIdList& /*list*/, std::string* path) {
    if (path != nullptr) {
        path->clear();
    }
    return false;
}

void SetNetworkBrowserPresenter(NetworkBrowserPresenter presenter) {
    Browses().SetPresenter(std::move(presenter));
}

void QueueNetworkBrowseAnswer(std::optional<std::string> itemName) {
    Browses().QueueAnswer(std::move(itemName));
}

std::vector<NetworkBrowseCall> GetNetworkBrowseCalls() {
    return Browses().Calls();
}

void ResetShellBrowseForTests() {
    Browses().Reset();
}

}  // namespace platform
