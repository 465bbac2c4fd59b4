// Test support for CGF sections: a driver with a few script functions whose calls the tests
// observe, a machine of its own, and the script log's messages.
#pragma once

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "cgf/CGFControl.h"
#include "core/DebugLogger.h"
#include "core/testsupport/SystemTestSupport.h"

namespace cgftest {

// What the test functions saw and what they give back.
struct Calls {
    std::vector<std::vector<CStdStr>> arguments;  // of f, one entry per call
    std::map<CStdStr, CStdStr> outputs;           // what f and g store
    int result = 87;                              // what f returns
    int counted = 0;                              // calls of Count
    CGFControl* driver = nullptr;                 // the driver RunSection parses with
    std::vector<CStdStr> section;                 // what RunSection parses
};

inline Calls& TheCalls() {
    static Calls calls;
    return calls;
}

inline int F(std::vector<CStdStr>& args, std::map<CStdStr, CStdStr>& out) {
    TheCalls().arguments.push_back(args);
    out = TheCalls().outputs;
    return TheCalls().result;
}

inline int G(std::vector<CStdStr>& args, std::map<CStdStr, CStdStr>& out) {
    out = TheCalls().outputs;
    return 0;
}

inline int Zero(std::vector<CStdStr>&, std::map<CStdStr, CStdStr>&) {
    return 0;
}

inline int Count(std::vector<CStdStr>&, std::map<CStdStr, CStdStr>&) {
    return ++TheCalls().counted;
}

// Runs a section with the same driver, as a script function that runs a section does.
inline int RunSection(std::vector<CStdStr>&, std::map<CStdStr, CStdStr>&) {
    TheCalls().driver->Parse(TheCalls().section, false);
    return 0;
}

// The same as the first run of a chain, as an event's section run is.
inline int RunChain(std::vector<CStdStr>&, std::map<CStdStr, CStdStr>&) {
    TheCalls().driver->StartChain();
    TheCalls().driver->Parse(TheCalls().section, false);
    return 0;
}

inline bool RegisterTestFunctions(ScriptFunctionMap& functions) {
    functions.insert({"f", F});
    functions.insert({"g", G});
    functions.insert({"Zero", Zero});
    functions.insert({"Count", Count});
    functions.insert({"RunSection", RunSection});
    functions.insert({"RunChain", RunChain});
    return true;
}

// The messages of script-log lines of categories 0 and 1, without time and source.
inline std::vector<std::string> ScriptMessages(const std::vector<std::string>& lines) {
    static const std::regex prefix("^.*?: [^:]+:[A-Za-z:_]+\\([0-9]+\\): ");
    std::vector<std::string> messages;
    for (const std::string& line : lines) {
        messages.push_back(
            std::regex_replace(line, prefix, "", std::regex_constants::format_first_only));
    }
    return messages;
}

// The driver's variable's number; -99999 when it is no number.
inline int NumberOf(const CGFControl& driver, const char* name) {
    const TokenValue* symbol = driver.FindSymbol(name);
    return symbol != nullptr && symbol->GetKind() == kTokenNumVar ? symbol->GetNumber() : -99999;
}

// The driver's variable's text; "<none>" when it is no text.
inline std::string TextOf(const CGFControl& driver, const char* name) {
    const TokenValue* symbol = driver.FindSymbol(name);
    return symbol != nullptr && symbol->GetKind() == kTokenStrVar ? *symbol->GetString() : "<none>";
}

class CGFScriptTest : public systemtest::SystemTest {
  protected:
    CGFScriptTest() : driver_({RegisterTestFunctions}) {}

    void SetUp() override {
        SystemTest::SetUp();
        TheCalls() = Calls();
        TheCalls().driver = &driver_;
        UseScriptLog(true, 1);
        driver_.Initialize({});
        driver_.SetControlNames({"List", "Ok"});
    }

    void Run(const std::string& section) { driver_.Parse({CStdStr(section)}, false); }

    // The messages of the category-0 and category-1 lines logged so far, without time and
    // source; the log starts anew.
    static std::vector<std::string> Messages() { return ScriptMessages(TakeLog()); }

    int Number(const char* name) const { return NumberOf(driver_, name); }
    std::string Text(const char* name) const { return TextOf(driver_, name); }
    int Kind(const char* name) const {
        const TokenValue* symbol = driver_.FindSymbol(name);
        return symbol != nullptr ? symbol->GetKind() : 0;
    }

    CGFControl driver_;
};

}  // namespace cgftest
