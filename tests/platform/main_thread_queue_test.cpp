/*
 * Tests a queue through which other threads hand work to the thread that calls Drain. Post only
 * stores a task, while Drain runs those waiting when it starts and returns how many finished.
 * PostAndWait blocks its caller until the task has run or Shutdown gives it up. The test thread
 * does the draining and watches Pending to learn that a worker has posted.
 */
#include "platform/main_thread_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qorvex {
namespace {

TEST(MainThreadQueueTest, PostsFromSeveralThreadsRunAtTheNextDrainInOrderPerThread) {
  MainThreadQueue queue;
  constexpr int kThreads = 4;
  constexpr int kPosts = 200;
  std::vector<std::pair<int, int>> ran;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // The vector needs no lock: tasks touch it only inside Drain, on the test thread after the
      // joins.
      for (int i = 0; i < kPosts; ++i) queue.Post([&ran, t, i] { ran.emplace_back(t, i); });
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(queue.Drain(), kThreads * kPosts);
  ASSERT_EQ(ran.size(), size_t{kThreads * kPosts});
  std::map<int, int> next;
  // A missing map entry starts at 0, so each thread's indices must come as 0, 1, 2 and so on,
  // however the threads interleave.
  for (const auto& [thread, index] : ran) EXPECT_EQ(index, next[thread]++);
  EXPECT_EQ(queue.Drain(), 0);
}

TEST(MainThreadQueueTest, ATaskPostedDuringADrainWaitsForTheNext) {
  MainThreadQueue queue;
  int runs = 0;
  // Reposts itself on every run; a Drain that also took new tasks would never return.
  std::function<void()> again = [&] {
    ++runs;
    queue.Post(again);
  };
  queue.Post(again);
  EXPECT_EQ(queue.Drain(), 1);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(queue.Pending(), 1u);
  EXPECT_EQ(queue.Drain(), 1);
  EXPECT_EQ(runs, 2);
}

TEST(MainThreadQueueTest, PostAndWaitReturnsOnceTheMainThreadRanIt) {
  MainThreadQueue queue;
  std::atomic<bool> ran{false};
  std::atomic<int> result{-1};
  // The result stays -1 while the worker waits, then becomes 1 if the task ran or 0 if it was
  // given up.
  std::thread worker([&] { result = queue.PostAndWait([&] { ran = true; }) ? 1 : 0; });
  while (queue.Pending() == 0) std::this_thread::yield();
  EXPECT_EQ(result.load(), -1);
  queue.Drain();
  worker.join();
  EXPECT_TRUE(ran);
  EXPECT_EQ(result.load(), 1);
}

TEST(MainThreadQueueTest, ShutdownReleasesAWaitingPostAndWaitAndRefusesLaterPosts) {
  MainThreadQueue queue;
  std::atomic<int> result{-1};
  bool ran = false;
  std::thread worker([&] { result = queue.PostAndWait([&] { ran = true; }) ? 1 : 0; });
  while (queue.Pending() == 0) std::this_thread::yield();
  queue.Shutdown();
  worker.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_FALSE(queue.Post([&] { ran = true; }));
  // Shutdown discarded the waiting task, so nothing is left to run.
  EXPECT_EQ(queue.Drain(), 0);
  EXPECT_FALSE(ran);
  queue.Restart();
  EXPECT_TRUE(queue.Post([&] { ran = true; }));
  queue.Drain();
  EXPECT_TRUE(ran);
}

TEST(MainThreadQueueTest, PostAndWaitOnTheDrainingThreadRunsAtOnce) {
  MainThreadQueue queue;
  bool inner = false;
  // Queueing the inner task and waiting would block forever, as the waiting thread is the one that
  // drains.
  queue.Post([&] { EXPECT_TRUE(queue.PostAndWait([&] { inner = true; })); });
  queue.Drain();
  EXPECT_TRUE(inner);
}

TEST(MainThreadQueueTest, ATaskThatThrowsLeavesTheRestQueuedInOrder) {
  MainThreadQueue queue;
  std::vector<int> ran;
  queue.Post([&] { ran.push_back(1); });
  queue.Post([] { throw std::runtime_error("task failed"); });
  queue.Post([&] { ran.push_back(3); });
  queue.Post([&] { ran.push_back(4); });
  EXPECT_THROW(queue.Drain(), std::runtime_error);
  EXPECT_EQ(ran, std::vector<int>{1});
  // The throwing task was consumed, so only the last two remain.
  EXPECT_EQ(queue.Drain(), 2);
  EXPECT_EQ(ran, (std::vector<int>{1, 3, 4}));
}

}  // namespace
}  // namespace qorvex
