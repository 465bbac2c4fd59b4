// IniFileAction: an "IniFile" line, a value set in a section of an INI-syntax file, or an entry
// appended to a list value there; the folder, the file and the section are created when missing.
//
// Fields after the keyword (padded with empty fields to six, cut to six): operation ("APPEND" or
// "UPDATE", any case), file path, section, name, value, list separator (APPEND; "," when empty).
// An unknown operation word is logged ("IniFileAction::ctor: Invalid operation: <word>") and the
// action fails.
//
// The file usually belongs to someone else, so it is edited line by line (IniLines): comments,
// blank lines, repeated names and lines without "=" stay as they were, the one line of the name
// is rewritten or a new one inserted after the section's last name. A file that exists but cannot
// be read fails the action and is left alone. The file keeps its encoding. Nothing is recorded
// in the uninstall log.
#pragma once

#include <vector>

#include "actions/Action.h"
#include "core/CStdStr.h"

class IniFileAction : public Action {
  public:
    enum Operation { kNoOperation = -1, kAppend = 0, kUpdate = 1 };

    // From the line's fields (consumed); weight 1.
    explicit IniFileAction(std::vector<CStdStr>& fields);
    ~IniFileAction() override;

    // Runs the operation; false without one.
    bool Perform() override;
    // The operation, file path, section and name (ignoring case), the value and for APPEND the
    // separator (exactly).
    void DescribeEffect(ActionEffect& effect) const override;

    // Each runs appendOrUpdate and logs its own line when that fails.
    bool appendIniFile();
    bool updateIniFile();
    // The common work; true on success (also when APPEND finds the entry present).
    bool appendOrUpdate();
    // Splits the path into folder and name and makes sure the folder exists.
    bool createPath();

  private:
    CStdStr filePath_;
    CStdStr section_;
    CStdStr key_;
    CStdStr value_;
    CStdStr separator_;
    CStdStr fileName_;
    CStdStr folder_;
    Operation operation_ = kNoOperation;
};
