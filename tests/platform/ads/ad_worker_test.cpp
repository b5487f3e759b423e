// The simulated SDK's thread: jobs run on it when the frames have moved its clock far enough.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "platform/ads/AdWorker.h"

using cb::AdWorker;

TEST(AdWorker, InLockStepAJobRunsOnTheWorkerWithinTheAdvanceThatMakesItDue) {
    AdWorker worker;
    std::vector<int> ran;  // written by the worker only while advance waits for it
    std::thread::id on;
    worker.after(0.5, [&] {
        ran.push_back(1);
        on = std::this_thread::get_id();
    });
    worker.after(0.5, [&] { ran.push_back(2); });
    // A job may queue another; one due at once runs in the same advance.
    worker.after(0.25, [&] { worker.after(0, [&] { ran.push_back(0); }); });

    worker.advance(0.2);
    EXPECT_TRUE(ran.empty());
    worker.advance(0.1);
    EXPECT_EQ(ran, (std::vector<int>{0}));
    worker.advance(0.2);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_NE(on, std::this_thread::get_id());
    EXPECT_EQ(worker.pending(), 0u);
    EXPECT_DOUBLE_EQ(worker.now(), 0.5);
}

TEST(AdWorker, InLockStepNothingRunsBetweenAdvances) {
    AdWorker worker;
    std::atomic<bool> ran{false};
    worker.after(0, [&] { ran = true; });
    // Due at once, but only an advance lets it run: what it raises lands at a fixed point of a frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ran);
    worker.advance(0);
    EXPECT_TRUE(ran);
}

TEST(AdWorker, FreeRunningRunsJobsWhileTheCallerGoesOn) {
    AdWorker worker(/*lockStep=*/false);
    std::promise<std::thread::id> done;
    worker.after(0, [&] { done.set_value(std::this_thread::get_id()); });
    auto f = done.get_future();
    ASSERT_EQ(f.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_NE(f.get(), std::this_thread::get_id());
}

TEST(AdWorker, JobsNotYetDueAreDroppedWhenItStops) {
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    {
        AdWorker worker;
        worker.after(10, [alive] { ++*alive; });
        alive.reset();
        worker.advance(1);
        EXPECT_FALSE(watch.expired());  // still held by the job
    }
    EXPECT_TRUE(watch.expired());
}
