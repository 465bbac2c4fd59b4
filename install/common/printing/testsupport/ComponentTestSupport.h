// Helpers of the component tests: the product test machine (XP x64 SP2, package below C:\Pkg)
// with a product key, a fresh uninstall log of that installer, a recording progress sink as the
// engine's sink, the removal hooks reset, and component files written from text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/testsupport/ActionTestSupport.h"
#include "core/FileOp.h"
#include "core/GuiEngineTransfer.h"
#include "printing/CustomFactory.h"
#include "printing/GenericComponent.h"
#include "printing/RemovalHooks.h"
#include "script/testsupport/CifTestSupport.h"
#include "uninstalllog/UninstallLog.h"

namespace componenttest {

constexpr char kProductKey[] = "Vantrel";

class ComponentTest : public ciftest::CifTest {
  protected:
    void SetUp() override {
        CifTest::SetUp();
        FileOp::ResetForTests();
        UninstallLog::ResetForTests();
        RemovalHooks::ResetForTests();
        UseProductIni(std::string("[GENERAL]\nProductKey=") + kProductKey + "\n");
        GetUninstallLog().SetInstaller(kProductKey);
        GetUninstallLog().SetCurrentGroup("Install");
        GuiTransfer = &sink_;
    }
    void TearDown() override {
        GuiTransfer = nullptr;
        RemovalHooks::ResetForTests();
        UninstallLog::ResetForTests();
        FileOp::ResetForTests();
        CifTest::TearDown();
    }

    // The component of the requested name built by a factory from the CIF text; the CIF stays
    // loaded in cif_.
    std::unique_ptr<GenericComponent> Make(const std::string& cifText, const CStdStr& requested,
                                           bool skipRequirements = false) {
        cif_ = LoadCif(cifText, nullptr, false);
        CustomFactory factory(nullptr);
        factory.SetSkipRequirements(skipRequirements);
        std::unique_ptr<GenericComponent> component = factory.makeComponent(requested, *cif_);
        if (component != nullptr) {
            component->SetTransfer(&sink_);
        }
        return component;
    }

    // The children logged under the component for this installer.
    static std::vector<std::string> SubComponents(const CStdStr& component) {
        CStdStringList list(CStdStringList::kNoDuplicates);
        GetUninstallLog().GetSubComponents(component, list, false);
        return std::vector<std::string>(list.begin(), list.end());
    }

    static bool Logged(std::string_view line) {
        const std::vector<std::string> lines = LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::unique_ptr<CifFile> cif_;
    actiontest::RecordingTransfer sink_;
};

}  // namespace componenttest
