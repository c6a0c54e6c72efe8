#pragma once
// TViewerCrowd: N simulated viewers of a game server, for its load benchmark and smoke test.
// They run on a few threads of their own, each with its own Asio context (never the network
// loop, which the server's thread pumps), so the server's CPU time is its own.
//
// Each viewer does what the viewer's client does, with the protocol's writers and readers: from a
// loopback address of its own it connects, is admitted (3, a unique ID of its own), logs in (4,
// nick "Sim" + number), learns the players by paging message 5 (and 5 again for each 11), joins
// (23), respawns (17 at -2) and plays (21, mode 5). Then on each 60 Hz frame it sends its own
// position (15) once the echo of the last has arrived and 5 ms have passed, and for every other
// playing player a poll (16) once that player's last answer has arrived and 33 ms have passed, each
// its own write. The viewers of a thread share its frames (bursts: a fair worst case), or each
// viewer's frame has a phase of its own, spread evenly over the frame across all viewers, as real
// viewers' frames are. Pings (1) are answered at once. Positions walk a small circle. Under the
// relay load each playing viewer also fires a shot (20) twice a second and changes its animation
// (18) once a second; every viewer reads each copy to its end and times its own shots' copies,
// which come back to it, and the other viewers' copies, from the sending time its sender noted.
//
// Counters are each thread's own and read only after Stop has joined the threads.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/round_trip_histogram.h"

namespace qorvex {
class TQorvexServer;
}

namespace qorvex::test {

// What the playing viewers send: positions and polls, or on top of them the relayed messages.
enum class TCrowdLoad { Positions, PositionsAndRelays };
// When the viewers' frames begin: all of a thread's at once, or spread over the frame.
enum class TCrowdPacing { Bursts, Spread };

// Sets a server up for Viewers crowd viewers on 127.0.0.1 with a port of the system's choice:
// MaxConnections Viewers + 2, MaxPlayers Viewers, no LAN or master-server announcing.
void SetCrowdServerSettings(TQorvexServer& Server, const std::string& Map,
                            const std::string& Pictures, int Viewers);

// Runs the process's network loop for a server on this thread as its window does: handlers as
// soon as they are ready, sleeping in between, PingAll and CheckConnections once a second.
class TServerPump {
 public:
  static constexpr std::chrono::seconds kServerTick{1};
  explicit TServerPump(TQorvexServer& Server);
  // Until Done holds (true) or Longest has passed (false).
  bool RunUntil(const std::function<bool()>& Done, std::chrono::milliseconds Longest);

 private:
  TQorvexServer& server_;
  std::chrono::steady_clock::time_point nextTick_;
};

struct TViewerCrowdCounters {
  TRoundTripHistogram OwnPositions;  // 15 to its echo
  TRoundTripHistogram Polls;         // 16 to its answer
  TRoundTripHistogram Shots;         // 20 to its own copy (relay load)
  TRoundTripHistogram OthersShots;   // 20 to the other viewers' copies (relay load)
  uint64_t MessagesSent = 0;
  uint64_t MessagesReceived = 0;
  // Frames that began more than one frame late: the simulator, not the server, fell behind.
  uint64_t LateFrames = 0;
  // Viewers whose connection failed, was closed or got a refusal.
  int Dropped = 0;
  std::string FirstDrop;  // the viewer and the reason of the first drop
  // Viewers that got at least one echo, and at least one poll answer.
  int ViewersWithEchoes = 0;
  int ViewersWithPollAnswers = 0;

  void Merge(const TViewerCrowdCounters& Other);
};

class TViewerCrowd {
 public:
  TViewerCrowd(int Viewers, int Threads, uint16_t Port, TCrowdLoad Load = TCrowdLoad::Positions,
               TCrowdPacing Pacing = TCrowdPacing::Bursts);
  ~TViewerCrowd();
  TViewerCrowd(const TViewerCrowd&) = delete;
  TViewerCrowd& operator=(const TViewerCrowd&) = delete;

  // Starts the threads; the viewers connect at once.
  void Start();
  // Viewers that play (their mode 5 sent), and those dropped so far; safe from any thread.
  int Playing() const { return playing_.load(); }
  int Dropped() const { return dropped_.load(); }
  // Viewers that have received a shot (20) and an animation (18) of every other viewer.
  int Relayed() const { return relayed_.load(); }
  // Round trips and messages are counted only while measuring.
  void SetMeasuring(bool Measuring) { measuring_.store(Measuring); }
  // Joins the threads (closing their sockets) and gives the merged counters.
  TViewerCrowdCounters Stop();

 private:
  class TThread;
  friend class TThread;

  std::vector<std::unique_ptr<TThread>> threads_;
  std::vector<std::thread> running_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> measuring_{false};
  std::atomic<int> playing_{0};
  std::atomic<int> dropped_{0};
  std::atomic<int> relayed_{0};
  // Each viewer's last shots' sequence numbers and sending times, by viewer number, so the
  // threads of the other viewers can time their copies.
  struct TShotsSent;
  std::unique_ptr<TShotsSent[]> shotsSent_;
  const int viewers_;
  const TCrowdLoad load_;
  const TCrowdPacing pacing_;
};

}  // namespace qorvex::test
