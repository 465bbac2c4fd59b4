/*
 * Calls the tree event handlers directly, with a recorder in place of a window's section runner,
 * and checks which sections run, in what order, and with what text in the registry. The trees are
 * real controls, registered under the fixture's one id, of whichever class the test picks. The
 * last test also loads a script, which switches the program from line-based to CGF scripts.
 */
#include "framework/windows/TreeEvents.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <string>
#include <vector>

#include "framework/base/testsupport/GuiTest.h"
#include "framework/controls/Tree.h"
#include "framework/controls/TreeControl.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/ScriptControl.h"
#include "platform/SystemFolders.h"

namespace {

// A window's tree with nodes A and B, and the sections its events run, each with the tree's text
// as the section saw it.
class TreeEventsTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Events", wxDefaultPosition, wxSize(200, 200));
        panel_ = new wxPanel(frame_);
        // Registered before a tree exists, since the tree's constructor takes the id; MakeTree
        // attaches the window to it.
        id_ = WindowRegistry::Register("Tree1");
    }

    template <class T>
    T* MakeTree() {
        auto* tree = new T(panel_, id_, nullptr, wxDefaultPosition, wxSize(200, 200),
                           CheckTree::kDefaultStyle);
        WindowRegistry::SetWindow(id_, tree);
        tree->AddItem("A", "A", "", true, false, false);
        // The dotted path puts B under A, and the whole path "A.B" is the key that the events
        // report.
        tree->AddItem("A.B", "B", "", true, false, false);
        return tree;
    }

    TreeEvents::SectionRunner Recorder() {
        return [this](const CStdStr& event) {
            // The text is read while the section runs, so each record shows the state at that
            // moment and not the final one.
            runs_.push_back(event + ":" + WindowRegistry::GetText(id_));
            return true;
        };
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    int id_ = 0;
    std::vector<std::string> runs_;
};

TEST_F(TreeEventsTest, ASelectionRunsChangingWithTheOldKeyThenChange) {
    Tree* tree = MakeTree<Tree>();
    // The fixture binds no handler to the toolkit's event, so the test calls OnSelectionChanged
    // itself after selecting.
    tree->SelectItem(tree->FindItemByPath("A"));
    TreeEvents::OnSelectionChanged(id_, Recorder());
    // The first selection: both with the new key.
    EXPECT_EQ(runs_, (std::vector<std::string>{"TreeChanging:A", "TreeChange:A"}));

    runs_.clear();
    tree->SelectItem(tree->FindItemByPath("A.B"));
    TreeEvents::OnSelectionChanged(id_, Recorder());
    // The text still held "A" from the first selection during "TreeChanging" and became "A.B"
    // before "TreeChange".
    EXPECT_EQ(runs_, (std::vector<std::string>{"TreeChanging:A", "TreeChange:A.B"}));

    // The same node again (the text in other case): nothing.
    runs_.clear();
    WindowRegistry::SetText(id_, "a.b");
    TreeEvents::OnSelectionChanged(id_, Recorder());
    EXPECT_TRUE(runs_.empty());
}

TEST_F(TreeEventsTest, ACheckBoxChangeRunsTreeChecked) {
    MakeTree<Tree>();
    TreeEvents::OnChecked(id_, Recorder());
    // No selection was reported before, so the text after the colon is empty.
    EXPECT_EQ(runs_, std::vector<std::string>{"TreeChecked:"});
}

TEST_F(TreeEventsTest, OnlyTheTreeOfTheScriptGenerationTakesPart) {
    // Line-based scripts (no script yet): a TreeControl runs nothing.
    TreeControl* control = MakeTree<TreeControl>();
    control->SelectItem(control->FindItemByPath("A"));
    TreeEvents::OnSelectionChanged(id_, Recorder());
    TreeEvents::OnChecked(id_, Recorder());
    EXPECT_TRUE(runs_.empty());
    EXPECT_FALSE(TreeEvents::IsScriptTree(panel_));

    // CGF scripts: the TreeControl takes part, a Tree does not.
    platform::SetModuleFileNameForTests("C:\\A\\B\\prog.exe");
    ASSERT_TRUE(WriteFile("C:\\A\\config\\main.cgf", "[Version]\nScriptVersion=1.0\n"));
    // From here the script version is above 0, which is what IsScriptTree decides by.
    ASSERT_TRUE(ScriptControl::Initialize(nullptr, nullptr, "", nullptr, {}));
    EXPECT_TRUE(TreeEvents::IsScriptTree(control));
    TreeEvents::OnChecked(id_, Recorder());
    EXPECT_EQ(runs_, std::vector<std::string>{"TreeChecked:"});
    // Left out of the registry: IsScriptTree takes the window itself, and the fixture's id stays
    // with the TreeControl.
    auto* tree = new Tree(panel_, wxID_ANY, nullptr, wxDefaultPosition, wxDefaultSize,
                          CheckTree::kDefaultStyle);
    EXPECT_FALSE(TreeEvents::IsScriptTree(tree));
}

}  // namespace
