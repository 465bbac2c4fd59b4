/*
 * Turns the text values of a template element into typed fields: numbers, colours, style bits,
 * picture paths and texts. The setters share a few helpers that split a value at commas, read
 * leading integers and look up words in one style name table, which is filled on demand and common
 * to all records. Most malformed values end in a fallback or leave the field alone, so parsing of
 * the template can go on. Because one record is reused, Reset has to run before each element, or
 * values of the previous one would show through.
 */
#include "framework/templates/ElementProperties.h"

#include <cstdlib>
#include <limits>
#include <vector>

#include "core/ConfigFolder.h"
#include "core/DebugLog.h"
#include "core/NlsFile.h"
#include "core/PathObject.h"
#include "core/Tokenizer.h"
#include "framework/base/DpiScale.h"
#include "framework/base/FileLookup.h"
#include "framework/base/StyleNameTable.h"
#include "framework/base/SystemColour.h"
#include "framework/base/WxBridge.h"
#include "platform/FileSystem.h"
#include "platform/TestReset.h"

namespace {

constexpr const char* kLogPrefix = ElementProperties::kLogPrefix;

// Declared ahead because the two functions need each other: StyleNameStore registers this one, and
// this one empties the store.
void ForgetStyleNames();

StyleNameTable& StyleNameStore() {
    static StyleNameTable table;
    // A static local is initialised once, so the reset function is registered on the first use of
    // the table and not again on later calls.
    [[maybe_unused]] static const bool registered = platform::RegisterTestReset(&ForgetStyleNames);
    return table;
}

// The table that every record reads, filled before its first lookup.
const StyleNameTable& SharedStyleNames() {
    StyleNameTable& table = StyleNameStore();
    // Emptiness is the sign that the table must be built, which covers both the first use and the
    // use after a test reset.
    if (table.IsEmpty()) {
        StyleNameTable::Build(table);
    }
    return table;
}

// Tests switch the machine's Windows between tests: the next lookup fills the table anew.
void ForgetStyleNames() {
    // Assigns into the existing object, so references to the shared table stay valid and only its
    // contents go.
    StyleNameStore() = StyleNameTable();
}

// The comma-separated fields of a value (see the header).
std::vector<CStdStr> FieldsOf(const CStdStr& text) {
    std::vector<CStdStr> fields;
    Tokenizer(text.c_str(), ',', Tokenizer::kSkipLeadingSpace).GetAllTokens(fields);
    return fields;
}

// The decimal integer the text starts with; 0 when it starts with none.
long LeadingNumber(const CStdStr& text) {
    // strtol skips leading white space and stops at the first character that is no digit: "12px"
    // gives 12, "px" gives 0. Numbers too large for long come back as its limit.
    return std::strtol(text.c_str(), nullptr, 10);
}

// Holds the number within int instead of letting the cast change it. Where long has 64 bits,
// 3000000000 becomes 2147483647; where it has 32, strtol has already limited it.
int ToInt(long number) {
    if (number < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    if (number > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(number);
}

int LeadingInt(const CStdStr& text) {
    return ToInt(LeadingNumber(text));
}

unsigned char LowByte(const CStdStr& field) {
    // Converting to unsigned before masking gives negative numbers a defined result: 300 becomes
    // 44 and -2 becomes 254. The number is not clamped to int first.
    return static_cast<unsigned char>(static_cast<unsigned long>(LeadingNumber(field)) & 0xFF);
}

// The colour a colour number falls back to when its value has fewer than three fields.
wxColour FallbackColour(int colour) {
    switch (colour) {
        case ElementProperties::kBackgroundColour:
            return wxColour(0, 0, 0);
        case ElementProperties::kTextColour:
            return wxColour(255, 255, 255);
        case ElementProperties::kButtonFaceColour:
            return SystemColour(platform::kColorBtnFace);
        case ElementProperties::kButtonFocusColour:
            return SystemColour(platform::kColorHighlight);
        case ElementProperties::kButtonShadowColour:
            return SystemColour(platform::kColorBtnShadow);
        // SetColour has already rejected numbers out of range, so through it only
        // kButtonOutlineColour arrives here.
        default:
            return SystemColour(platform::kColorBtnHighlight);
    }
}

void LogValueError(const char* what) {
    GetDebugLog() << kLogPrefix << what << std::endl;
}

// The full path of a picture's name in the image folder, Config\Image next to the program's
// folder, and whether its extension is a name of the table (logged when not).
struct PicturePath {
    CStdStr path;
    bool formatKnown = false;
};

PicturePath PictureOf(const CStdStr& name) {
    PicturePath picture;
    const int dot = name.ReverseFind('.');
    // Used for the format check only: "icons\logo.jpg" is looked up as "JPG" and "logo" as "BMP",
    // while the path below keeps the name as written, without an added extension.
    CStdStr extension = dot < 0 ? CStdStr("BMP") : name.Mid(dot + 1);
    extension.MakeUpper();
    picture.formatKnown = SharedStyleNames().Find(extension).has_value();
    if (!picture.formatKnown) {
        GetDebugLog() << kLogPrefix << "Image format not supported: " << extension
                      << "(Filename: " << name << ")" << std::endl;
    }
    // The path is built even for an unknown format, since SetButtonImage goes on with it
    // regardless.
    PathObject path = GetConfigFolder();
    path.AppendDir("Image");
    path.SetName(name);
    picture.path = path.GetFullPath();
    return picture;
}

// Whether the picture exists. NOTE: a name is never a pattern: "*" and "?" make a name that
// Windows refuses, so such a name finds nothing.
bool PictureExists(const CStdStr& path) {
    return platform::GetFileAttributes(path) != platform::kInvalidFileAttributes;
}

void LogPictureMissing(const CStdStr& path) {
    GetDebugLog() << kLogPrefix << "Image file not found: " << path << std::endl;
}

}  // namespace

ElementProperties::ElementProperties() : buttonFocusRect(0, 0, 0, 0), position(0, 0), size(0, 0) {
    SharedStyleNames();
}

void ElementProperties::Reset(bool mainWindow) {
    for (CStdStr& image : buttonImages) {
        image.clear();
    }
    buttonTextPosition = wxPoint(0, 0);
    buttonFocusRect = wxRect(0, 0, 0, 0);
    texts_[kTitle].clear();
    colours_[kBackgroundColour] = wxColour(0, 0, 0);
    colours_[kTextColour] = wxColour(255, 255, 255);
    position = wxDefaultPosition;
    size = wxDefaultSize;
    style = mainWindow ? kDefaultFrameStyle : kDefaultStyle;
    exStyle = 0;
    image_.clear();
    texts_[kCaption].clear();
    texts_[kCaptionSelected].clear();
    texts_[kCaptionClicked].clear();
    texts_[kCaptionSelectedClicked].clear();
    sash = 0;
    mode = -1;
    forceHtml = false;
    mouseOverFocus = false;
    maxSize = 0;
    colours_[kButtonFaceColour] = SystemColour(platform::kColorBtnFace);
    // Differs on purpose of the caller's view: an element that gives no focus colour gets this
    // one, while a malformed value gets COLOR_HIGHLIGHT from FallbackColour.
    colours_[kButtonFocusColour] = SystemColour(platform::kColor3dDkShadow);
    colours_[kButtonShadowColour] = SystemColour(platform::kColorBtnShadow);
    colours_[kButtonOutlineColour] = SystemColour(platform::kColorBtnHighlight);
    mask_.clear();
    focusDotOnly = false;
    skipHighlight = false;
}

bool ElementProperties::SetPosition(CStdStr text) {
    const std::vector<CStdStr> fields = FieldsOf(text);
    // Checked before anything is assigned, so "10" leaves both coordinates alone instead of
    // changing x only.
    if (fields.size() < 2) {
        LogValueError("Position property is not defined correctly.");
        return false;
    }
    position = wxPoint(LeadingInt(fields[0]), LeadingInt(fields[1]));
    return true;
}

void ElementProperties::SetSize(CStdStr text) {
    const std::vector<CStdStr> fields = FieldsOf(text);
    // Unlike a position, a short value is not logged and does replace the earlier size.
    size = fields.size() < 2 ? wxDefaultSize : wxSize(LeadingInt(fields[0]), LeadingInt(fields[1]));
}

void ElementProperties::SetColour(int colour, CStdStr text) {
    // The number indexes colours_, so it must be within the array before either branch stores.
    if (colour < 0 || colour >= kColourCount) {
        return;
    }
    const std::vector<CStdStr> fields = FieldsOf(text);
    // "255, 0, 300" gives red 255, green 0 and blue 44; "255, 0" has two fields and gives the
    // fallback for all three parts.
    colours_[colour] = fields.size() < 3
                           ? FallbackColour(colour)
                           : wxColour(LowByte(fields[0]), LowByte(fields[1]), LowByte(fields[2]));
}

uint32_t ElementProperties::ParseStyle(const CStdStr& text) {
    // Resolved before the split, so a language reference may stand for several words joined by
    // "|".
    const CStdStr resolved = NlsFile::Resolve(text);
    std::vector<CStdStr> words;
    Tokenizer(resolved.c_str(), '|', Tokenizer::kSkipLeadingSpace).GetAllTokens(words);
    uint32_t bits = 0;
    for (CStdStr& word : words) {
        word.MakeUpper();
        if (const auto value = SharedStyleNames().Find(word)) {
            // ORing makes the order of the words and repeated words irrelevant.
            bits |= static_cast<uint32_t>(*value);
        }
    }
    return bits;
}

void ElementProperties::SetStyle(CStdStr text) {
    style = ParseStyle(text);
}

void ElementProperties::SetExStyle(CStdStr text) {
    exStyle = ParseStyle(text);
}

bool ElementProperties::SetMode(CStdStr text) {
    // The text is a by-value parameter, so upper-casing it does not touch the caller's string.
    text.MakeUpper();
    const auto value = SharedStyleNames().Find(text);
    if (!value) {
        return false;
    }
    mode = *value;
    return true;
}

void ElementProperties::SetSash(CStdStr text) {
    sash = LeadingInt(text);
    const float scale = GetDpiScale();
    // Only a scaled screen changes the number: at a factor of 1.5, a sash of 100 becomes 150.
    if (IsDpiScaled(scale)) {
        sash = ScaleToDpi(sash, scale);
    }
}

void ElementProperties::SetMaxSize(CStdStr text) {
    maxSize = LeadingInt(text);
}

void ElementProperties::SetButtonTextPosition(CStdStr text) {
    const std::vector<CStdStr> fields = FieldsOf(text);
    if (fields.size() < 2) {
        LogValueError("Button Text Position property is not defined correctly.");
        return;
    }
    buttonTextPosition = wxPoint(LeadingInt(fields[0]), LeadingInt(fields[1]));
}

void ElementProperties::SetButtonFocusRect(CStdStr text) {
    const std::vector<CStdStr> fields = FieldsOf(text);
    if (fields.size() < 4) {
        LogValueError("Button Focus Rect property is not defined correctly.");
        return;
    }
    buttonFocusRect = wxRect(LeadingInt(fields[0]), LeadingInt(fields[1]), LeadingInt(fields[2]),
                             LeadingInt(fields[3]));
}

bool ElementProperties::SetImage(CStdStr text) {
    const PicturePath picture = PictureOf(text);
    // Returns before image_ is assigned, which is why an unknown format keeps the earlier picture
    // while a missing file below loses it.
    if (!picture.formatKnown) {
        return false;
    }
    image_ = picture.path;
    if (PictureExists(image_)) {
        return true;
    }
    LogPictureMissing(image_);
    // Cleared after the log line, because that line reads the path from image_.
    image_.clear();
    return false;
}

void ElementProperties::SetButtonImage(int image, CStdStr text) {
    if (image < 0 || image >= kButtonImageCount) {
        return;
    }
    const PicturePath picture = PictureOf(text);
    // The path is tested while still local, so the earlier button picture survives a missing file.
    // The format result is not consulted; PictureOf has logged it.
    if (!PictureExists(picture.path)) {
        LogPictureMissing(picture.path);
        return;
    }
    buttonImages[image] = picture.path;
}

bool ElementProperties::SetTextFile(CStdStr text) {
    PathObject path(text);
    // Stays true for a path that has a folder, so such a path goes straight to loading without a
    // search.
    bool placed = true;
    if (!path.HasDir()) {
        const PathObject config = GetConfigFolder();
        const PathObject package = PathObject::FolderOf(config.GetDir());
        // The order decides which file wins when both folders hold the name: with the
        // configuration in C:\A\config, that folder comes before C:\A.
        placed = LocateFileInDirs(path, {config.GetDir(), package.GetDir()});
    }
    if (placed) {
        // Emptied before loading, so a file that cannot be read leaves no old caption; it then
        // falls through to the same log line as a name not found.
        texts_[kCaption].clear();
        if (LoadTextFile(path.GetFullPath(), texts_[kCaption])) {
            return true;
        }
    }
    GetDebugLog() << kLogPrefix << "Text file not found:" << text << std::endl;
    return false;
}

void ElementProperties::SetText(int number, CStdStr text) {
    if (number < 0 || number >= kTextCount) {
        return;
    }
    // Trimmed before resolving, so white space at the start of the resolved text is kept.
    text.TrimLeft();
    texts_[number] = NlsFile::Resolve(text);
}

void ElementProperties::SetWildcard(CStdStr text) {
    wildcard_ = NlsFile::Resolve(text);
}

wxString ElementProperties::GetImage() const {
    return image_.empty() ? wxString() : ToWxPath(image_);
}
