/*
 * Holds remembered texts in one set for the whole process, and finds a text there only when it
 * matches in full, not in part.
 */
#include "framework/controls/PasswordText.h"

#include <set>

#include "platform/TestReset.h"

namespace {

std::set<CStdStr>& Texts() {
    static std::set<CStdStr> texts;
    // Initialised once, on first use, so repeated calls do not register the reset again.
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&ForgetPasswordBoxTexts);
    return texts;
}

}  // namespace

void RememberPasswordBoxText(const CStdStr& text) {
    if (!text.empty()) {
        Texts().insert(text);
    }
}

bool IsPasswordBoxText(const CStdStr& text) {
    return Texts().count(text) != 0;
}

void ForgetPasswordBoxTexts() {
    Texts().clear();
}
