// A BoxData for the list-control tests: a source whose items each fill loads, a wait text, a fill
// in the background when asked, and a gate at which the tests hold the fill thread.
//
//   TestBoxData data(TestBoxData::kThreaded, "Searching...");
//   data.SetSource({"a|1", "b|2"});
//   data.CloseGate();                 // the next fills wait at the gate
//   ... a list starts its fill thread ...
//   data.WaitUntilAtGate();           // the thread is inside Fill
//   data.OpenGate();                  // and goes on
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "framework/controldata/BoxData.h"

namespace guitest {

class TestBoxData : public BoxData {
  public:
    enum Filling { kAtOnce, kThreaded };

    explicit TestBoxData(Filling filling = kAtOnce, const CStdStr& waitText = "") {
        needsThread_ = filling == kThreaded;
        waitText_ = waitText;
    }

    // What each fill loads; without a source a fill keeps the items.
    void SetSource(std::vector<CStdStr> items) { source_ = std::move(items); }

    // Fills that begin from now on wait at the gate until it opens.
    void CloseGate() {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        atGate_ = false;
    }
    // Waits until a fill waits at the closed gate.
    void WaitUntilAtGate() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return atGate_; });
    }
    void OpenGate() {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = false;
        changed_.notify_all();
    }
    // How many fills have ended.
    int GetFillCount() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return fills_;
    }

    void Fill() override {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            atGate_ = closed_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return !closed_; });
        }
        if (source_) {
            items_ = *source_;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        ++fills_;
    }

  private:
    std::optional<std::vector<CStdStr>> source_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_ = false;
    bool atGate_ = false;
    int fills_ = 0;
};

}  // namespace guitest
