// A snapshot of the local machine, and the difference of two: what a run changed on the computer.
//
// Windows has no such service; tests and the demo take one before and after an install or
// uninstall and compare them. A snapshot holds, per section, items that each name one thing and
// say what it is:
//
//   files     every file and folder of the machine's drives: "C:\dir\file" with its size and
//             SHA-256, "C:\dir\" for a folder, a symbolic link with its target
//   registry  HKEY_LOCAL_MACHINE and HKEY_USERS as registry export text (RegistryFile.h), each
//             key's values in the order of their names; a key is an item "[path]", a value an
//             item "[path] name" whose content is its data
//   services  every service: run state, start type, service type, program and display name
//   printers  the local printers and the user's printer connections with their port, driver,
//             share, attributes and print processor
//   drivers   the printer drivers of each environment ("Windows x64", "Windows NT x86",
//             "Windows 4.0") and version, with their files and monitor
//   ports     every port with its monitor
//   monitors  every port monitor with its DLL
//
// The text form: a header line, then per section a line "=== <section> ===" and its lines. Lines
// end in LF. In every section but the registry one line is one item, its name and the fields of
// its content separated by tabs; control characters in them, and the "=" that begins a name, are
// written as \xNN, so that only section lines begin with "=== ". Items are sorted
// by name (NameLess), so that the text of a machine depends only on its state, not on the order
// in which things were made.
//
// The difference lists each item that was added ("+"), removed ("-") or changed ("~", its content
// before and after), section by section in the order above and by name within a section; two
// equal snapshots have no difference. Run-time files of the layer (registry journals, lock and
// state files) are not part of a snapshot; what they hold is, through the sections above.
//
// Taking a snapshot reads the registry, the service database and the spooler's data directly, so
// it works with the spooler stopped. Used on one thread at a time.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class MachineSnapshot {
  public:
    // Orders item names ignoring ASCII case, then exactly; "]" and "\" come before every other
    // character, so that a key or a folder is followed by what it holds.
    struct NameLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    // An item's name and its content.
    using Items = std::map<std::string, std::string, NameLess>;

    // The sections, in the order of the text and of a difference.
    static const std::vector<std::string>& SectionNames();

    // Takes the snapshot of the local machine (Machine::Local). False, with a message, when the
    // registry, the service database or the spooler's data cannot be read.
    static bool Take(MachineSnapshot* snapshot, std::string* error);

    // The text form.
    std::string Text() const;
    // Reads a text form. False, with a message naming the line, when the text is not one; the
    // snapshot is then left empty.
    static bool Parse(std::string_view text, MachineSnapshot* snapshot, std::string* error);

    // The items of a section; empty for a section that is not one of SectionNames.
    const Items& SectionItems(std::string_view section) const;

    // The difference from before to after, one line per item: "+ <section>: <item>",
    // "- <section>: <item>" or "~ <section>: <name>: <content before> -> <content after>",
    // where an item is written as its name and content (registry values "[key] name=data",
    // other items the name and content separated by a tab).
    static std::vector<std::string> Difference(const MachineSnapshot& before,
                                               const MachineSnapshot& after);

  private:
    std::map<std::string, Items> sections_;
    // The registry section's text (both export texts) as taken or read.
    std::string registryText_;
};

}  // namespace platform
