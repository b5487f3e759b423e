#pragma once
// The simulated SDK's own thread. Jobs run on it once its clock has moved on by their delay; the
// clock is moved by the engine's frames (advance), never by the wall clock, so answers take frame
// time and tests never wait for real seconds. In lock step, advance returns only when every job that
// fell due has run, so what the jobs raise is queued at the same point of every run.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace cb {

class AdWorker {
  public:
    explicit AdWorker(bool lockStep = true);
    // Stops the thread; jobs not yet run are dropped.
    ~AdWorker();
    AdWorker(const AdWorker&) = delete;
    AdWorker& operator=(const AdWorker&) = delete;

    // Any thread.
    void after(double seconds, std::function<void()> job);
    // The main thread, once per frame.
    void advance(double seconds);
    double now() const;
    std::size_t pending() const;
    bool onWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    struct Job {
        double due;
        std::uint64_t seq;
        std::function<void()> fn;
        bool operator>(const Job& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    bool hasDue() const;
    void run();

    const bool lockStep_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, settled_;
    std::priority_queue<Job, std::vector<Job>, std::greater<Job>> jobs_;
    double clock_ = 0;
    std::uint64_t seq_ = 0;
    bool released_ = false;  // lock step: advance lets the worker run what is due
    bool busy_ = false;      // a job is running
    bool stop_ = false;
    std::thread thread_;  // last: starts once the rest stands
};

}  // namespace cb
