#include "core/DebugLog.h"

#include <cstdio>
#include <ctime>
#include <memory>

#include "platform/Clock.h"
#include "platform/ErrorText.h"
#include "platform/Machine.h"
#include "platform/TestReset.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The hyphens between the corners of the header box's borders (73 characters each).
constexpr std::size_t kBorderHyphens = 71;

const char kHeaderTimeFormat[] = "%A, %B %d, %Y %X";

}  // namespace

// ---- DebugBufLog ----

void DebugBufLog::SetFileName(const CStdStr& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    path_ = path;
}

CStdStr DebugBufLog::GetFileName() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return CStdStr(path_);
}

DebugBufLog::int_type DebugBufLog::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return c;
    }
    const char ch = traits_type::to_char_type(c);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = lines_.try_emplace(std::this_thread::get_id()).first;
    it->second.push_back(ch);
    if (ch == '\n') {
        // Text finished while no path is set is discarded here as well.
        appendToFile(it->second);
        lines_.erase(it);
    }
    return c;
}

int DebugBufLog::sync() {
    flushLine();
    return 0;
}

void DebugBufLog::flushLine() {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = lines_.find(std::this_thread::get_id());
    if (it == lines_.end()) {
        return;
    }
    appendToFile(it->second);
    lines_.erase(it);
}

void DebugBufLog::FlushAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto own = lines_.find(std::this_thread::get_id());
    // Other threads' pending texts first, each ended as a line of its own, so that none of them
    // runs into the next; the calling thread's text last, as it stands.
    for (auto it = lines_.begin(); it != lines_.end(); ++it) {
        if (it != own) {
            appendToFile(it->second + '\n');
        }
    }
    if (own != lines_.end()) {
        appendToFile(own->second);
    }
    lines_.clear();
}

void DebugBufLog::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    path_.clear();
    lines_.clear();
}

void DebugBufLog::appendToFile(const std::string& text) {
    if (text.empty() || path_.empty()) {
        return;
    }
    std::unique_ptr<std::FILE, FileCloser> file(
        std::fopen(platform::HostPath(path_).c_str(), "ab"));
    if (!file) {
        return;
    }
    std::string out;
    out.reserve(text.size() + 2);
    for (char ch : text) {
        if (ch == '\n') {
            out.push_back('\r');
        }
        out.push_back(ch);
    }
    std::fwrite(out.data(), 1, out.size(), file.get());
}

// ---- DebugLog ----

DebugLog::DebugLog() : std::ostream(nullptr) {
    // rdbuf() also clears the badbit that the null buffer set.
    rdbuf(&buf_);
}

DebugLog::~DebugLog() {
    buf_.FlushAll();
}

void DebugLog::SetFileName(const CStdStr& path) {
    buf_.SetFileName(path);
}

CStdStr DebugLog::GetFileName() const {
    return buf_.GetFileName();
}

void DebugLog::WriteHeader(const CStdStr& name, const CStdStr& version, const CStdStr& line3,
                           const CStdStr& line4) {
    *this << "*" << std::endl;
    *this << '/' << std::string(kBorderHyphens, '-') << '\\' << std::endl;
    *this << "| " << GetTimeString(kHeaderTimeFormat) << std::endl;
    *this << "| " << name << std::endl;
    *this << "| Version: " << version << std::endl;
    *this << "| " << line3 << std::endl;
    *this << "| " << line4 << std::endl;
    *this << '\\' << std::string(kBorderHyphens, '-') << '/' << std::endl;
}

void DebugLog::WriteFooter(const CStdStr& name) {
    *this << "* Finished " << name << " : " << GetTimeString(kHeaderTimeFormat) << std::endl;
}

void DebugLog::ResetForTests() {
    DebugLog& log = GetDebugLog();
    log.buf_.Reset();
    log.testMode_ = false;
    log.clear();
}

DebugLog& GetDebugLog() {
    static DebugLog log;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&DebugLog::ResetForTests);
    return log;
}

// ---- Text helpers ----

CStdStr GetSystemErrorText(uint32_t code) {
    CStdStr text(platform::SystemErrorText(code));
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

CStdStr GetTimeString(const CStdStr& format) {
    tzset();
    const std::time_t now = platform::Clock::Now();
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return CStdStr();
    }
    char buffer[256];
    const std::size_t n = std::strftime(buffer, sizeof(buffer), format.c_str(), &local);
    return CStdStr(buffer, n);
}
