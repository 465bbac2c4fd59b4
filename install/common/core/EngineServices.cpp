/*
 * Passes the engine's working-directory texts on to SystemPath and ranks install-script versions
 * by walking two lists of dot-separated fields in step.
 */
#include "core/EngineServices.h"

#include <cstdlib>
#include <vector>

#include "core/StringConv.h"
#include "core/SystemPath.h"
#include "core/Tokenizer.h"

extern "C" void SetWorkingDirA(const char* path) {
    SystemPath::SetWorkingDir(FromNarrow(path));
}

extern "C" void SetWorkingDirW(const wchar_t* path) {
    SystemPath::SetWorkingDir(FromWide(path));
}

int CompareScriptVersion(const CStdStr& version, const CStdStr& reference) {
    std::vector<CStdStr> versionFields;
    std::vector<CStdStr> referenceFields;
    Tokenizer(version.c_str(), '.', 0).GetAllTokens(versionFields);
    Tokenizer(reference.c_str(), '.', 0).GetAllTokens(referenceFields);
    for (size_t i = 0;; ++i) {
        // Both end checks come before the fields are read, so neither list is indexed past its
        // end.
        if (i == versionFields.size()) {
            return i < referenceFields.size() ? -1 : 0;
        }
        if (i == referenceFields.size()) {
            return 1;
        }
        // A field without leading digits reads as 0, so "10.b" equals "10.0".
        const int mine = std::atoi(versionFields[i].c_str());
        const int theirs = std::atoi(referenceFields[i].c_str());
        if (mine != theirs) {
            return mine < theirs ? -1 : 1;
        }
    }
}
