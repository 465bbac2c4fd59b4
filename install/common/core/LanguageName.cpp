#include "core/LanguageName.h"

#include "core/ConfigFolder.h"
#include "core/FileOp.h"
#include "core/TextFile.h"

namespace {

constexpr char kLanguageFolder[] = "NLS";
constexpr char kConversionFile[] = "LangConv.ini";
constexpr char kLocaleSection[] = "LocaleToName";

}  // namespace

CStdStr LocaleToLanguageName(const CStdStr& locale) {
    PathObject file = GetConfigFolder();
    file.AppendDir(kLanguageFolder);
    file.SetName(kConversionFile);
    // Most packages have no such file; its absence is no fault worth a log line.
    if (!FileOp::FileExists(file)) {
        return locale;
    }
    CStdStr name;
    if (QuickReadIniString(file.GetFullPath(), kLocaleSection, locale, name) && !name.empty()) {
        return name;
    }
    return locale;
}
