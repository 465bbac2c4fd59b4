// A ScriptHost for the function tests: the uninstall script, the name lists, the variables and
// the timers in memory, with no engine. It is the host while it lives.
//
//   functiontest::TestScriptHost host;
//   Run("r = WriteToScript(\"Uninstall.A\", \"TRUE\");");
//   EXPECT_EQ(host.script.GetValue("Uninstall", "A"), "1");
#pragma once

#include <vector>

#include "core/IniFile.h"
#include "functions/ScriptHost.h"
#include "functions/TimerFunctions.h"

namespace functiontest {

class TestScriptHost : public ScriptHost {
  public:
    TestScriptHost() { ScriptHost::Set(this); }
    ~TestScriptHost() override {
        timers.Clear();
        ScriptHost::Set(nullptr);
    }
    TestScriptHost(const TestScriptHost&) = delete;
    TestScriptHost& operator=(const TestScriptHost&) = delete;

    bool RunEngine(const CStdStr& /*window*/, const CStdStr& /*mainGauge*/,
                   const CStdStr& /*statusText*/, const CStdStr& /*secondGauge*/, bool /*wait*/,
                   bool /*useChannel*/) override {
        return false;
    }
    IniFile& GetUninstallScript() override { return script; }
    std::vector<CStdStr>& GetPrinterNames() override { return printerNames; }
    std::vector<CStdStr>& GetShareNames() override { return shareNames; }
    ScriptVariables& GetVariables() override { return variables; }
    TimerList* GetTimers() override { return &timers; }
    ChosenScript UseChosenScript(const CStdStr& /*controlName*/) override {
        return ChosenScript::kNone;
    }

    IniFile script{false};
    std::vector<CStdStr> printerNames;
    std::vector<CStdStr> shareNames;
    ScriptVariables variables;
    TimerList timers;
};

}  // namespace functiontest
