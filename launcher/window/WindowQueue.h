#pragma once
// Records posted by worker threads to the launcher window's thread. The poster hands
// a record over and never touches it again; the window takes them in posting order.
// The queue is unbounded, so a record is refused only once the window has closed:
// a job's final record can never be lost while someone waits for it.

#include "launcher/window/JobModel.h"

#include <deque>
#include <functional>
#include <mutex>

namespace OV::Launcher {

class WindowQueue {
public:
    // wake is called (under the queue's lock, never after Close) when a record arrives
    // in an empty queue; the window then drains the queue on its own thread.
    explicit WindowQueue(std::function<void()> wake = {});

    // False once the queue is closed; the record is then dropped.
    bool Post(WindowRecord record);
    std::deque<WindowRecord> TakeAll();
    void Close();
    bool Closed() const;

private:
    mutable std::mutex mutex_;
    std::function<void()> wake_;
    std::deque<WindowRecord> records_;
    bool closed_ = false;
};

}  // namespace OV::Launcher
