// EnvVariableAction: an "EnvVariable" line, an entry appended to an environment variable, a
// variable set, or a variable removed, for all users or for the current user; afterwards the
// running programs are told that the environment changed.
//
// Fields after the keyword (padded with empty fields to five, cut to five): operation ("APPEND",
// "UPDATE" or "CLEAR", any case), variable name, value, scope ("AllUsers" or "CurrentUser", any
// case), list separator (APPEND). An unknown operation word is logged
// ("EnvVariableAction::ctor: Invalid operation: <word>") and the action fails.
//
// Variables are registry values: those of all users under HKLM
// "System\CurrentControlSet\Control\Session Manager\Environment", those of the current user under
// HKCU "Environment". Each operation loads a "RegistryEntry" field list of its own into the
// RegistryAction members and runs the matching registry operation: APPEND appends (a missing
// variable is created as REG_EXPAND_SZ, an existing one keeps its type), UPDATE adds the value as
// REG_EXPAND_SZ, CLEAR deletes the value and the keys it leaves empty. For another scope the field
// list is empty, and the registry operation fails on the empty root (CLEAR still succeeds).
//
// After a successful operation WM_SETTINGCHANGE with the text "Environment" is broadcast to every
// top-level window (SMTO_ABORTIFHUNG, 100 ms per window), also when APPEND found the entry present.
//
// Only UPDATE records something in the uninstall log: the variable as a registry value of the
// running component, together with the variable's state before the install (RegistryRestore), so
// that the uninstall puts back a variable that existed before and deletes one that did not.
#pragma once

#include <vector>

#include "actions/RegistryAction.h"
#include "core/CStdStr.h"

class EnvVariableAction : public RegistryAction {
  public:
    enum Operation { kNoOperation = -1, kAppend = 0, kUpdate = 1, kClear = 2 };

    // From the line's fields (consumed); weight 1.
    explicit EnvVariableAction(std::vector<CStdStr>& fields);
    ~EnvVariableAction() override;

    // Runs the operation; false without one.
    bool Perform() override;
    // The operation, the variable name (ignoring case) and the scope; for UPDATE and APPEND the
    // value, for APPEND the separator too (exactly).
    void DescribeEffect(ActionEffect& effect) const override;

    bool appendVariable();
    bool updateVariable();
    bool clearVariable();

  private:
    // Loads the field list operation, root, key, variable name, then the extra fields, into the
    // RegistryAction members; an unknown scope loads an empty list.
    void load(const char* operation, std::vector<CStdStr> extra);
    // Broadcasts WM_SETTINGCHANGE "Environment".
    static void broadcast();

    CStdStr name_;
    CStdStr value_;
    CStdStr scope_;
    CStdStr separator_;
    Operation operation_ = kNoOperation;
};
