// Fuzz target of the CGF scanner: any bytes cut into lines at the line feeds (the lines of a
// section), scanned token by token to the end with the keyword table, two control names and the
// constants entered. Every token must move the scan position forward and stay inside the text,
// and its value must be the one its kind carries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CgfSectionInput.h"
#include "FuzzMachine.h"
#include "cgf/CGFControl.h"
#include "core/CStdStr.h"

namespace {

void CheckToken(int token, const ScanValue& value) {
    switch (token) {
        case kTokenNumber:
            fuzz::Require(value.number >= 0, "a number is never negative");
            break;
        case kTokenIdentifier:
        case kTokenStringLiteral:
            fuzz::Require(value.text != nullptr, "an identifier or literal carries its text");
            break;
        case kTokenFnct:
        case kTokenVar:
        case kTokenNumVar:
        case kTokenStrVar:
            fuzz::Require(value.symbol != nullptr && value.symbol->GetKind() == token,
                          "a word carries its entry, of its kind");
            break;
        default:
            fuzz::Require(token > 0 && (token <= 255 || (token >= kTokenIf && token <= kTokenCsNe)),
                          "a token is a byte or a keyword", std::to_string(token));
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput()) {
        return 0;
    }
    CGFControl driver;
    driver.Initialize({{"Path", "C:\\a"}});
    driver.SetControlNames({"List", "Ok"});
    driver.scan_begin(fuzz::SectionLines(data, size));
    const size_t length = driver.GetScanText().size();
    size_t before = driver.GetScanPosition();
    for (;;) {
        ScanValue value;
        const int token = driver.NextToken(value);
        const size_t after = driver.GetScanPosition();
        fuzz::Require(after <= length, "the scan position stays inside the text");
        if (token == kTokenEnd) {
            break;
        }
        fuzz::Require(after > before, "every token moves the scan position");
        CheckToken(token, value);
        before = after;
    }
    return 0;
}
