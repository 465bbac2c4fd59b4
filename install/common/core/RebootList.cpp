/*
 * Gathers work for the next start of Windows in two ways. Rename lines wait in a list in memory
 * and reach WinInit.INI only when CommitWinInitFile runs, so a caller must commit after adding.
 * Folder removals go straight to disk: each call rewrites the batch file and registers it under
 * RunOnce.
 */
#include "core/RebootList.h"

#include "core/DebugLog.h"
#include "core/PathObject.h"
#include "core/Registry.h"
#include "core/RegistryValue.h"
#include "core/TextFile.h"
#include "platform/SystemFolders.h"
#include "platform/TestReset.h"

namespace {

constexpr char kRunOnceKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

std::vector<CStdStr>& List() {
    static std::vector<CStdStr> list;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&ResetRebootListForTests);
    return list;
}

// A folder of the system (the temporary folder, the Windows folder) as a path in normal form,
// as SystemPath gives it. Taken from the platform: SystemPath builds on FileOp, not the reverse.
PathObject SystemFolder(const std::string& folder) {
    PathObject path;
    path.SetDir(CStdStr(folder));
    return path;
}

}  // namespace

void addToWinInitList(const CStdStr& line) {
    std::vector<CStdStr>& list = List();
    // The first spelling and its place are kept. CommitWinInitFile relies on this test to drop
    // lines of the file that are already pending.
    for (const CStdStr& pending : list) {
        if (CompareIgnoreCase(pending.c_str(), line.c_str()) == 0) {
            return;
        }
    }
    list.push_back(line);
}

const std::vector<CStdStr>& GetWinInitList() {
    return List();
}

void CommitWinInitFile() {
    // This is a reference to the very list that addToWinInitList extends, so lines merged from the
    // file below appear in it too.
    std::vector<CStdStr>& pending = List();
    if (pending.empty()) {
        return;
    }
    const CStdStr path = SystemFolder(platform::GetWindowsDirectory()).GetDir() + "\\WinInit.INI";
    std::vector<CStdStr> kept;
    TextFile in;
    if (in.Open(path, TextFile::kModeRead, TextFile::kEncodingDetect)) {
        bool inRename = false;
        CStdStr line;
        while (in.ReadString(line)) {
            line.TrimLeft();
            line.TrimRight();
            if (line.empty()) {
                continue;
            }
            // A new section ends the rename part, but the line still goes on to the test below, so
            // a second [Rename] section is merged as well and other headers are kept.
            if (inRename) {
                if (line[0] == '[') {
                    inRename = false;
                } else {
                    // The file's earlier entries follow the new ones.
                    addToWinInitList(line);
                }
            }
            if (CompareIgnoreCase(line.c_str(), "[Rename]") == 0) {
                inRename = true;
            } else if (!inRename) {
                kept.push_back(line);
            }
        }
        in.Close();
    }
    // The section goes last, so that no line of another section can fall under it.
    kept.emplace_back("[Rename]");
    kept.insert(kept.end(), pending.begin(), pending.end());
    TextFile out;
    if (!out.Open(path, TextFile::kModeWrite, TextFile::kEncodingAnsi)) {
        GetDebugLog() << "CommitWinInitFile: could not open " << path << " for writing."
                      << std::endl;
        // The list now also holds the file's own rename lines; a later commit reads them again and
        // skips them as duplicates.
        return;
    }
    for (const CStdStr& line : kept) {
        out.WriteString(line + "\n");
    }
    out.Close();
    pending.clear();
}

void addToRebootBatFile(const CStdStr& folder) {
    PathObject batch = SystemFolder(platform::GetTempPath());
    batch.SetName("unsttmp0.bat");
    const CStdStr batchPath = batch.GetFullPath();
    std::vector<CStdStr> lines;
    TextFile in;
    if (in.Open(batchPath, TextFile::kModeRead, TextFile::kEncodingDetect)) {
        CStdStr line;
        while (in.ReadString(line)) {
            lines.push_back(line);
        }
        in.Close();
    }
    // The old last line deletes the batch, so it is taken off and added again at the end. After
    // calls for A and B the file holds rmdir A, rmdir B, del.
    if (!lines.empty() && lines.back().Find("del") >= 0) {
        lines.pop_back();
    }
    // A plain rmdir removes only an empty folder, so an inner folder must be added before the one
    // around it.
    lines.push_back("rmdir \"" + folder + "\"");
    lines.push_back("del \"" + batchPath + "\"");
    TextFile out;
    if (!out.Open(batchPath, TextFile::kModeWrite, TextFile::kEncodingAnsi)) {
        GetDebugLog() << "addToRebootBatFile: file " << batchPath << " could not be saved!"
                      << std::endl;
        return;
    }
    for (const CStdStr& line : lines) {
        out.WriteString(line + "\n");
    }
    out.Close();
    RegistryValue command;
    command.type = RegistryValue::kString;
    command.text = SystemFolder(platform::GetWindowsDirectory()).GetDir() + "\\command.com /C \"" +
                   batchPath + "\"";
    Registry registry;
    // WriteValue opens only an existing key, so the key is made first. Later calls write the same
    // value name again, and the batch stays registered once.
    registry.CreateKey("HKLM", kRunOnceKey, true);
    registry.WriteValue("HKLM", kRunOnceKey, "VntTmpDelBat", command);
}

void ResetRebootListForTests() {
    List().clear();
}
