#include "platform/ads/AdWorker.h"

namespace cb {

namespace {
// Sums of frame times must not miss a due time by a hair.
constexpr double kEpsilon = 1e-9;
}  // namespace

AdWorker::AdWorker(bool lockStep) : lockStep_(lockStep), thread_([this] { run(); }) {}

AdWorker::~AdWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    settled_.notify_all();
    thread_.join();
}

bool AdWorker::hasDue() const {
    return !jobs_.empty() && jobs_.top().due <= clock_ + kEpsilon;
}

void AdWorker::after(double seconds, std::function<void()> job) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        jobs_.push({clock_ + (seconds > 0 ? seconds : 0), ++seq_, std::move(job)});
        // In lock step only advance (or the worker itself, within it) runs jobs.
        wake = !lockStep_ && hasDue();
    }
    if (wake) wake_.notify_one();
}

void AdWorker::advance(double seconds) {
    std::unique_lock lock(mutex_);
    if (seconds > 0) clock_ += seconds;
    if (!hasDue()) return;
    if (!lockStep_) {
        lock.unlock();
        wake_.notify_one();
        return;
    }
    released_ = true;
    wake_.notify_one();
    settled_.wait(lock, [this] { return stop_ || (!busy_ && !hasDue()); });
    released_ = false;
}

double AdWorker::now() const {
    std::lock_guard lock(mutex_);
    return clock_;
}

std::size_t AdWorker::pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void AdWorker::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stop_ || ((released_ || !lockStep_) && hasDue()); });
        if (stop_) return;
        Job job = jobs_.top();
        jobs_.pop();
        busy_ = true;
        lock.unlock();
        job.fn();
        job.fn = nullptr;  // what the job holds goes here, off the lock
        lock.lock();
        busy_ = false;
        if (lockStep_ && !hasDue()) settled_.notify_all();
    }
}

}  // namespace cb
