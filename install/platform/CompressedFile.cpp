/*
 * Recognizes SZDD files and cabinets by their first bytes, tells their expanded size and writes
 * their expanded content, with libmspack doing the decompression. DetectCompressedFormat finds the
 * format; ExpandedSize and ExpandFile take it as an argument and do not compare signatures again,
 * so it must belong to the same file. Nothing is shared between calls: each one creates its own
 * decompressor and frees it before returning. Paths are host paths, while errors are reported as
 * Windows error codes.
 */
#include "platform/CompressedFile.h"

#include <mspack.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/LastError.h"

namespace platform::detail {

namespace {

namespace fs = std::filesystem;

constexpr unsigned char kSzddSignature[] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr unsigned char kCabinetSignature[] = {'M', 'S', 'C', 'F'};

// unique_ptr calls its deleter only for a pointer that is not null, so a decompressor that could
// not be created needs no special case.
struct SzddDeleter {
    void operator()(msszdd_decompressor* d) const { mspack_destroy_szdd_decompressor(d); }
};
struct CabDeleter {
    void operator()(mscab_decompressor* d) const { mspack_destroy_cab_decompressor(d); }
};
using SzddPtr = std::unique_ptr<msszdd_decompressor, SzddDeleter>;
using CabPtr = std::unique_ptr<mscab_decompressor, CabDeleter>;

// An open cabinet, closed with its decompressor.
class OpenCabinet {
  public:
    // When the decompressor cannot be created or the file does not open as a cabinet, cab_ stays
    // null and singleFile returns null.
    explicit OpenCabinet(const std::string& host) : cabd_(mspack_create_cab_decompressor(nullptr)) {
        if (cabd_) {
            cab_ = cabd_->open(cabd_.get(), host.c_str());
        }
    }
    // The cabinet must be closed while its decompressor still exists; this body runs before cabd_
    // is destroyed.
    ~OpenCabinet() {
        if (cab_ != nullptr) {
            cabd_->close(cabd_.get(), cab_);
        }
    }
    OpenCabinet(const OpenCabinet&) = delete;
    OpenCabinet& operator=(const OpenCabinet&) = delete;

    // Stays owned by this object. The file entry from singleFile likewise belongs to the open
    // cabinet and must not be used after it is gone.
    mscab_decompressor* decompressor() const { return cabd_.get(); }
    // The cabinet's one file when it is a single-file cabinet, stored or MSZIP; else null.
    mscabd_file* singleFile() const {
        // A previous or next cabinet name means that the cabinet is part of a set, where a file
        // may continue in another cabinet.
        if (cab_ == nullptr || cab_->next != nullptr || cab_->prevname != nullptr ||
            cab_->nextname != nullptr || cab_->files == nullptr || cab_->files->next != nullptr) {
            return nullptr;
        }
        const mscabd_folder* folder = cab_->files->folder;
        // comp_type also holds the compression level, which the macro masks out. The -1 for a
        // missing folder matches neither method, so the result is null.
        const int type = folder == nullptr ? -1 : MSCABD_COMP_METHOD(folder->comp_type);
        return type == MSCAB_COMP_NONE || type == MSCAB_COMP_MSZIP ? cab_->files : nullptr;
    }

