/*
 * Checks the combo box against real windows: what its entries show, which item fields can be read
 * back through them, and what a fill leaves in the window registry. The fixture makes a frame with
 * a panel, and its helpers register and build the combo box and turn entries and fields into plain
 * strings to compare. The constructor already fills the list, so the tests can look at the result
 * straight after adding the control.
 */
#include "framework/controls/ComboBox.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <string>
#include <vector>

#include "framework/base/WxBridge.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/controldata/BoxData.h"
#include "framework/controldata/testsupport/TestBoxData.h"
#include "framework/controls/WindowRegistry.h"

namespace {

class ComboBoxTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Combo", wxDefaultPosition, wxSize(260, 120));
        panel_ = new wxPanel(frame_);
    }

    ComboBox* Add(ControlData* data, long style = ComboBox::kDefaultStyle) {
        // The id must exist before the constructor runs, because the first fill already stores a
        // text under it.
        const int id = WindowRegistry::Register("Combo1");
        auto* combo = new ComboBox(panel_, id, data, wxPoint(10, 10), wxSize(200, 26), style);
        WindowRegistry::SetWindow(id, combo);
        return combo;
    }

    static std::vector<std::string> Entries(const ComboBox& combo) {
        std::vector<std::string> entries;
        for (unsigned int i = 0; i < combo.GetCount(); ++i) {
            entries.push_back(combo.GetString(i).utf8_string());
        }
        return entries;
    }

    // The field, or "<none>" when GetItemField gives false.
    static std::string Field(const ComboBox& combo, int index, int field) {
        // If GetItemField gave true without writing the text, this start value would show up in
        // the comparison.
        CStdStr text = "untouched";
        return combo.GetItemField(index, field, text) ? std::string(text) : "<none>";
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
};

TEST_F(ComboBoxTest, AnEntryShowsTheFirstFieldAndKeepsTheWholeItem) {
    guitest::TestBoxData data;
    data.AddItem("a|'b|c'");
    data.AddItem("x");
    // Without wxCB_SORT the entries keep the order in which the items were added.
    ComboBox* combo = Add(&data, wxCB_READONLY);

    EXPECT_EQ(Entries(*combo), (std::vector<std::string>{"a", "x"}));
    EXPECT_EQ(Field(*combo, 0, 0), "a");
    // The quotes keep "b|c" together, so the item has two fields and field 2 is already out of
    // range.
    EXPECT_EQ(Field(*combo, 0, 1), "b|c");
    EXPECT_EQ(Field(*combo, 0, 2), "<none>");
    EXPECT_EQ(Field(*combo, 1, 1), "<none>");
    EXPECT_EQ(Field(*combo, -1, 0), "<none>");
    // Index 2 equals the count of entries, the first index past the end.
    EXPECT_EQ(Field(*combo, 2, 0), "<none>");
    // A fill selects the first entry and stores its text.
    EXPECT_EQ(combo->GetSelection(), 0);
    EXPECT_EQ(WindowRegistry::GetText(combo->GetId()), "a");
}

TEST_F(ComboBoxTest, TheFieldsFollowTheirEntryWhenTheEntriesAreSorted) {
    guitest::TestBoxData data;
    data.SetSource({"Zulu|z", "Alpha|a", "Mike|m"});
    ComboBox* combo = Add(&data);

    EXPECT_EQ(Entries(*combo), (std::vector<std::string>{"Alpha", "Mike", "Zulu"}));
    // Alpha is item 1 of the source but entry 0 of the list: reading by source position would give
    // "z".
    EXPECT_EQ(Field(*combo, 0, 1), "a");
    EXPECT_EQ(Field(*combo, 2, 1), "z");
    EXPECT_EQ(WindowRegistry::GetText(combo->GetId()), "Alpha");

    // A refill loads the source again and shows only its items.
    data.SetSource({"Bravo|b"});
    combo->FillItems();
    EXPECT_EQ(Entries(*combo), std::vector<std::string>{"Bravo"});
    EXPECT_EQ(Field(*combo, 0, 1), "b");
    // One fill came from the constructor, the other from the FillItems call above.
    EXPECT_EQ(data.GetFillCount(), 2);
}

TEST_F(ComboBoxTest, WithoutListDataTheComboBoxStaysEmpty) {
    // A plain ControlData is no BoxData, so the cast in SetData gives null.
    ControlData plain;
    ComboBox* combo = Add(&plain);
    EXPECT_EQ(combo->GetCount(), 0u);
    EXPECT_EQ(combo->GetData(), nullptr);
    EXPECT_EQ(combo->GetName(), "ComboBox");
    EXPECT_EQ(Field(*combo, 0, 0), "<none>");
    // An empty list of items selects nothing and stores nothing.
    guitest::TestBoxData empty;
    combo->SetData(&empty);
    EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(WindowRegistry::GetText(combo->GetId()), "");
}

TEST_F(ComboBoxTest, Screenshot) {
    guitest::TestBoxData data;
    data.AddItem("English|en");
    data.AddItem("Deutsch|de");
    // The default style sorts, so "Deutsch" is the entry selected in the picture.
    ComboBox* combo = Add(&data);
    frame_->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
    EXPECT_TRUE(guitest::MatchesScreen(*combo, "combobox"));
}

}  // namespace
