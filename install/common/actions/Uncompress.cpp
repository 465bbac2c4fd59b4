/*
 * Expands a compressed setup file and places the result in a destination folder. The compression
 * type, asked from SetupAPI, selects the route: LZ files and uncompressed ones go through the LZ
 * functions, MSZIP cabinets through SetupAPI itself. UncompressFile first finds the expanded name,
 * then expands into the temporary folder, optionally compares versions, and only then copies to
 * the destination. The SetupAPI library is loaded on first use and shared by later calls.
 */
#include "actions/Uncompress.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <ostream>

#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/OSInfo.h"
#include "core/SystemPath.h"
#include "platform/FileIo.h"
#include "platform/Machine.h"
#include "platform/SetupApi.h"
#include "platform/TestReset.h"

namespace {

// The bytes of a cabinet's start in which its file entry's name is looked for.
constexpr size_t kNameProbeSize = 99;
// The longest full path the LZ functions' open-file record holds, with its terminating zero.
constexpr int kLzPathField = 128;

// Holds the one shared library pointer. The second static registers the test reset exactly once,
// on the first call.
std::unique_ptr<platform::SetupApiLibrary>& SetupApi() {
    static std::unique_ptr<platform::SetupApiLibrary> library;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&Uncompress::ResetForTests);
    return library;
}

CStdStr Lowered(CStdStr text) {
    text.MakeLower();
    return text;
}

// The text up to its last "." (empty when it has none).
CStdStr UpToLastDot(const CStdStr& name) {
    const int dot = name.ReverseFind('.');
    return dot < 0 ? CStdStr() : name.Left(dot);
}

// Closes an LZ handle when it goes out of scope.
class LzHandle {
  public:
    // A negative handle is an LZ error code, so it is kept for get() but never closed. Copying is
    // disabled because two owners would close the same handle twice.
    explicit LzHandle(int32_t handle) : handle_(handle) {}
    ~LzHandle() {
        if (handle_ >= 0) {
            platform::LzClose(handle_);
        }
    }
    LzHandle(const LzHandle&) = delete;
    LzHandle& operator=(const LzHandle&) = delete;
    int32_t get() const { return handle_; }

  private:
    int32_t handle_;
};

// Removes the expanded file from the temporary folder.
void RemoveTemp(const PathObject& temp) {
    // A leftover temporary file is only logged; the caller's result does not change.
    if (!FileOp::Remove(temp, 0)) {
        GetDebugLog() << "Uncompress::UncompressFile: could not delete temp file "
                      << temp.GetFullPath() << "." << std::endl;
    }
}

}  // namespace

bool Uncompress::LoadSetupApi() {
    std::unique_ptr<platform::SetupApiLibrary>& library = SetupApi();
    // Only a successful load is remembered. After a failure the pointer stays empty and the next
    // call tries again.
    if (library) {
        return true;
    }
    auto loaded = std::make_unique<platform::SetupApiLibrary>();
    if (!loaded->IsLoaded()) {
        GetDebugLog() << "Uncompress::LoadSetupApi: SetupAPI library was not loaded. Stop."
                      << std::endl;
        return false;
    }
    library = std::move(loaded);
    GetDebugLog() << "Uncompress::LoadSetupApi: Loaded SetupAPI Library." << std::endl;
    return true;
}

void Uncompress::ResetForTests() {
    SetupApi().reset();
}

// Asks the Ex function first and falls back to the older one where the library does not export it.
// Any failure gives kTypeUnknown, which callers treat as a type they cannot expand.
int Uncompress::GetCompressionType(const CStdStr& path) {
    if (!LoadSetupApi()) {
        return kTypeUnknown;
    }
    const platform::SetupApiLibrary& library = *SetupApi();
    uint32_t sourceSize = 0;
    uint32_t targetSize = 0;
    uint32_t type = 0;
    if (const auto infoEx = library.Get<platform::SetupGetFileCompressionInfoExFunction>(
            "SetupGetFileCompressionInfoExA")) {
        uint32_t required = 0;
        // Zero means failure here, while the older function below returns an error code where zero
        // means success. The null buffer of size 0 says that the actual file name is not wanted.
        if (infoEx(path.c_str(), nullptr, 0, &required, &sourceSize, &targetSize, &type) == 0) {
            return kTypeUnknown;
        }
        return static_cast<int>(type);
    }
    if (const auto info = library.Get<platform::SetupGetFileCompressionInfoFunction>(
            "SetupGetFileCompressionInfoA")) {
        char* actual = nullptr;
        const uint32_t error = info(path.c_str(), &actual, &sourceSize, &targetSize, &type);
        // The older function allocates the name it returns, so it must be freed even though it is
        // not used. A null pointer is left alone by unique_ptr.
        const std::unique_ptr<char, decltype(&platform::SetupFreeCompressionName)> owned(
            actual, &platform::SetupFreeCompressionName);
        return error == 0 ? static_cast<int>(type) : kTypeUnknown;
    }
    GetDebugLog() << "Uncompress::GetCompressionType: Function in SetupApi.dll "
                     "GetFileCompressionInfoEx or GetFileCompressionInfo failed to load. "
                  << std::endl;
    return kTypeUnknown;
}

