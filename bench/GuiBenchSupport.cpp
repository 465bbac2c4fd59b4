#include "GuiBenchSupport.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/treectrl.h>

#include <chrono>

#include "framework/base/testsupport/EventWait.h"

namespace bench {

namespace {

// How long a wait for the display may take before the run fails, in milliseconds.
constexpr int kPatience = 20000;

// A shown window holding one tree, which counts its paints.
class Stage {
  public:
    explicit Stage(const std::function<wxTreeCtrl*(wxWindow* parent)>& makeTree) {
        frame_ = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(400, 600));
        tree_ = makeTree(frame_);
        tree_->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
            ++paints_;
            // A paint does not wake the idle handling by itself; RunUntil tests on idle.
            wxWakeUpIdle();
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

}  // namespace

bool RunUntil(const std::function<bool()>& condition) {
    return guitest::RunFor(condition, kPatience);
}

void TimeTreeFill(benchmark::State& state,
                  const std::function<wxTreeCtrl*(wxWindow* parent)>& makeTree,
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

}  // namespace bench
