/*
 * Replaces the system's tray by a record: calls are noted in Calls in the order they come, Take
 * keeps the data of the last accepted icon, and the handler from StartTimer runs when a test calls
 * Tick.
 */
#pragma once
// A tray host for tests: records what the tray icon asks, refuses when told, and runs the
// animation timer's ticks on request.
#include <functional>
#include <string>
#include <vector>

#include "serverui/tray_icon.h"

namespace qorvex::test {

class FakeTrayBackend : public TTrayBackend {
 public:
  bool AddIcon(const TTrayIconData& Data) override { return Take("add", Data, RefuseAdd); }
  bool ModifyIcon(const TTrayIconData& Data) override { return Take("modify", Data, false); }
  bool DeleteIcon() override {
    Calls.push_back("delete");
    // A refused removal is recorded too, but the icon still counts as shown.
    if (RefuseDelete) return false;
    Shown = false;
    return true;
  }
  void StartTimer(int Interval, std::function<void()> Tick) override {
    Calls.push_back("start " + std::to_string(Interval));
    tick_ = std::move(Tick);
  }
  void StopTimer() override {
    Calls.push_back("stop");
    tick_ = nullptr;
  }
  bool TimerRunning() const { return static_cast<bool>(tick_); }
  // Needs a running timer: without a stored handler the empty function throws.
  void Tick() { tick_(); }

  bool RefuseAdd = false;
  bool RefuseDelete = false;
  bool Shown = false;
  TTrayIconData Last;
  std::vector<std::string> Calls;

 private:
  bool Take(const char* Call, const TTrayIconData& Data, bool Refuse) {
    Calls.push_back(Call);
    // A refused icon is recorded, but leaves Last and Shown as they were.
    if (Refuse) return false;
    Last = Data;
    Shown = true;
    return true;
  }
  std::function<void()> tick_;
};

}  // namespace qorvex::test
