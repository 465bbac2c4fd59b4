// uninstall_tree: the uninstaller's component tree filled by the script command
// "PopulateUninstallTree" against the same items added to the same tree directly, under a
// virtual display.
//
// The uninstall script lists 5,000 components: 50 in [Uninstall] ("G7"), each with 100
// sub-components in its own section ("C712" in [G7]); every tenth top component is required by
// the top component 25 groups on (the uninstall log's RequiredBy). Every component has an English
// text "Components.<name>".
//
// Each run shows an empty window with a Tree (the default style: buttons, lines at the root, the
// root hidden) and times, until the tree has been laid out and painted:
//   PopulateUninstallTree  the command of the application's script extension, which reads the
//                          components from the script, their texts and dependencies, asks the
//                          machine for a scanner and adds the items;
//   direct                 the same 5,050 Tree::AddItem calls with the same texts, and the same
//                          dependency calls, made directly.
// Goal: the command in at most 1.3 times the direct calls' time.
//
// Without a display the program starts itself again under scripts/run-gui-tests.sh, which gives
// it one (Xvfb with the test desktop).
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "GuiBenchSupport.h"
#include "Uninstall/UninstallApp.h"
#include "core/NlsFile.h"
#include "core/PathObject.h"
#include "framework/controls/Tree.h"
#include "framework/controls/WindowRegistry.h"
#include "platform/Machine.h"

namespace {

constexpr int kGroups = 50;
constexpr int kPerGroup = 100;
constexpr int kComponents = kGroups * kPerGroup;
// Every kRequiredEvery-th top component is required by another.
constexpr int kRequiredEvery = 10;
constexpr char kTreeName[] = "ComponentTree";
constexpr char kLanguageFolder[] = "C:\\Package\\install\\Config\\NLS";

std::string GroupName(int group) {
    return "G" + std::to_string(group);
}

std::string ComponentName(int group, int item) {
    return "C" + std::to_string(group * kPerGroup + item);
}

std::string TextOf(const std::string& name) {
    return "Component " + name;
}

// The top component that requires the group's, when it has one; empty otherwise.
std::string RequirerOf(int group) {
    return group % kRequiredEvery == 0 ? GroupName((group + kGroups / 2) % kGroups) : "";
}

// The Tree of a run, registered under kTreeName in place of the last run's, whose window may
// still wait for its deletion.
wxTreeCtrl* MakeTree(wxWindow* parent) {
    static int id = -1;
    if (id >= 0) {
        WindowRegistry::Unregister(id);
    }
    id = WindowRegistry::Register(kTreeName);
    auto* tree =
        new Tree(parent, id, nullptr, wxPoint(0, 0), wxSize(400, 600), CheckTree::kDefaultStyle);
    WindowRegistry::SetWindow(id, tree);
    return tree;
}

void TimeFill(benchmark::State& state, const std::function<void(Tree& tree)>& fill) {
    bench::TimeTreeFill(state, MakeTree, [&](wxTreeCtrl& tree) { fill(static_cast<Tree&>(tree)); });
    state.counters["items"] = kComponents + kGroups;
}

UninstallApp* app = nullptr;

void BM_PopulateUninstallTree(benchmark::State& state) {
    TimeFill(state, [](Tree& tree) {
        app->GetScriptExtension().RunScript("PopulateUninstallTree", {kTreeName, "Page"});
        if (tree.GetChildrenCount(tree.GetRootItem(), true) !=
            static_cast<size_t>(kComponents + kGroups)) {
            std::fprintf(stderr, "uninstall_tree: the command made another tree\n");
        }
    });
}

void BM_Direct(benchmark::State& state) {
    TimeFill(state, [](Tree& tree) {
        for (int group = 0; group < kGroups; ++group) {
            const std::string groupName = GroupName(group);
            const wxTreeItemId item =
                tree.AddItem(groupName, TextOf(groupName), "Page", true, false, false);
            if (const std::string requirer = RequirerOf(group); !requirer.empty()) {
                tree.AddItemDependency(item, requirer);
            }
            wxTreeItemId last;
            for (int sub = 0; sub < kPerGroup; ++sub) {
                const std::string name = ComponentName(group, sub);
                last =
                    tree.AddItem(groupName + "." + name, TextOf(name), "Page", true, false, false);
            }
            tree.Expand(tree.GetItemParent(last));
        }
    });
}

// The uninstall script, the log's RequiredBy lists and the English texts of the components.
bool MakeComponents(UninstallApp& application) {
    IniFile& script = application.GetUninstallScript();
    std::string texts = "[Components]\n";
    for (int group = 0; group < kGroups; ++group) {
        const std::string groupName = GroupName(group);
        script.SetValue("Uninstall", groupName, "2");
        texts += groupName + "=" + TextOf(groupName) + "\n";
        if (const std::string requirer = RequirerOf(group); !requirer.empty()) {
            application.GetUninstallLog().AddRequiredBy(groupName, requirer);
        }
        for (int sub = 0; sub < kPerGroup; ++sub) {
            const std::string name = ComponentName(group, sub);
            script.SetValue(groupName, name, "2");
            texts += name + "=" + TextOf(name) + "\n";
        }
    }
    const std::filesystem::path folder = platform::HostPath(kLanguageFolder);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream(folder / "en.nls") << texts;
    PathObject languages;
    languages.SetDir(kLanguageFolder);
    return NlsFile::InitializeFromFiles(languages, "en") &&
           NlsFile::GetString("Components.C4999") == TextOf("C4999");
}

}  // namespace

int main(int argc, char** argv) {
    if (!bench::RestartWithDisplay(argv)) {
        return 1;
    }
    // The two fills take turns in a random order, so that a busy machine slows both alike.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    arguments.push_back(nullptr);
    argc = static_cast<int>(arguments.size()) - 1;
    argv = arguments.data();
    if (!bench::Initialize(&argc, argv)) {
        return 1;
    }
    const bench::TemporaryMachine machine("uninstall_tree");
    if (!machine.Ok()) {
        return 1;
    }
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "uninstall_tree: the toolkit cannot start\n");
        return 1;
    }
    wxAppConsole* toolkitApp = wxApp::GetInstance();
    // The uninstaller's application without its start-up (its script, log and extension), the
    // toolkit's application while it lives, as in the program.
    auto application = std::make_unique<UninstallApp>();
    app = application.get();
    if (!MakeComponents(*application)) {
        std::fprintf(stderr, "uninstall_tree: the components cannot be made\n");
        return 1;
    }
    for (auto* registered : {
             benchmark::RegisterBenchmark("PopulateUninstallTree", BM_PopulateUninstallTree),
             benchmark::RegisterBenchmark("direct", BM_Direct),
         }) {
        bench::FastestOfFive(
            registered->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime());
    }
    bench::FigureReporter reporter;
    const int status = bench::RunAndSummarize(reporter, [&] {
        const std::map<std::string, double>& times = reporter.FastestTimes();
        const auto command = times.find("PopulateUninstallTree");
        const auto direct = times.find("direct");
        if (command == times.end() || direct == times.end()) {
            return;
        }
        std::printf(
            "\n%d components in %d groups, until painted: PopulateUninstallTree %.1f ms, direct "
            "Tree::AddItem %.1f ms\n",
            kComponents, kGroups, command->second, direct->second);
        std::printf("ratio PopulateUninstallTree / direct: %.2f (goal: 1.3 or less)\n",
                    command->second / direct->second);
    });
    application.reset();
    wxApp::SetInstance(toolkitApp);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
