#include "GuiBenchSupport.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <chrono>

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