  private:
    CabPtr cabd_;
    mscabd_cabinet* cab_ = nullptr;
};

// Gives the Windows error for a libmspack result. Codes without a case of their own, such as those
// for damaged data, become kErrorInvalidData.
uint32_t ErrorFromMspack(int code, const std::string& targetHost) {
    switch (code) {
        case MSPACK_ERR_OK:
            return kErrorSuccess;
        case MSPACK_ERR_NOMEMORY:
            return kErrorNotEnoughMemory;
        case MSPACK_ERR_WRITE:
            return kErrorWriteFault;
        case MSPACK_ERR_OPEN: {
            // The source was opened before; so the target could not be created.
            std::error_code ec;
            // If the target's folder exists, the file itself was refused; otherwise the path is
            // missing.
            return fs::is_directory(fs::path(targetHost).parent_path(), ec) ? kErrorAccessDenied
                                                                            : kErrorPathNotFound;
        }
        default:
            return kErrorInvalidData;
    }
}

// The first bytes of the file; false with the Windows error when it cannot be opened.
bool ReadHead(const std::string& host, unsigned char* head, size_t size, size_t* got,
              uint32_t* error) {
    // stat comes first because a failed stream does not tell why it failed, and because a
    // directory may open as a stream on this host.
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) {
        *error = ErrorFromErrno(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        *error = kErrorAccessDenied;
        return false;
    }
    std::ifstream in(host, std::ios::binary);
    if (!in) {
        *error = kErrorAccessDenied;
        return false;
    }
    // A file shorter than the buffer is no error: the caller learns from *got how many bytes are
    // valid.
    in.read(reinterpret_cast<char*>(head), static_cast<std::streamsize>(size));
    *got = static_cast<size_t>(in.gcount());
    return true;
}

}  // namespace

// Writes *format only when it returns true and *error only when it returns false. A readable file
// of any other kind is a success with kNone.
bool DetectCompressedFormat(const std::string& host, CompressedFormat* format, uint32_t* error) {
    unsigned char head[sizeof kSzddSignature] = {};
    size_t got = 0;
    if (!ReadHead(host, head, sizeof head, &got, error)) {
        return false;
    }
    // The byte count is checked first, so a file too short for a signature cannot match it.
    if (got >= sizeof kSzddSignature &&
        std::memcmp(head, kSzddSignature, sizeof kSzddSignature) == 0) {
        *format = CompressedFormat::kSzdd;
    } else if (got >= sizeof kCabinetSignature &&
               std::memcmp(head, kCabinetSignature, sizeof kCabinetSignature) == 0) {
        // The signature alone does not tell the two cabinet kinds apart, so the cabinet is opened.
        // One that cannot be opened counts as kOtherCabinet.
        const OpenCabinet cabinet(host);
        *format = cabinet.singleFile() != nullptr ? CompressedFormat::kSingleCabinet
                                                  : CompressedFormat::kOtherCabinet;
    } else {
        *format = CompressedFormat::kNone;
    }
    return true;
}

// Returns the character that the SZDD header keeps for the file name, whose last character is
// commonly replaced by "_" in the compressed name. '\0' stands for none, and also for a file that
// cannot be opened.
char SzddMissingChar(const std::string& host) {
    SzddPtr szdd(mspack_create_szdd_decompressor(nullptr));
    if (!szdd) {
        return '\0';
    }
    msszddd_header* header = szdd->open(szdd.get(), host.c_str());
    if (header == nullptr) {
        return '\0';
    }
    // Copied before the close, which frees the header. Only the normal format has this field.
    const char missing = header->format == MSSZDD_FMT_NORMAL ? header->missing_char : '\0';
    szdd->close(szdd.get(), header);
    return missing;
}

// Reads the size from the headers without expanding anything. *size has a meaning only when the
// result is true; for kNone it is written even when file_size fails.
bool ExpandedSize(const std::string& host, CompressedFormat format, uint64_t* size) {
    switch (format) {
        case CompressedFormat::kNone: {
            std::error_code ec;
            const auto fileSize = fs::file_size(host, ec);
            *size = fileSize;
            return !ec;
        }
        case CompressedFormat::kSzdd: {
            SzddPtr szdd(mspack_create_szdd_decompressor(nullptr));
            msszddd_header* header = szdd ? szdd->open(szdd.get(), host.c_str()) : nullptr;
            if (header == nullptr) {
                return false;
            }
            *size = static_cast<uint64_t>(header->length);
            szdd->close(szdd.get(), header);
            return true;
        }
        case CompressedFormat::kSingleCabinet: {
            const OpenCabinet cabinet(host);
            const mscabd_file* file = cabinet.singleFile();
            if (file == nullptr) {
                return false;
            }
            *size = file->length;
            return true;
        }
        case CompressedFormat::kOtherCabinet:
            return false;
    }
    return false;
}

// Replaces the target with the expanded source, or with a plain copy for kNone, and returns
// kErrorSuccess or the Windows error.
uint32_t ExpandFile(const std::string& sourceHost, CompressedFormat format,
                    const std::string& targetHost) {
    unsigned char head[1];
    size_t got = 0;
    uint32_t error = kErrorSuccess;
    // The byte itself is not used. The read shows that the source opens, so its errors are
    // reported as its own and ErrorFromMspack can put a later open error down to the target.
    // Returning here leaves the target untouched.
    if (!ReadHead(sourceHost, head, sizeof head, &got, &error)) {
        return error;
    }
    switch (format) {
        case CompressedFormat::kNone: {
            std::error_code ec;
            fs::copy_file(sourceHost, targetHost, fs::copy_options::overwrite_existing, ec);
            error = ec ? ErrorFromErrno(ec.value()) : kErrorSuccess;
            break;
        }
        case CompressedFormat::kSzdd: {
            SzddPtr szdd(mspack_create_szdd_decompressor(nullptr));
            error = szdd ? ErrorFromMspack(
                               szdd->decompress(szdd.get(), sourceHost.c_str(), targetHost.c_str()),
                               targetHost)
                         : kErrorNotEnoughMemory;
            break;
        }
        case CompressedFormat::kSingleCabinet: {
            // Must live until extract has finished, since both the file entry and the decompressor
            // belong to it.
            const OpenCabinet cabinet(sourceHost);
            mscabd_file* file = cabinet.singleFile();
            error = file == nullptr
                        ? kErrorInvalidData
                        : ErrorFromMspack(cabinet.decompressor()->extract(cabinet.decompressor(),
                                                                          file, targetHost.c_str()),
                                          targetHost);
            break;
        }
        case CompressedFormat::kOtherCabinet:
            error = kErrorInvalidData;
            break;
    }
    if (error != kErrorSuccess) {
        // Takes away a partly written target. An error of the removal is ignored so that the
        // caller gets the one that stopped the expansion.
        std::error_code ignored;
        fs::remove(targetHost, ignored);
    }
    return error;
}

}  // namespace platform::detail
