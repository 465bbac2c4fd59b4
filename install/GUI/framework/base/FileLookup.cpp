/*
 * Reads a text file line by line through TextFile, and tries a path against folders one after
 * another by changing its folder part in place. LoadTextFile adds to the text only after the file
 * is open, so a failure leaves the text as it was.
 */
#include "framework/base/FileLookup.h"

#include "core/FileOp.h"
#include "core/TextFile.h"
#include "platform/FileSystem.h"

bool LoadTextFile(const CStdStr& path, CStdStr& text) {
    // A folder is no text file (opening one fails on Windows, not always on the host).
    const uint32_t attributes = platform::GetFileAttributes(path);
    if (attributes == platform::kInvalidFileAttributes ||
        (attributes & platform::kFileAttributeDirectory) != 0) {
        return false;
    }
    TextFile file;
    if (!file.Open(path, TextFile::kModeRead, TextFile::kEncodingDetect)) {
        return false;
    }
    CStdStr line;
    while (file.ReadString(line)) {
        // ReadString gives a line without its end, so a line feed is put back, even after a last
        // line that had none.
        text += line;
        text += '\n';
    }
    file.Close();
    return true;
}

bool LocateFileInDirs(PathObject& path, const std::vector<CStdStr>& folders) {
    for (const CStdStr& folder : folders) {
        path.SetDir(folder);
        if (FileOp::FileExists(path)) {
            return true;
        }
    }
    return false;
}
