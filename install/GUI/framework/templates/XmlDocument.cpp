/*
 * Reads an XML file through expat into a tree of elements. The constructor prepares the parser,
 * Parse opens the file once and Load feeds it in blocks, while expat calls the static handlers,
 * which reach the document through the user data pointer. They hang each new element under
 * current_, the innermost open one, and step back to its parent at the end tag. Limits on file
 * size, nesting and kept bytes end the parse early; the tree built up to then is still returned.
 */
#include "framework/templates/XmlDocument.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "core/DebugLog.h"
#include "platform/FileSystem.h"
#include "platform/Machine.h"

namespace {

// unique_ptr does not call its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The stream's buffer: many blocks a read of the disk.
constexpr size_t kReadBuffer = 64 * 1024;

// The white space of XML character data.
bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsAllSpace(const char* characters, int length) {
    for (int i = 0; i < length; ++i) {
        if (!IsXmlSpace(characters[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

// A block size of 0 means the default. One byte more than the largest file is enough to notice an
// oversized file in a single read, so larger blocks are cut to that.
XmlDocument::XmlDocument(const CStdStr& fileName, size_t blockSize)
    : blockSize_(blockSize == 0 ? kBlockSize : std::min<size_t>(blockSize, kMaxFileBytes + 1)) {
    CreateParser(fileName);
}

XmlDocument::~XmlDocument() = default;

bool XmlDocument::CreateParser(const CStdStr& fileName) {
    ready_ = true;
    fileName_ = fileName;
    parser_.reset(XML_ParserCreate(nullptr));
    if (!parser_) {
        ready_ = false;
        return false;
    }
    XML_SetStartElementHandler(parser_.get(), &XmlDocument::OnStartElement);
    XML_SetEndElementHandler(parser_.get(), &XmlDocument::OnEndElement);
    XML_SetCharacterDataHandler(parser_.get(), &XmlDocument::OnCharacterData);
    XML_SetUserData(parser_.get(), this);
    return true;
}

// Returns the root, or null if there is none. Once the file has been opened, later calls return
// the same tree, even a partial one; parsedWhole_ tells whether Load succeeded. A file that is
// missing or cannot be opened leaves parsed_ false, so a later call tries again.
XmlElement* XmlDocument::Parse() {
    if (parsed_) {
        return root_;
    }
    if (!ready_ || fileName_.empty()) {
        return nullptr;
    }
    const uint32_t attributes = platform::GetFileAttributes(fileName_);
    if (attributes == platform::kInvalidFileAttributes ||
        (attributes & platform::kFileAttributeDirectory) != 0) {
        return nullptr;
    }
    const std::unique_ptr<std::FILE, FileClose> file(
        std::fopen(platform::HostPath(fileName_).c_str(), "rb"));
    if (!file) {
        GetDebugLog() << "XmlDocument::Load: " << fileName_ << ": the file cannot be opened"
                      << std::endl;
        return nullptr;
    }
    // The reads of one block each need not each reach the disk.
    std::setvbuf(file.get(), nullptr, _IOFBF, kReadBuffer);
    parsed_ = true;
    parsedWhole_ = Load(file.get());
    // Elements whose end tag never came keep the text read so far.
    for (XmlElement* open = current_; open != nullptr; open = open->parent_) {
        FinishText(*open);
    }
    current_ = nullptr;
    return root_;
}

bool XmlDocument::Load(std::FILE* file) {
    XML_Parser parser = parser_.get();
    uint64_t total = 0;
    for (;;) {
        void* buffer = XML_GetBuffer(parser, static_cast<int>(blockSize_));
        if (buffer == nullptr) {
            LogFault(XML_ErrorString(XML_GetErrorCode(parser)));
            return false;
        }
        const size_t read = std::fread(buffer, 1, blockSize_, file);
        // Has to come before the short-read test, or a read error would pass for the end of the
        // file.
        if (std::ferror(file)) {
            LogFault("the file cannot be read");
            return false;
        }
        total += read;
        if (total > kMaxFileBytes) {
            LogFault("the file is larger than " + std::to_string(kMaxFileBytes) + " bytes");
            return false;
        }
        // A short read is the end of the file: that call tells expat so.
        const bool last = read < blockSize_;
        // A file that fills its last block exactly takes one more round: 8 bytes in blocks of 4
        // are read as 4, 4 and 0, and the empty read ends the parse.
        if (XML_ParseBuffer(parser, static_cast<int>(read), last) != XML_STATUS_OK) {
            // After a stop, expat's own error says only that parsing was aborted, so the stored
            // reason is logged instead.
            LogFault(stopped_ ? stopReason_ : CStdStr(XML_ErrorString(XML_GetErrorCode(parser))));
            return false;
        }
        if (last) {
            return true;
        }
    }
}

void XmlDocument::LogFault(const CStdStr& what) const {
    uint64_t line = stopLine_;
    uint64_t column = stopColumn_;
    if (!stopped_) {
        line = XML_GetCurrentLineNumber(parser_.get());
        // Expat counts columns from 0, the log from 1.
        column = XML_GetCurrentColumnNumber(parser_.get()) + 1;
    }
    GetDebugLog() << "XmlDocument::Load: " << fileName_ << ": line " << line << ", column "
                  << column << ": " << what << std::endl;
}

// Called from within the handlers, it notes the position while expat still stands at the element
// or text concerned. XML_FALSE makes the stop final, so XML_ParseBuffer reports an error and Load
// ends.
void XmlDocument::Stop(const CStdStr& reason) {
    stopped_ = true;
    stopReason_ = reason;
    stopLine_ = XML_GetCurrentLineNumber(parser_.get());
    stopColumn_ = XML_GetCurrentColumnNumber(parser_.get()) + 1;
    XML_StopParser(parser_.get(), XML_FALSE);
}

bool XmlDocument::Keep(size_t bytes) {
    keptBytes_ += bytes;
    if (keptBytes_ <= kMaxKeptBytes) {
        return true;
    }
    Stop("the file holds more than " + std::to_string(kMaxKeptBytes) +
         " bytes of names, values and text");
    return false;
}

void XmlDocument::OnStartElement(void* userData, const XML_Char* name,
                                 const XML_Char** attributes) {
    auto& document = *static_cast<XmlDocument*>(userData);
    // NOTE: expat may still call a handler or two after a stop; they change nothing.
    if (document.stopped_) {
        return;
    }
    if (document.depth_ >= kMaxDepth) {
        document.Stop("elements are nested more than " + std::to_string(kMaxDepth) + " deep");
        return;
    }
    // Built apart from the tree, so an element refused by Keep leaves no trace in it.
    XmlElement element;
    element.name_ = name;
    size_t bytes = element.name_.size();
    // Expat passes names and values in turn, ended by a null name.
    for (const XML_Char** pair = attributes; pair[0] != nullptr; pair += 2) {
        CStdStr attribute(pair[0]);
        bytes += attribute.size();
        CStdStr& value = element.attributes_[std::move(attribute)];
        value = pair[1];
        bytes += value.size();
    }
    if (!document.Keep(bytes)) {
        return;
    }
    element.parent_ = document.current_;
    // The tree holds plain pointers into elements_, which owns the elements, so its container must
    // not move them as it grows.
    XmlElement* added = &document.elements_.emplace_back(std::move(element));
    if (document.current_ != nullptr) {
        document.current_->children_.push_back(added);
    } else if (document.root_ == nullptr) {
        document.root_ = added;
    }
    document.current_ = added;
    ++document.depth_;
}

void XmlDocument::OnEndElement(void* userData, const XML_Char* /*name*/) {
    auto& document = *static_cast<XmlDocument*>(userData);
    if (document.stopped_ || document.current_ == nullptr) {
        return;
    }
    FinishText(*document.current_);
    document.current_ = document.current_->parent_;
    --document.depth_;
}

void XmlDocument::OnCharacterData(void* userData, const XML_Char* characters, int length) {
    auto& document = *static_cast<XmlDocument*>(userData);
    if (document.stopped_ || document.current_ == nullptr || length <= 0) {
        return;
    }
    // Expat may deliver one text in several calls, so the pieces are appended. Text around a child
    // is joined as well: x<b/>y gives "xy".
    CStdStr& text = document.current_->text_;
    // White space before the first other character is trimmed anyway.
    if (text.empty() && IsAllSpace(characters, length)) {
        return;
    }
    if (document.Keep(static_cast<size_t>(length))) {
        text.append(characters, static_cast<size_t>(length));
    }
}

// Trims the text and turns each run of white space holding a line feed into one blank, in place: "
// a \n\n  b  c " becomes "a b  c", the two blanks before c staying because no line feed is among
// them. A run is at least one character long, so the write position never passes the read
// position.
void XmlDocument::FinishText(XmlElement& element) {
    CStdStr& text = element.text_;
    char* const data = text.data();
    size_t end = text.size();
    while (end > 0 && IsXmlSpace(data[end - 1])) {
        --end;
    }
    size_t from = 0;
    while (from < end && IsXmlSpace(data[from])) {
        ++from;
    }
    // Moves the text between the line-broken runs of white space forward, each run becoming one
    // blank; the text between them is moved whole.
    size_t to = 0;
    for (;;) {
        const void* found = std::memchr(data + from, '\n', end - from);
        if (found == nullptr) {
            break;
        }
        const size_t lineFeed = static_cast<const char*>(found) - data;
        size_t runStart = lineFeed;
        while (runStart > from && IsXmlSpace(data[runStart - 1])) {
            --runStart;
        }
        size_t runEnd = lineFeed + 1;
        while (runEnd < end && IsXmlSpace(data[runEnd])) {
            ++runEnd;
        }
        // Source and target may overlap, which move allows and copy does not.
        CStdStr::traits_type::move(data + to, data + from, runStart - from);
        to += runStart - from;
        data[to++] = ' ';
        from = runEnd;
    }
    CStdStr::traits_type::move(data + to, data + from, end - from);
    text.resize(to + end - from);
}
