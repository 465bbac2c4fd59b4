// The text forms of a registry root: the key file and the access-list file.
//
// The key file is a registry export in the form "Windows Registry Editor Version 5.00" writes:
// the header line, then for each key in enumeration order (the root first, then depth first,
// sub-keys sorted without regard to case) an empty line, the key's full name in brackets and its
// values in their stored order. Lines end in CR LF and the file ends with an empty line.
//   @="text"                     the default value; a named one is "name"="text"
//   "name"="te\"x\\t"            REG_SZ: one terminating NUL, no other NUL, no line break
//   "name"=dword:0000000a        REG_DWORD of four bytes
//   "name"=hex:ab,c0             REG_BINARY
//   "name"=hex(7):61,00,62,00,00 any other type (and REG_SZ/REG_DWORD data not of the forms
//                                above) by its type number in hexadecimal: hex(2), hex(b), ...
// Data bytes are those stored; texts are in the machine's ANSI code page (the file is therefore
// UTF-8 on a machine with the default code page, and strings of types 2 and 7 are kept as their
// ANSI bytes, not as UTF-16). Hex lines longer than 77 characters go on after ",\" on the next
// line, indented by two blanks. Names and texts escape only the backslash and the double quote.
// On reading, LF line ends, a UTF-8 byte-order mark, comment lines (";") and the import forms
// [-key] (delete a key) and "name"=- (delete a value) are accepted as well; a key line creates
// the missing keys above it.
//
// The access-list file holds the access list of every key whose list is not the one it would
// inherit from its parent (the root's always): a header line, then per key an empty line, the
// key's full name in brackets and the list as security-descriptor text (Security.h). A key
// without an entry takes the list inherited from its parent; a root without one keeps the tree's
// root list.
#pragma once

#include <string>
#include <string_view>

#include "platform/RegistryTree.h"

namespace platform {

class RegistryFile {
  public:
    // The key file of the tree. rootName is the full name, such as "HKEY_LOCAL_MACHINE". With
    // sortValues each key's values are written in the order of their names (ignoring case)
    // instead of their stored order.
    static std::string WriteKeys(const RegistryTree& tree, std::string_view rootName,
                                 bool sortValues = false);
    // The parts of a value line: the name as written before the "=" (@ for the default value),
    // and the data after it, on one line (no continuation).
    static std::string ValueName(std::string_view name);
    static std::string ValueData(const RegistryValueData& value);
    // Reads a key file into the tree (over what it holds). False with a message naming the line
    // when the text is not a key file of that root; the tree may then hold part of the file.
    static bool ReadKeys(std::string_view text, std::string_view rootName, RegistryTree* tree,
                         std::string* error);

    static std::string WriteAccessLists(const RegistryTree& tree, std::string_view rootName);
    // Sets every key's list: the file's entry when there is one, else the list inherited from
    // its parent. Entries of keys that do not exist are ignored.
    static bool ReadAccessLists(std::string_view text, std::string_view rootName,
                                RegistryTree* tree, std::string* error);
    // Every key below the root takes the list inherited from its parent.
    static void InheritAccessLists(RegistryTree* tree);
};

}  // namespace platform
