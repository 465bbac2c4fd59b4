// TextFileAction: a "TextFile" line on a plain text file: APPEND adds a text at the end (creating
// the folder and the file), DELETE removes the lines equal to a text, REPLACE replaces a text in
// every line.
//
// Fields after the keyword (padded with empty fields to four, cut to four): operation ("APPEND",
// "DELETE" or "REPLACE", any case), file path, text, and for REPLACE the replacement, otherwise
// "FALSE" to append without a line break in front. An unknown operation word is logged
// ("TextFileAction::ctor: Invalid operation: <word>") and the action fails.
//
// APPEND starts the text on a new line (unless the fourth field is "FALSE") and turns each
// two-character sequence backslash-n of the text into a line break. DELETE and REPLACE write the
// file anew, every line ended by a line break; the lines of the file are taken as they are (a
// backslash-n inside a line stays two characters). They write the new text into the temporary
// file "temp<name>" beside the file and rename it over the file, so that a failure leaves the
// file as it was. The file keeps its encoding (ANSI, or UTF-16LE when it begins with FF FE).
// Nothing is recorded in the uninstall log.
#pragma once

#include <vector>

#include "actions/Action.h"
#include "core/CStdStr.h"
#include "core/TextFile.h"

class TextFileAction : public Action {
  public:
    enum Operation { kNoOperation = -1, kAppend = 0, kDelete = 1, kReplace = 2 };

    // From the line's fields (consumed); weight 1.
    explicit TextFileAction(std::vector<CStdStr>& fields);
    ~TextFileAction() override;

    // Runs the operation; false without one.
    bool Perform() override;
    // The operation, the file path (ignoring case) and what the operation reads: the text and
    // the new-line flag (APPEND), the line ignoring case as it is matched (DELETE), the text and
    // its replacement (REPLACE); texts otherwise exactly.
    void DescribeEffect(ActionEffect& effect) const override;

    bool appendFile();
    // DELETE and REPLACE.
    bool deleteFromFile();

  private:
    CStdStr filePath_;
    CStdStr text_;
    CStdStr replacement_;
    Operation operation_ = kNoOperation;
    TextFile file_;
    CStdStr fileName_;
    CStdStr folder_;
    bool newLine_ = true;
};
