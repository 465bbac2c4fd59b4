// Test support for the functions that act on controls by name: a panel to put controls on, each
// control registered under its name as the factory registers it, and data whose parameters and
// fills the tests see.
//
//   auto* list = AddList("List1", &data);          // registered, filled
//   ClearControl("List1");
//   EXPECT_EQ(Rows(*list), ...);
#pragma once

#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/panel.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/base/testsupport/GuiTest.h"
#include "framework/controldata/GridData.h"
#include "framework/controldata/testsupport/TestBoxData.h"
#include "framework/controls/ComboBox.h"
#include "framework/controls/GridControl.h"
#include "framework/controls/ListBox.h"
#include "framework/controls/WindowRegistry.h"

namespace controltest {

// List data that keeps the parameters it was last given.
class ParameterBoxData : public guitest::TestBoxData {
  public:
    using TestBoxData::TestBoxData;
    void SetParameters(const std::vector<CStdStr>& parameters) override {
        parameters_ = parameters;
    }
    const std::vector<CStdStr>& GetParameters() const { return parameters_; }

  private:
    std::vector<CStdStr> parameters_;
};

// Grid data whose rows the test gives; with a source, each fill loads the source's rows.
class SourceGridData : public GridData {
  public:
    explicit SourceGridData(std::vector<CStdStr> rows = {}) { rows_ = std::move(rows); }
    void SetSource(std::vector<CStdStr> rows) { source_ = std::move(rows); }
    void Fill() override {
        ++fills_;
        if (source_) {
            rows_ = *source_;
        }
    }
    int GetFillCount() const { return fills_; }

  private:
    std::optional<std::vector<CStdStr>> source_;
    int fills_ = 0;
};

class ControlTest : public guitest::GuiTest {
  protected:
    // The panel of a frame of its own, made on first use.
    wxPanel* Panel() {
        if (panel_ == nullptr) {
            panel_ = new wxPanel(
                new wxFrame(nullptr, wxID_ANY, "Controls", wxDefaultPosition, wxSize(400, 300)));
        }
        return panel_;
    }

    // Registers the name and makes its control with the new id.
    template <class Make>
    static auto* AddNew(const char* name, Make make) {
        const int id = WindowRegistry::Register(name);
        auto* window = make(id);
        WindowRegistry::SetWindow(id, window);
        return window;
    }

    ListBox* AddList(const char* name, ControlData* data) {
        return AddNew(name, [&](int id) {
            return new ListBox(Panel(), id, data, wxPoint(0, 0), wxSize(300, 150),
                               ListBox::kDefaultStyle);
        });
    }
    ComboBox* AddCombo(const char* name, ControlData* data) {
        return AddNew(name, [&](int id) {
            return new ComboBox(Panel(), id, data, wxPoint(0, 160), wxSize(200, -1),
                                ComboBox::kDefaultStyle);
        });
    }
    GridControl* AddGrid(const char* name, ControlData* data) {
        return AddNew(name, [&](int id) {
            auto* grid = new GridControl(Panel(), id, data, wxPoint(0, 0), wxSize(300, 150),
                                         GridControl::kStyle);
            grid->BuildGrid();
            return grid;
        });
    }

    // The text of each row's first column.
    static std::vector<std::string> Rows(const wxListCtrl& list) {
        std::vector<std::string> rows;
        for (long row = 0; row < list.wxListCtrl::GetItemCount(); ++row) {
            rows.push_back(list.GetItemText(row).utf8_string());
        }
        return rows;
    }

    // The texts of the grid's rows, their cells joined by ";".
    static std::vector<std::string> Rows(GridControl& grid) {
        std::vector<std::string> rows;
        for (int row = 0; row < grid.GetNumberRows(); ++row) {
            rows.push_back(grid.GetRowText(row));
        }
        return rows;
    }

  private:
    wxPanel* panel_ = nullptr;
};

}  // namespace controltest
