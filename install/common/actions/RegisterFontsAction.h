// RegisterFontsAction: a "RegisterFont" line, one font file (or every file a wildcard source
// matches) copied, added to the session's font table and registered under the Fonts key, so that
// Windows loads it at every start.
//
// Fields after the keyword (padded with empty fields to two, cut to two): source (its name may
// hold "*"), destination (a file, or a folder ending in "\").
//
// The copy is a File action's COPY of source and destination, which logs each copied file for the
// running component. Each font is then read and added from its installed copy: its name is the
// family name of the font's naming table (FontNameTable), followed by a blank and the subfamily
// unless that is "Regular" (any case); a font without a family name is not registered. The
// registration is a registry ADD of the value named after the font, holding the installed file's
// name (REG_SZ), under HKLM "SOFTWARE\Microsoft\Windows NT\CurrentVersion\Fonts" (the 9x family:
// "SOFTWARE\Microsoft\Windows\CurrentVersion\Fonts"); the uninstall log records that value.
// No font-change message is broadcast.
#pragma once

#include <vector>

#include "actions/RegistryAction.h"
#include "core/CStdStr.h"

class RegisterFontsAction : public RegistryAction {
  public:
    // From the line's fields (consumed); weight 1.
    explicit RegisterFontsAction(std::vector<CStdStr>& fields);
    ~RegisterFontsAction() override;

    // Copies and registers; for a wildcard source true once anything matched, whatever each
    // registration gave; for one file the registration's result.
    bool Perform() override;
    // The source and the destination (ignoring case): the font name is read from what they
    // install.
    void DescribeEffect(ActionEffect& effect) const override;

    // The text of the font file's first name record of the id with a text (platform 0 and 3
    // strings decoded from UTF-16BE); true when a record of the id exists, even with an empty
    // text. text is emptied first.
    virtual bool GetFontInfoFromFile(const CStdStr& path, int nameId, CStdStr& text);
    // The font's name as above; empty when the font has no family name.
    virtual void GetFontName(const CStdStr& path, CStdStr& fontName);
    // Adds the font file to the session's font table and writes the Fonts value fontName =
    // fileName; false (logged) for an empty font name, a font that cannot be added or a value that
    // cannot be written.
    virtual bool RegisterFont(const CStdStr& path, const CStdStr& fileName,
                              const CStdStr& fontName);

    const CStdStr& GetFontNameMember() const { return fontName_; }

  private:
    // Reads and registers the installed copy of the source file of that name.
    bool registerInstalled(const CStdStr& sourceName, bool wildcard);

    CStdStr source_;
    CStdStr fontName_;
    CStdStr destination_;
};
