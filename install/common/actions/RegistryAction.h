// RegistryAction: a "RegistryEntry" line, a value added to, appended to or deleted from the
// registry of the local computer, or a whole key wiped out.
//
// Fields after the keyword (padded with empty fields to eight, cut to eight): operation ("ADD",
// "DELETE", "APPEND" or "WIPEOUT", any case), root ("HKLM", "HKCU", "HKU", "HKCR", "HKCC"), key
// path, value name (empty: the key's default value), type word ("STR", "STRX", "BINARY", anything
// else a DWORD), data, list separator (APPEND), special flags ("SP_PERMIT", "SP_APPEND_NOT_CREATE"
// joined by "|"). An unknown operation word is logged ("RegistryAction::ctor: Invalid operation:
// <word>") and the action fails.
//
// Only ADD records something in the uninstall log: the value it wrote, as a registry-value item
// "root,key,value name" of the running component. A key or value name that the uninstall's
// comma split would not give back unchanged (one holding a comma, beginning with a quote or with
// white space at either end) is written in quotes, so that the removal finds that value and no
// other (see MakeItem).
//
// DELETE removes the value, then the key and each parent while it holds nothing; sub-keys of the
// key are never touched. WIPEOUT removes the key with everything below it.
//
// RegisterFontsAction and EnvVariableAction derive from it: they load a field list of their own
// with parseFields before each operation and call addKey, appendKey or deleteKey.
#pragma once

#include <vector>

#include "actions/Action.h"
#include "core/CStdStr.h"
#include "core/RegistryValue.h"

class RegistryAction : public Action {
  public:
    enum Operation { kNoOperation = -1, kAdd = 0, kDelete = 1, kAppend = 2, kWipeOut = 3 };

    // From the line's fields (consumed): weight 1, then parseFields.
    explicit RegistryAction(std::vector<CStdStr>& fields);
    // Empty members, weight 0, no operation (for the derived actions).
    RegistryAction();
    ~RegistryAction() override;

    // Runs the operation; false without one.
    bool Perform() override;
    // The operation and what it reads: root, key and value name (ignoring case); for ADD and
    // APPEND the value's type, the data (exactly; a DWORD by its number) and SP_PERMIT; for
    // APPEND also the separator and SP_APPEND_NOT_CREATE.
    void DescribeEffect(ActionEffect& effect) const override;

    // Pads or cuts the fields to eight, takes the operation from field 0 (none for another
    // word), moves fields 1 to 7 into the members and empties the list.
    void parseFields(std::vector<CStdStr>& fields);
    // Fills the value from the type word and the data and returns it.
    const RegistryValue& parseValueType();

    // The operations on the members as they stand; true on success.
    bool addKey();
    bool deleteKey();
    bool appendKey();
    bool wipeOut();

    // The uninstall-log item of a value: root "," key "," value name, each of key and value name
    // in double quotes (single quotes when it holds a double quote) when it holds a comma,
    // begins with a quote or has white space at either end.
    static CStdStr MakeItem(const CStdStr& root, const CStdStr& key, const CStdStr& valueName);
    // Splits an item as the uninstall's removal does (comma-separated, quotes honoured, blanks
    // before a field skipped); missing fields are empty.
    static void SplitItem(const CStdStr& item, CStdStr& root, CStdStr& key, CStdStr& valueName);

    Operation GetOperation() const { return operation_; }
    const CStdStr& GetRoot() const { return root_; }
    const CStdStr& GetKey() const { return key_; }
    const CStdStr& GetValueName() const { return valueName_; }
    const CStdStr& GetData() const { return data_; }

  private:
    // Reads the special flags: SP_PERMIT asks for special permissions, SP_APPEND_NOT_CREATE
    // forbids creation; each word found is logged with the method's name.
    void readSpecialFlags(const char* method, bool& normalPermissions, bool* noCreate) const;

    CStdStr root_;
    CStdStr key_;
    CStdStr valueName_;
    CStdStr typeWord_;
    CStdStr data_;
    CStdStr separator_;
    CStdStr specialFlags_;
    Operation operation_ = kNoOperation;
    RegistryValue value_;
};
