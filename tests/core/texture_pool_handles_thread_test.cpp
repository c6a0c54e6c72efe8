// Script handles of texture pools are taken on the main thread only: while it hands out and
// drops handles of its pools, list threads open and free pools of their own, which never reach
// the handle registry. Built without the test helpers (see cmake/Qorvex.cmake).
#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/memory_stream.h"
#include "core/script_object.h"
#include "core/texture_pool.h"

namespace qorvex {
namespace {

constexpr int kListThreads = 3;
constexpr int kRounds = 400;

// What a list thread does with pools of its own: open from a stream and from a missing file,
// search, free.
void UsePoolsOfThisThread() {
  for (int Round = 0; Round < kRounds; ++Round) {
    TLevel_TexturePool Pools;
    Pools.AddPool()->OpenStream(std::make_unique<TMemoryStream>(std::string("no package")));
    Pools.OpenPool("/nonexistent/Pool " + std::to_string(Round) + ".qtp");
    EXPECT_EQ(Pools.IndexOf(""), 0);
    EXPECT_TRUE(Pools.Delete(1));
  }
}

TEST(TexturePoolHandles, PoolsOfListThreadsLeaveTheRegistryAlone) {
  const size_t Before = ScriptObjectHandles().Count();
  TLevel_TexturePool Pools;
  const uint32_t ListHandle = Pools.ScriptHandle();
  std::latch Start(kListThreads + 1);
  std::vector<std::thread> Threads;
  for (int Index = 0; Index < kListThreads; ++Index) {
    Threads.emplace_back([&Start] {
      Start.arrive_and_wait();
      UsePoolsOfThisThread();
    });
  }
  Start.arrive_and_wait();
  // Handles of the pools in Pools, same order; every second round frees the oldest pool.
  std::vector<uint32_t> Handles;
  for (int Round = 0; Round < kRounds; ++Round) {
    TLevel_TexturePoolEntry* Pool = Pools.AddPool();
    Handles.push_back(Pool->ScriptHandle());
    EXPECT_EQ(ResolveScriptObject(Handles.back(), TLevel_TexturePoolEntry::StaticScriptClass()),
              Pool);
    EXPECT_EQ(ResolveScriptObject(ListHandle, TLevel_TexturePool::StaticScriptClass()), &Pools);
    if (Round % 2 == 1) {
      ASSERT_TRUE(Pools.Delete(0));
      EXPECT_EQ(ResolveAnyScriptObject(Handles.front()), nullptr);
      Handles.erase(Handles.begin());
    }
  }
  for (std::thread& Thread : Threads) Thread.join();
  EXPECT_EQ(ScriptObjectHandles().Count(), Before + 1 + static_cast<size_t>(Pools.Count()));
}

}  // namespace
}  // namespace qorvex
