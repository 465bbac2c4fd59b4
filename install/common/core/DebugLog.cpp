#include "core/DebugLog.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <utility>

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

// One thread's stream onto the log: its format and its partly written line. Used by its thread
// only, except by FlushAll and Reset, which run while no thread writes. Characters come one at a
// time (no put area); a line feed hands the line to the log's writer and restores the default
// format, so that a manipulator holds until the end of its line.
class DebugBufLog::ThreadLine final : public std::streambuf {
  public:
    explicit ThreadLine(DebugBufLog& log) : log_(log), stream_(this) {}

    std::ostream& Stream() { return stream_; }

    void Put(char ch) {
        line_.push_back(ch);
        if (ch == '\n') {
            Flush();
            ResetFormat();
        }
    }

    // Hands the pending text to the log's writer and forgets it.
    void Flush() {
        if (!line_.empty()) {
            log_.writeLine(line_);
            line_.clear();
        }
    }

    // Takes the pending text away without writing it.
    std::string TakeText() { return std::exchange(line_, std::string()); }

    void ResetFormat() {
        stream_.flags(std::ios_base::dec | std::ios_base::skipws);
        stream_.width(0);
        stream_.precision(6);
        stream_.fill(' ');
    }

    void ResetState() { stream_.clear(); }

  protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            Put(traits_type::to_char_type(c));
        }
        return c;
    }
    int sync() override {
        Flush();
        return 0;
    }

  private:
    DebugBufLog& log_;
    std::string line_;
    std::ostream stream_;
};

DebugBufLog::DebugBufLog() = default;

DebugBufLog::~DebugBufLog() = default;

void DebugBufLog::SetFileName(const CStdStr& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    path_ = path;
    if (holding_) {
        holding_ = false;
        for (const std::string& line : std::exchange(held_, {})) {
            appendToFile(line);
        }
    }
}

void DebugBufLog::StartHolding() {
    std::lock_guard<std::mutex> lock(mutex_);
    holding_ = true;
}

bool DebugBufLog::IsHolding() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return holding_;
}

CStdStr DebugBufLog::GetFileName() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return CStdStr(path_);
}

std::ostream& DebugBufLog::ThreadStream() {
    return threadLine().Stream();
}

DebugBufLog::ThreadLine& DebugBufLog::threadLine() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::unique_ptr<ThreadLine>& line = threads_[std::this_thread::get_id()];
    if (!line) {
        line = std::make_unique<ThreadLine>(*this);
    }
    return *line;
}

DebugBufLog::int_type DebugBufLog::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        threadLine().Put(traits_type::to_char_type(c));
    }
    return c;
}

int DebugBufLog::sync() {
    threadLine().Flush();
    return 0;
}

void DebugBufLog::writeLine(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (holding_) {
        if (held_.size() < kHoldLimit) {
            held_.push_back(text);
        }
        return;
    }
    // Text finished while no path is set is discarded here as well.
    appendToFile(text);
}

void DebugBufLog::FlushAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto own = threads_.find(std::this_thread::get_id());
    // Other threads' pending texts first, each ended as a line of its own, so that none of them
    // runs into the next; the calling thread's text last, as it stands.
    for (auto it = threads_.begin(); it != threads_.end(); ++it) {
        if (it != own) {
            const std::string text = it->second->TakeText();
            if (!text.empty()) {
                appendToFile(text + '\n');
            }
        }
    }
    if (own != threads_.end()) {
        appendToFile(own->second->TakeText());
    }
}

void DebugBufLog::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    path_.clear();
    holding_ = false;
    held_.clear();
    for (auto& [id, line] : threads_) {
        line->TakeText();
        line->ResetFormat();
        line->ResetState();
    }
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
