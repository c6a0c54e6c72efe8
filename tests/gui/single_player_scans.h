#pragma once
// Waiting for the single-player page's list scans in tests: their rows and ends reach the page
// through the main-thread queue, which the test drains. Header only.
#include <chrono>
#include <thread>

#include "gui/single_player_menu.h"
#include "platform/main_thread_queue.h"

namespace qorvex::test {

// Drains the main-thread queue until neither list scan of Page runs, for at most a minute;
// whether both ended.
inline bool WaitForSinglePlayerScans(const TMenuManager_SinglePlayer& Page) {
  const auto Running = [&Page] { return Page.Galleries->Scan->Running() || Page.Maps->Scan->Running(); };
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Running() && std::chrono::steady_clock::now() < Deadline) {
    MainThreadQueue::Process().Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return !Running();
}

}  // namespace qorvex::test
