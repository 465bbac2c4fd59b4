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
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "framework/TreeActions.h"
#include "framework/TreeControl.h"

namespace {

constexpr int kGroups = 50;
constexpr int kPerGroup = 100;
constexpr int kComponents = kGroups * kPerGroup;
// How long a wait for the display may take before the run fails, in milliseconds.
constexpr int kPatience = 20000;

// Runs the toolkit's events until the condition holds at an idle turn; false after kPatience.
bool RunUntil(const std::function<bool()>& condition) {
    wxGUIEventLoop loop;
    bool timedOut = false;
    wxTimer patience;
    patience.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        timedOut = true;
        loop.Exit();
    });
    const auto check = [&](wxIdleEvent& event) {
        event.Skip();
        if (condition()) {
            loop.Exit();
        } else {
            event.RequestMore();
        }
    };
    wxTheApp->Bind(wxEVT_IDLE, check);
    patience.StartOnce(kPatience);
    wxTheApp->CallAfter([] {});
    loop.Run();
    wxTheApp->Unbind(wxEVT_IDLE, check);
    return !timedOut;
}

// A shown window holding one tree, which counts its paints.
class Stage {
  public:
    explicit Stage(const std::function<wxTreeCtrl*(wxWindow* parent)>& makeTree) {
        frame_ = new wxFrame(nullptr, wxID_ANY, "tree_fill", wxPoint(0, 0), wxSize(400, 600));
        tree_ = makeTree(frame_);
        tree_->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
            ++paints_;
            event.Skip();
        });
        frame_->Show();
        ready_ = RunUntil([this] { return paints_ > 0; });
    }
    ~Stage() { frame_->Destroy(); }

    bool Ready() const { return ready_; }
    wxTreeCtrl& Tree() { return *tree_; }

    // Lays the tree out as the toolkit does when it is idle, and waits for the paint that
    // follows; false when none comes.
    bool LayOutAndPaint() {
        const int before = paints_;
        wxTheApp->ProcessIdle();
        tree_->Refresh();
        return RunUntil([&] { return paints_ > before; });
    }

  private:
    wxFrame* frame_ = nullptr;
    wxTreeCtrl* tree_ = nullptr;
    int paints_ = 0;
    bool ready_ = false;
};

CStdStr GroupName(int group) {
    return "G" + std::to_string(group);
}

CStdStr ComponentName(int group, int item) {
    return "C" + std::to_string(group * kPerGroup + item);
}

// Times one run of work on a fresh stage, until the tree is painted.
void TimeFill(benchmark::State& state, const std::function<wxTreeCtrl*(wxWindow* parent)>& makeTree,
              const std::function<void(wxTreeCtrl& tree)>& fill) {
    for (auto _ : state) {
        Stage stage(makeTree);
        if (!stage.Ready()) {
            state.SkipWithError("the window was not shown");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        fill(stage.Tree());
        if (!stage.LayOutAndPaint()) {
            state.SkipWithError("the tree was not painted");
            break;
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
    }
}

void BM_TreeControl(benchmark::State& state) {
    TimeFill(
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
    TimeFill(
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