bool Uncompress::IsCompressedName(const PathObject& path) {
    const CStdStr name = path.GetName();
    // "viewer.ex_" counts as compressed; a name that is just "_" does not.
    return name.GetLength() > 1 && name[name.GetLength() - 1] == '_';
}

// Finds the full name by searching the cabinet's first bytes for the base name of the file. For
// "viewer.ex_" the base is "viewer"; if the bytes hold "viewer.exe" and a zero, the text from the
// end of the base to the zero is ".exe", and the result is the folder plus "viewer.exe". Gives 1
// on success and kBadValue otherwise.
int Uncompress::mszipExpandedName(const CStdStr& path, CStdStr& expanded) {
    const PathObject file(path);
    const CStdStr base = UpToLastDot(Lowered(file.GetName()));
    // NOTE: without a base name the search would match the cabinet's first bytes.
    if (base.empty()) {
        return kBadValue;
    }
    std::ifstream in(platform::HostPath(path), std::ios::binary);
    if (!in) {
        return kBadValue;
    }
    std::string head(kNameProbeSize, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than the probe leaves padding zeros behind; cutting to the count read keeps
    // them out of the search.
    head.resize(static_cast<size_t>(in.gcount()));
    // Both sides are in lower case, so the search ignores case and the resulting name is lower
    // case too. The cast to unsigned char is needed because tolower is undefined for negative
    // values.
    std::transform(head.begin(), head.end(), head.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    const size_t at = head.find(base);
    if (at == std::string::npos) {
        return kBadValue;
    }
    const size_t end = at + base.size();
    const size_t limit = std::min(head.size(), end + end + 3);
    size_t stop = end;
    while (stop < limit && head[stop] != '\0') {
        ++stop;
    }
    expanded = file.GetDir() + "\\" + base + head.substr(end, stop - end);
    return 1;
}

// Writes the expanded name only when it returns 1; otherwise the caller's string is unchanged.
int Uncompress::GetExpandedName(const CStdStr& path, CStdStr& expanded) {
    CStdStr name;
    int result = kBadValue;
    switch (GetCompressionType(path)) {
        case kTypeNone:
        case kTypeLz: {
            std::string lzName;
            result = platform::LzGetExpandedName(path, &lzName);
            name = lzName;
            break;
        }
        case kTypeMsZip:
            result = mszipExpandedName(path, name);
            break;
        default:
            break;
    }
    if (result != 1) {
        return result;
    }
    // The expanded name must stay in the folder of the path.
    const PathObject given(path);
    // The 1 skips the backslash after the folder. With the folder "C:\src" of length 6,
    // "C:\src\viewer.exe" gives the tail "viewer.exe".
    const CStdStr tail = name.Mid(given.GetDir().GetLength() + 1);
    if (name.Left(given.GetDir().GetLength()) != given.GetDir() || tail.Find('\\') >= 0 ||
        tail.Find('/') >= 0 || tail.Find("..") >= 0) {
        GetDebugLog() << "Uncompress::GetExpandedName: refused the expanded name " << tail << " of "
                      << path << "." << std::endl;
        return kBadValue;
    }
    expanded = name;
    return 1;
}

// Makes a path fit the LZ record by using the short form of its folder. Paths of up to 126
// characters pass unchanged. False means that no fitting form was found, and then the path is left
// as it was.
bool Uncompress::ShortenLongPath(PathObject& path) {
    const CStdStr full = path.GetFullPath();
    if (full.GetLength() < kLzPathField - 1) {
        return true;
    }
    if (full.Find('\\') < 0) {
        return false;
    }
    // Only the folder is shortened: Windows gives short names for existing paths alone, and the
    // file may be one that is about to be created.
    const std::string shortDir = platform::GetShortPathName(path.GetDir());
    if (shortDir.empty()) {
        return false;
    }
    PathObject shortened = path;
    shortened.SetDir(shortDir);
    if (shortened.GetFullPath().GetLength() >= kLzPathField - 1) {
        return false;
    }
    path = shortened;
    return true;
}

int32_t Uncompress::OpenLzFile(const PathObject& path, platform::LzOpenFileRecord& record,
                               uint32_t mode) {
    PathObject shortened = path;
    // The result is not needed: without a fitting short form the path goes on as given, and
    // LzOpenFile reports whether it can be opened.
    ShortenLongPath(shortened);
    return platform::LzOpenFile(shortened.GetFullPath(), &record, mode);
}

// Sets the file name of destination; the caller supplies its folder. A true result with copiedTo
// untouched means that the version check kept the existing file, so callers must look at copiedTo
// to know whether anything was written.
bool Uncompress::UncompressFile(const PathObject& source, PathObject& destination,
                                CStdStr& copiedTo, bool versionCheck) {
    if (!FileOp::FileExists(source)) {
        GetDebugLog() << "Uncompress::UncompressFile: Could not open file " << source.GetFullPath()
                      << "." << std::endl;
        return false;
    }
    if (!LoadSetupApi()) {
        return false;
    }
    // May be null when the library lacks the function; that matters only for MSZIP and is tested
    // there.
    const auto decompressOrCopy =
        SetupApi()->Get<platform::SetupDecompressOrCopyFileFunction>("SetupDecompressOrCopyFileA");

    // The trailing backslash makes this a folder without a file name, so HasName stays false
    // unless a name is found below.
    PathObject temp(SystemPath(SystemPath::kTempFolder).GetDir() + "\\");
    CStdStr newName;
    CStdStr expanded;
    if (GetExpandedName(source.GetFullPath(), expanded) == 1) {
        const CStdStr expandedName = PathObject(expanded).GetName();
        if (OSInfo().Is9x()) {
            // The long base name of the source stays; only the extension comes from the file.
            const int dot = expandedName.ReverseFind('.');
            // For the source "LongName.ex_" and the expanded name "longna~1.exe" this gives
            // "LongName.exe".
            newName =
                UpToLastDot(source.GetName()) + (dot < 0 ? expandedName : expandedName.Mid(dot));
        } else {
            newName = expandedName;
        }
    } else {
        GetDebugLog() << "Uncompress::UncompressFile: Could not get the uncompressed "
                      << "name of the file " << source.GetName() << "." << std::endl;
    }
    const int length = newName.GetLength();
    // The restored last letter can differ in case from the rest, as in "viewer.exE". It is lowered
    // when the letter before it is lower case, and needs at least two characters for that.
    if (length >= 2 && std::islower(static_cast<unsigned char>(newName[length - 2]))) {
        newName[length - 1] =
            static_cast<char>(std::tolower(static_cast<unsigned char>(newName[length - 1])));
    }
    temp.SetName(newName);
    destination.SetName(newName);

    platform::LzOpenFileRecord sourceRecord;
    // Opened for each type, so an unreadable source ends here before anything is created. The
    // handle closes when the function returns.
    const LzHandle in(OpenLzFile(source, sourceRecord, platform::kLzOpenRead));
    if (in.get() < 0) {
        GetDebugLog() << "Uncompress::UncompressFile: Could not open file " << source.GetFullPath()
                      << "." << std::endl;
        return false;
    }
    bool expandedOk = false;
    if (temp.HasName()) {
        switch (GetCompressionType(source.GetFullPath())) {
            case kTypeNone:
            case kTypeLz: {
                platform::LzOpenFileRecord tempRecord;
                // The block around this case closes the output handle before the file is compared,
                // copied or removed further down.
                const LzHandle out(OpenLzFile(temp, tempRecord, platform::kLzOpenCreate));
                // LzCopy returns the number of bytes written, or a negative error code.
                expandedOk = out.get() >= 0 && platform::LzCopy(in.get(), out.get()) >= 0;
                break;
            }
            case kTypeMsZip:
                // Expanded beside, never over, the destination: the version test comes first.
                expandedOk = decompressOrCopy != nullptr &&
                             decompressOrCopy(source.GetFullPath().c_str(),
                                              temp.GetFullPath().c_str(), nullptr) == 0;
                break;
            default:
                break;
        }
    }
    // Also reached when no expanded name was found. A partly written temporary file is removed so
    // that nothing stays behind.
    if (!expandedOk) {
        if (temp.HasName() && FileOp::FileExists(temp)) {
            FileOp::Remove(temp, 0);
        }
        GetDebugLog() << "Uncompress::UncompressFile: could not uncompress file "
                      << source.GetFullPath() << "." << std::endl;
        return false;
    }

    if (versionCheck && FileOp::FileExists(destination)) {
        // A result of -1 keeps the existing file. Equal versions, a result of 0, leave the
        // decision to the file times, where -1 again keeps it.
        const int version = FileOp::IsNewerVersion(temp, destination);
        if (version == -1 || (version == 0 && FileOp::IsNewerTime(temp, destination) == -1)) {
            RemoveTemp(temp);
            return true;
        }
    }
    const bool copied = FileOp::Copy(temp, destination, FileOp::kCopySharingMeansInUse);
    if (copied) {
        copiedTo = destination.GetFullPath();
    } else {
        GetDebugLog() << "Uncompress::UncompressFile: could not copy file " << source.GetFullPath()
                      << "." << std::endl;
    }
    // Runs after a failed copy as well, since the temporary file is of no use after this call.
    RemoveTemp(temp);
    return copied;
}
