#include "launcher/window/WindowQueue.h"

namespace OV::Launcher {

WindowQueue::WindowQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

bool WindowQueue::Post(WindowRecord record) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    const bool wasEmpty = records_.empty();
    records_.push_back(std::move(record));
    if (wasEmpty && wake_) wake_();
    return true;
}

std::deque<WindowRecord> WindowQueue::TakeAll() {
    std::lock_guard lock(mutex_);
    std::deque<WindowRecord> taken;
    taken.swap(records_);
    return taken;
}

void WindowQueue::Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    records_.clear();
}

bool WindowQueue::Closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace OV::Launcher
