/*
 * Installs fonts in three steps: a FileAction copies the source, the font's name is read from the
 * installed copy, and the font is added to the session and written to the registry. Perform()
 * chooses between one file and a wildcard and hands each file to registerInstalled(), which works
 * out its path, calls GetFontName() and passes the result to RegisterFont(). An empty font name is
 * the signal between these steps that a file cannot be registered. The registry write uses the
 * inherited parseFields() and addKey().
 */
#include "actions/RegisterFontsAction.h"

#include <ostream>
#include <string>

#include "actions/ActionEffect.h"
#include "actions/FileAction.h"
#include "core/DebugLog.h"
#include "core/FileFinder.h"
#include "core/FileOp.h"
#include "core/FontNameTable.h"
#include "core/PathObject.h"
#include "platform/AsciiText.h"
#include "platform/Fonts.h"

namespace {

constexpr size_t kFieldCount = 2;
constexpr int kFamilyId = 1;
constexpr int kSubfamilyId = 2;

}  // namespace

RegisterFontsAction::RegisterFontsAction(std::vector<CStdStr>& fields) {
    SetWeight(1);
    fields.resize(kFieldCount);
    source_ = fields[0];
    destination_ = fields[1];
    fields.clear();
}

RegisterFontsAction::~RegisterFontsAction() = default;

void RegisterFontsAction::DescribeEffect(ActionEffect& effect) const {
    effect.Name(source_).Name(destination_);
}

bool RegisterFontsAction::Perform() {
    std::vector<CStdStr> fields = {"COPY", source_, destination_};
    FileAction copy(fields);
    const bool wildcard = source_.Find('*') >= 0;
    FileFinder finder{PathObject(source_)};
    // For a single file the copy's own result is not used: what counts is whether the installed
    // file can be registered. The finder's name is passed on, or an empty one when the source does
    // not exist.
    if (!wildcard) {
        copy.Perform();
        return registerInstalled(finder.HasEntry() ? finder.GetName() : CStdStr(), false);
    }
    if (!finder.HasEntry()) {
        GetDebugLog() << "RegisterFontsAction::Perform: Source path is invalid: " << source_
                      << std::endl;
        return false;
    }
    copy.Perform();
    for (; finder.HasEntry(); finder.Next()) {
        if (finder.IsDots() || (finder.GetAttributes() & platform::kFileAttributeDirectory) != 0) {
            continue;
        }
        // The result is dropped on purpose, so one file without a font name does not stop the
        // others.
        registerInstalled(finder.GetName(), true);
    }
    return true;
}

bool RegisterFontsAction::registerInstalled(const CStdStr& sourceName, bool wildcard) {
    // Where the copy put the file: a wildcard copies into the destination folder; one file goes
    // to the destination, under the source's name when the destination is a folder.
    CStdStr installed;
    if (wildcard) {
        // Plain joining, so the destination must end in a backslash: "C:\WINDOWS\Fonts\" and
        // "a.ttf" give "C:\WINDOWS\Fonts\a.ttf".
        installed = destination_ + sourceName;
    } else {
        PathObject target(destination_);
        if (!target.HasName()) {
            target.SetName(sourceName);
        }
        // A source that does not exist fails its registration on its own path.
        installed = sourceName.empty() ? source_ : target.GetFullPath();
    }
    GetFontName(installed, fontName_);
    return RegisterFont(installed, PathObject(installed).GetName(), fontName_);
}

bool RegisterFontsAction::GetFontInfoFromFile(const CStdStr& path, int nameId, CStdStr& text) {
    text.clear();
    if (path.empty()) {
        // NOTE: no line end; the text joins the next line of the log.
        GetDebugLog() << "RegisterFontsAction::GetFontInfoFromFile: fontFile is NULL.  Can't "
                         "continue. ";
        return false;
    }
    std::string bytes;
    if (!FontNameTable::ReadFile(path, bytes)) {
        return false;
    }
    const FontNameTable::Result result =
        FontNameTable::Find(bytes, static_cast<uint16_t>(nameId), text);
    // A record with an empty text counts as found, so a caller that needs a name must test text,
    // not the result.
    return result == FontNameTable::Result::kFound || result == FontNameTable::Result::kEmpty;
}

void RegisterFontsAction::GetFontName(const CStdStr& path, CStdStr& fontName) {
    CStdStr family;
    CStdStr subfamily;
    // Both results can be ignored because the text is emptied first: an unreadable file simply
    // leaves the family empty.
    GetFontInfoFromFile(path, kFamilyId, family);
    GetFontInfoFromFile(path, kSubfamilyId, subfamily);
    fontName = family;
    // "Example Sans" with "Bold" gives "Example Sans Bold", while "REGULAR" adds nothing. Without
    // a family the subfamily is left out too, so the name stays empty for RegisterFont() to
    // refuse.
    if (!family.empty() && !platform::EqualIgnoringCase(subfamily, "Regular")) {
        fontName += " " + subfamily;
    }
}

bool RegisterFontsAction::RegisterFont(const CStdStr& path, const CStdStr& fileName,
                                       const CStdStr& fontName) {
    // A font without a family name is not added: its value would be the Fonts key's default.
    const bool unnamed = fontName.empty() && FileOp::FileExists(PathObject(path));
    if (unnamed) {
        GetDebugLog() << "RegisterFontsAction::RegisterFont: no family name in the font file "
                      << path << "." << std::endl;
        return false;
    }
    // The name is tested first, so a missing file never reaches AddFontResource().
    if (fontName.empty() || platform::AddFontResource(path) == 0) {
        GetDebugLog() << "RegisterFontsAction::RegisterFont: failed to add font resource."
                      << std::endl;
        return false;
    }
    // These are the fields of a registry "add" line. addKey() takes no arguments and relies on
    // parseFields() having run for this font.
    std::vector<CStdStr> fields = {"add",    "HKLM", CStdStr(std::string(platform::FontsKey())),
                                   fontName, "STR",  fileName};
    parseFields(fields);
    if (!addKey()) {
        GetDebugLog() << "RegisterFontsAction::Perform: failed to make the registry  entry for "
                         "the font "
                      << fontName << "." << std::endl;
        return false;
    }
    return true;
}
