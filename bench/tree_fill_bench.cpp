// tree_fill_bench: filling the component tree of the uninstaller against a plain tree of the
// toolkit, under a virtual display.
//
// Each run shows an empty window with a TreeControl (the default style: buttons, lines at the
// root, the root hidden) and times, from the first node added until the tree has been laid out
// and painted: 5,000 components added by dotted paths in 50 groups of 100 ("G7", "G7.C712"), each
// with a check box and a text "%s" template, every tenth requiring a component of another group;
// then the whole tree checked from the root down (CheckTreeBranch, as "CheckEntireTree" does).
// The anchor adds the same 5,050 nodes to a plain wxTreeCtrl with a state image list, each with
// the unchecked image. Goal: the TreeControl in at most 2 times the plain tree's time.
//
// Without a display the program starts itself again under scripts/run-gui-tests.sh, which gives
// it one (Xvfb with the test desktop).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/imaglist.h>
#include <wx/init.h>
#include <wx/treectrl.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "GuiBenchSupport.h"
#include "framework/controls/TreeControl.h"
#include "framework/scripts/TreeActions.h"

namespace {

constexpr int kGroups = 50;
constexpr int kPerGroup = 100;
constexpr int kComponents = kGroups * kPerGroup;
CStdStr GroupName(int group) {
    return "G" + std::to_string(group);
}

CStdStr ComponentName(int group, int item) {
    return "C" + std::to_string(group * kPerGroup + item);
}

void BM_TreeControl(benchmark::State& state) {
    bench::TimeTreeFill(
        state,
        [](wxWindow* parent) {
            return new TreeControl(parent, wxID_ANY, nullptr, wxPoint(0, 0), wxSize(400, 600),
                                   CheckTree::kDefaultStyle);
        },
        [](wxTreeCtrl& plain) {
            auto& tree = static_cast<TreeControl&>(plain);
            for (int group = 0; group < kGroups; ++group) {
                const CStdStr groupName = GroupName(group);
                tree.AddItem(groupName, "Group %s", "", true, false, false);
                for (int item = 0; item < kPerGroup; ++item) {
                    const wxTreeItemId node =
                        tree.AddItem(groupName + "." + ComponentName(group, item), "Component %s",
                                     "", true, false, false);
                    if (item % 10 == 0) {
                        tree.AddItemDependency(
                            node, ComponentName((group + kGroups / 2) % kGroups, item + 1));
                    }
                }
            }
            TreeActions::CheckTreeBranch(tree, tree.GetRootItem(), true, true, false);
        });
}

void BM_PlainTree(benchmark::State& state) {
    bench::TimeTreeFill(
        state,
        [](wxWindow* parent) {
            auto* tree = new wxTreeCtrl(parent, wxID_ANY, wxPoint(0, 0), wxSize(400, 600),
                                        CheckTree::kDefaultStyle);
            auto* images = new wxImageList(CheckTree::kImageSize, CheckTree::kImageSize, true);
            for (int index = 0; index < CheckTree::kStateCount; ++index) {
                images->Add(wxBitmap(CheckTree::StateImage(index)), wxColour(255, 0, 0));
            }
            tree->AssignStateImageList(images);
            tree->AddRoot("Root");
            return tree;
        },
        [](wxTreeCtrl& tree) {
            const wxTreeItemId root = tree.GetRootItem();
            for (int group = 0; group < kGroups; ++group) {
                const wxTreeItemId parent = tree.AppendItem(root, "Group ");
                tree.SetItemState(parent, CheckTree::kUnchecked);
                for (int item = 0; item < kPerGroup; ++item) {
                    const wxTreeItemId node = tree.AppendItem(parent, "Component ");
                    tree.SetItemState(node, CheckTree::kUnchecked);
                }
            }
        });
}

}  // namespace

int main(int argc, char** argv) {
    if (!bench::RestartWithDisplay(argv)) {
        return 1;
    }
    // The two trees' runs take turns in a random order, so that a busy machine slows both alike.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    arguments.push_back(nullptr);
    argc = static_cast<int>(arguments.size()) - 1;
    argv = arguments.data();
    if (!bench::Initialize(&argc, argv)) {
        return 1;
    }
    const bench::TemporaryMachine machine("tree_fill_bench");
    if (!machine.Ok()) {
        return 1;
    }
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "tree_fill_bench: the toolkit cannot start\n");
        return 1;
    }
    for (auto* registered : {
             benchmark::RegisterBenchmark("TreeControl", BM_TreeControl),
             benchmark::RegisterBenchmark("wxTreeCtrl", BM_PlainTree),
         }) {
        bench::FastestOfFive(
            registered->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime());
    }
    bench::FigureReporter reporter;
    const int status = bench::RunAndSummarize(reporter, [&] {
        const std::map<std::string, double>& times = reporter.FastestTimes();
        const auto control = times.find("TreeControl");
        const auto plain = times.find("wxTreeCtrl");
        if (control == times.end() || plain == times.end()) {
            return;
        }
        std::printf(
            "\n%d components in %d groups, until painted: TreeControl %.1f ms, plain "
            "wxTreeCtrl %.1f ms\n",
            kComponents, kGroups, control->second, plain->second);
        std::printf("ratio TreeControl / wxTreeCtrl: %.2f (goal: 2 or less)\n",
                    control->second / plain->second);
    });
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
