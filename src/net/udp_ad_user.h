#pragma once
// TUDPAdUser: the viewer's LAN listener. While active, its thread (TUserThread) probes the
// broadcast address on Port every BroadCastInterval ms, the first probe at once, and takes the
// advertisers' answers (lan_datagram.h) until AutoDeactivationDelay ms have passed (0 or less: until
// deactivated). Each accepted answer and the thread's end reach the main thread through the
// component's MainThreadQueue, which must outlive it; the detected list and the events are
// touched only there.
//
// Every post carries the activation's number and the component's anchor, which destruction
// clears: a post of an earlier activation or of a destroyed component is dropped. The thread
// never waits for the main thread and never frees itself; Deactivate, Activate and destruction
// stop its io_context and join it, so none of them can deadlock, and a deactivated listener
// raises nothing more (no OnAdvertiserFinished after Deactivate). The end notice joins the
// thread, clears Active and raises OnAdvertiserFinished.
//
// Anyone may send to the listener's port, so the work is bounded: at most
// kMaxDetectedAdvertisers addresses per activation (answers from further new ones are dropped)
// and at most kMaxWaitingAnswers answers posted and not yet handled (the thread drops the rest
// until they are taken). Port, BroadCastInterval and BroadcastAddress are copied when the
// thread starts. IPv4 only. Main thread only, except where noted.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/main_thread_queue.h"

namespace qorvex {

struct TDetectedAdvertiser {
  std::string IPAddress;  // dotted decimal
  std::string ComputerName;
  std::string InfoString;  // of the latest answer
};

class TDetectedAdvertisers {
 public:
  // The item whose address is Address (exactly), -1 when none.
  int IndexOfIP(std::string_view Address) const;
  TDetectedAdvertiser& Add();
  TDetectedAdvertiser& GetItem(int Index) { return items_.at(static_cast<size_t>(Index)); }
  const TDetectedAdvertiser& GetItem(int Index) const { return items_.at(static_cast<size_t>(Index)); }
  int Count() const { return static_cast<int>(items_.size()); }
  void Clear() { items_.clear(); }

 private:
  std::vector<TDetectedAdvertiser> items_;
};

class TUserThread;

class TUDPAdUser {
 public:
  using TNotifyEvent = std::function<void(TUDPAdUser& Sender)>;
  using TAdvertisementEvent =
      std::function<void(TUDPAdUser& Sender, const std::string& InfoString, const std::string& IPAddress,
                         const std::string& ComputerName)>;

  static constexpr int kDefaultBroadCastInterval = 1000;
  static constexpr int kMinBroadCastInterval = 100;
  static constexpr int kDefaultAutoDeactivationDelay = 3500;
  static constexpr int kMaxDetectedAdvertisers = 256;
  static constexpr int kMaxWaitingAnswers = 256;

  explicit TUDPAdUser(MainThreadQueue& Queue = MainThreadQueue::Process());
  ~TUDPAdUser();
  TUDPAdUser(const TUDPAdUser&) = delete;
  TUDPAdUser& operator=(const TUDPAdUser&) = delete;

  bool Active() const { return active_; }
  // True activates, false deactivates; the current value again does nothing.
  void SetActive(bool Value);
  // Deactivates a running listener, empties the detected list and starts the thread.
  void Activate();
  // Stops and joins the thread; raises nothing.
  void Deactivate();

  uint16_t Port() const { return port_; }
  void SetPort(uint16_t Value) { port_ = Value; }
  int BroadCastInterval() const { return broadCastInterval_; }
  // Values below kMinBroadCastInterval become kMinBroadCastInterval.
  void SetBroadCastInterval(int Milliseconds);
  int AutoDeactivationDelay() const { return autoDeactivationDelay_; }
  void SetAutoDeactivationDelay(int Milliseconds) { autoDeactivationDelay_ = Milliseconds; }
  // Where probes go, dotted decimal; a text that is no IPv4 address sends no probes.
  const std::string& BroadcastAddress() const { return broadcastAddress_; }
  void SetBroadcastAddress(std::string Address) { broadcastAddress_ = std::move(Address); }

  const TDetectedAdvertisers& DetectedAdvertisers() const { return detected_; }
  // Why the last thread ended early ("Failed to create a socket, Error #" n, "Failed to bind a
  // socket, Error #" n); empty after a clean run.
  const std::string& LastErrorText() const { return lastErrorText_; }
  // Test hook: threads started from now on fail to create their socket with this error number
  // (0: they do not).
  void SetStartFailureForTests(int ErrorNumber) { startFailureForTests_ = ErrorNumber; }

  TNotifyEvent OnAdvertiserFinished;
  TNotifyEvent OnNewAdvertiserDetected;
  TAdvertisementEvent OnAdvertisementReceived;

 private:
  friend class TUserThread;

  struct TAnchor {
    TUDPAdUser* Owner = nullptr;
  };
  // What one activation's thread posts with (any thread).
  struct TTicket {
    MainThreadQueue* Queue;
    std::shared_ptr<TAnchor> Anchor;
    uint64_t Activation;
    // Answers posted and not yet handled.
    std::shared_ptr<std::atomic<int>> WaitingAnswers;
    // Main thread: the component when it lives and this activation is its current one.
    TUDPAdUser* CurrentOwner() const;
  };
  void ThreadEnded(const std::string& ErrorText);

  MainThreadQueue& queue_;
  const std::shared_ptr<TAnchor> anchor_;
  uint64_t activation_ = 0;
  bool active_ = false;
  uint16_t port_ = 0;
  int broadCastInterval_ = kDefaultBroadCastInterval;
  int autoDeactivationDelay_ = kDefaultAutoDeactivationDelay;
  std::string broadcastAddress_ = "255.255.255.255";
  int startFailureForTests_ = 0;
  std::string lastErrorText_;
  TDetectedAdvertisers detected_;
  // Set exactly while active.
  std::unique_ptr<TUserThread> thread_;
};

// The listener's thread: its own io_context with the UDP socket and one timer, which sends the
// probes at their times from the start and ends the run at its end time.
class TUserThread {
 public:
  struct TSettings {
    uint16_t Port = 0;
    int BroadCastInterval = TUDPAdUser::kDefaultBroadCastInterval;
    int AutoDeactivationDelay = TUDPAdUser::kDefaultAutoDeactivationDelay;
    std::string BroadcastAddress;
    int StartFailure = 0;
  };

  // Starts running at once.
  TUserThread(TSettings Settings, TUDPAdUser::TTicket Ticket);
  // Terminates and waits for the thread.
  ~TUserThread();
  TUserThread(const TUserThread&) = delete;
  TUserThread& operator=(const TUserThread&) = delete;

  // Main thread: the handling of one answer's text from Address. Splits the text; a new address
  // gets an item (unless the list is full: then the answer is dropped) and raises
  // OnNewAdvertiserDetected, a known one has its names replaced; then OnAdvertisementReceived.
  static void AdvertisementReceived(TUDPAdUser& Component, std::string_view Text, const std::string& Address);

 private:
  struct TRun;
  std::unique_ptr<TRun> run_;
  std::thread thread_;
};

}  // namespace qorvex
