// LanguageGridData: the grid data of the components that do not support the user's language, and
// GetLanguageSupported, the reader of the component and language list install.clm behind it.
//
// install.clm lies in the configuration folder (GetConfigFolder) and has INI syntax:
//
//   [Components]          ; one key per component, in the order to list them
//   Fax=en,fr             ; (the values are not read)
//   [Fax]
//   Languages=en, fr      ; the language codes the component supports
//   SkipFlag=HKLM,Software\Vantrel\Fax,Installed   ; optional: root, key, value name
//
// A component whose SkipFlag names a registry value of this computer that exists and holds data
// does not apply here and is left out. Nothing is cached: every fill reads the file and the
// registry again. GUI thread only.
#pragma once

#include <vector>

#include "core/CStdStr.h"
#include "framework/controldata/GridData.h"

// Appends "<component>=<its Languages value>" to out for each component of install.clm that
// applies to this computer, in the order of the keys of [Components]; out is not emptied first.
// Logs each component's name, each component skipped, a SkipFlag that is not three fields, and a
// missing file ("LanguageBoxData::GetLanguageSupported: ..."); a component without a section of
// its own, or with an empty one, is left out.
void GetLanguageSupported(std::vector<CStdStr>& out);

class LanguageGridData : public GridData {
  public:
    LanguageGridData() = default;

    // Replaces the rows: one per component of GetLanguageSupported whose languages do not
    // include the current language (NlsFile::GetLanguage, ignoring case), as
    //   <text of "Components.<name>">;<language names joined by "|">;<name>
    // with each code's name from the language table (empty for a code the table lacks).
    void Fill() override;
};
