// The library that the run-library and bidi uninstall tests load at run time. It records every
// call of its exports in order, so a test (which loads the same file, so shares its state) can
// read them back with TestCalls.
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string& Calls() {
    static std::string calls;
    return calls;
}

int32_t& UninstallAnswer() {
    static int32_t answer = 0;
    return answer;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) const char* TestCalls() {
    return Calls().c_str();
}

__attribute__((visibility("default"))) void TestReset(int32_t uninstallAnswer) {
    Calls().clear();
    UninstallAnswer() = uninstallAnswer;
}

__attribute__((visibility("default"))) int SetupDebugLog(const char* path) {
    Calls() += std::string("SetupDebugLog(") + path + ");";
    return 0;
}

// Succeeds unless its text is "fail".
__attribute__((visibility("default"))) int RunMe(const char* text) {
    Calls() += std::string("RunMe(") + text + ");";
    return std::strcmp(text, "fail") != 0 ? 1 : 0;
}

__attribute__((visibility("default"))) uint16_t BceRegisterApp(int id) {
    Calls() += "BceRegisterApp(" + std::to_string(id) + ");";
    return 42;
}

__attribute__((visibility("default"))) int32_t BceUninstallQCS(uint16_t app, int a, int b) {
    Calls() += "BceUninstallQCS(" + std::to_string(app) + "," + std::to_string(a) + "," +
               std::to_string(b) + ");";
    return UninstallAnswer();
}

__attribute__((visibility("default"))) void BceUnregisterApp(uint16_t app) {
    Calls() += "BceUnregisterApp(" + std::to_string(app) + ");";
}

}  // extern "C"
