// Helpers of the action tests: a machine with its debug log and a fresh uninstall log, a sink
// that records what it receives, and scripted actions.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/Action.h"
#include "core/GuiEngineTransfer.h"
#include "core/testsupport/LogTestSupport.h"
#include "uninstalllog/testsupport/UninstallLogTestSupport.h"

namespace actiontest {

// A progress sink that records every step and status text.
class RecordingTransfer : public GuiEngineTransfer {
  public:
    void AdvanceProgress(int step) override { steps.push_back(step); }
    void SetStatusText(const CStdStr& text, int value) override { texts.push_back(text); }
    void ShowMessage(const CStdStr& title, const CStdStr& text) override {
        messages.push_back(title + "\n" + text);
    }
    void SendPacket(int kind, const CStdStr& text, int value) override {
        packets.push_back(std::to_string(kind) + ":" + text + ":" + std::to_string(value));
    }

    std::vector<int> steps;
    std::vector<std::string> texts;
    std::vector<std::string> messages;
    std::vector<std::string> packets;
};

// The uninstall-log test machine with a recording sink installed as GuiTransfer.
class ActionTest : public ulogtest::UninstallLogTest {
  protected:
    void SetUp() override {
        ulogtest::UninstallLogTest::SetUp();
        GuiTransfer = &sink_;
    }
    void TearDown() override {
        GuiTransfer = nullptr;
        ulogtest::UninstallLogTest::TearDown();
    }

    // The items of the kind logged for the component, in the log's order.
    static std::vector<std::string> Items(int kind, const CStdStr& component) {
        CStdStringList list(1);
        GetUninstallLog().GetItems(kind, component, list);
        return std::vector<std::string>(list.begin(), list.end());
    }

    RecordingTransfer sink_;
};

}  // namespace actiontest
