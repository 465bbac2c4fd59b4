/*
 * Edits a plain text file in one of two ways. Appending writes straight to the end of the file,
 * while deleting and replacing read every line into memory, write a temporary file and move it
 * over the original. Both ways use the one file_ member, so it has to be closed before it is
 * opened again. The file's encoding is determined before writing and passed on, so the new text
 * matches the old.
 */
#include "actions/TextFileAction.h"

#include <ostream>

#include "actions/ActionEffect.h"
#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/PathObject.h"
#include "platform/AsciiText.h"
#include "platform/FileIo.h"

namespace {

constexpr size_t kFieldCount = 4;

}  // namespace

TextFileAction::TextFileAction(std::vector<CStdStr>& fields) {
    SetWeight(1);
    fields.resize(kFieldCount);
    // The position in this array is the value of the enum, so the two must keep the same order.
    static const char* const kOperations[] = {"APPEND", "DELETE", "REPLACE"};
    for (int i = 0; i < 3; ++i) {
        if (platform::EqualIgnoringCase(fields[0], kOperations[i])) {
            operation_ = static_cast<Operation>(i);
        }
    }
    if (operation_ == kNoOperation) {
        GetDebugLog() << "TextFileAction::ctor: Invalid operation: " << fields[0] << std::endl;
    }
    filePath_ = fields[1];
    text_ = fields[2];
    if (operation_ == kReplace) {
        replacement_ = fields[3];
    } else {
        // Anything but FALSE asks for the line break, an empty or missing field included.
        newLine_ = !platform::EqualIgnoringCase(fields[3], "FALSE");
    }
    const PathObject path(filePath_);
    fileName_ = path.GetName();
    folder_ = path.GetDir();
    fields.clear();
}

TextFileAction::~TextFileAction() = default;

bool TextFileAction::Perform() {
    switch (operation_) {
        case kAppend:
            return appendFile();
        case kDelete:
        case kReplace:
            return deleteFromFile();
        default:
            return false;
    }
}

void TextFileAction::DescribeEffect(ActionEffect& effect) const {
    effect.Number(operation_);
    switch (operation_) {
        case kAppend:
            effect.Name(filePath_).Data(text_).Number(newLine_);
            break;
        case kDelete:
            // The lines to delete are found ignoring case.
            effect.Name(filePath_).Name(text_);
            break;
        case kReplace:
            effect.Name(filePath_).Data(text_).Data(replacement_);
            break;
        default:
            break;
    }
}

bool TextFileAction::appendFile() {
    const PathObject path(filePath_);
    // A bare file name has no folder to check. Otherwise the folder is created when it is missing.
    if (!folder_.empty() && !FileOp::DirExists(path, true)) {
        GetDebugLog() << "TextFileAction::appendFile: path " << folder_ << "could not be created."
                      << std::endl;
        return false;
    }
    const int32_t encoding =
        FileOp::FileExists(path) ? TextFile::DetectEncoding(filePath_) : TextFile::kEncodingAnsi;
    if (!file_.Open(filePath_, TextFile::kModeAppend, encoding)) {
        GetDebugLog() << "TextFileAction::appendFile: could not open file " << fileName_ << "."
                      << std::endl;
        return false;
    }
    CStdStr text = text_;
    if (newLine_) {
        // The leading break is added in its two-character form so that one Replace converts it
        // together with those in the text: "one\ntwo" becomes break, "one", break, "two". With
        // FALSE the text is written exactly as given.
        text = "\\n" + text;
        text.Replace("\\n", "\n");
    }
    const bool written = file_.WriteString(text);
    // Close comes first in the condition so that it also runs after a failed write.
    if (!file_.Close() || !written) {
        GetDebugLog() << "TextFileAction::appendToFile: could not append text to the file "
                      << fileName_ << "." << std::endl;
        return false;
    }
    return true;
}

bool TextFileAction::deleteFromFile() {
    const PathObject path(filePath_);
    if (!FileOp::FileExists(path) ||
        !file_.Open(filePath_, TextFile::kModeRead, TextFile::kEncodingDetect)) {
        GetDebugLog() << "TextFileAction::deleteFromFile: could not open file " << fileName_ << "."
                      << std::endl;
        return false;
    }
    // Read while the source is still open, since file_ is reused for the temporary file.
    const int32_t encoding = file_.GetEncoding();
    std::vector<CStdStr> lines;
    CStdStr line;
    while (file_.ReadString(line)) {
        lines.push_back(line);
    }
    file_.Close();

    PathObject temp(path);
    // The same folder means the same volume, so the final move is a rename and not a copy.
    temp.SetName("temp" + fileName_);
    const CStdStr tempPath = temp.GetFullPath();
    bool written = file_.Open(tempPath, TextFile::kModeWrite, encoding);
    for (CStdStr& each : lines) {
        if (operation_ == kDelete) {
            // Compares whole lines: "remove me " with a trailing space is not equal to "remove
            // me".
            if (platform::EqualIgnoringCase(each, text_)) {
                continue;
            }
        } else {
            // Unlike DELETE, this respects case and changes each occurrence in the line.
            each.Replace(text_.c_str(), replacement_.c_str());
        }
        written = written && file_.WriteString(each + "\n");
    }
    // Close is called even after a failed write; its own failure also counts, and then the
    // original is not replaced.
    written = file_.Close() && written;
    if (!written ||
        !platform::MoveFileEx(tempPath, filePath_, platform::kMoveFileReplaceExisting)) {
        // Whichever step failed, the original is still in place and just the temporary copy has to
        // go.
        platform::DeleteFile(tempPath);
        GetDebugLog() << "TextFileAction::deleteFromFile: could not write file " << fileName_ << "."
                      << std::endl;
        return false;
    }
    return true;
}
