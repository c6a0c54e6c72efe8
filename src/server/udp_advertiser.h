#pragma once
// TUDPAdvertiser: makes a hosting server visible to the viewers' LAN search. While active, its
// thread (TAdvertisingThread) holds a UDP socket bound to 0.0.0.0 on Port and answers every
// datagram it receives, whatever its content and length (it reads up to 64 bytes of each), with
// the answer of lan_datagram.h: the computer name, ",", the current DefaultInfoString, sent to the
// sender's address and port. It tells no one anything: a start failure (the port taken by another
// program, say) only leaves LastErrorText, and the server is then simply not found.
//
// The thread runs its own io_context and answers on its own, also while the main thread is busy.
// Stop (and so the Port setter, Start over a running thread and destruction) stops that context
// and joins the thread, so the port is free again when Stop returns; the thread never frees
// itself. Start returns once the thread has bound its socket or failed, so BoundPort and
// LastErrorText are settled then.
//
// The server answers anyone, unauthenticated, with a datagram larger than the one it got, so
// TAdvertiserAnswerGate bounds what it sends: nothing to its own port (two advertisers would
// answer each other for ever), at most kMaxAnswersPerAddress answers a second to one address and
// kMaxAnswers a second in all. A listener probes once a second, so LAN searches are not affected.
// Main thread only, except DefaultInfoString, which the thread reads under a lock.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace qorvex {

// Decides, from the source of a datagram and the time it arrived, whether it is answered. Counts
// run in windows of one second, the first opened by the first datagram.
class TAdvertiserAnswerGate {
 public:
  using TClock = std::chrono::steady_clock;
  static constexpr int kMaxAnswersPerAddress = 4;
  static constexpr int kMaxAnswers = 256;

  explicit TAdvertiserAnswerGate(uint16_t OwnPort) : ownPort_(OwnPort) {}
  // SourceAddress: the IPv4 address as a number. True when the datagram is answered; counted then.
  bool Admit(uint32_t SourceAddress, uint16_t SourcePort, TClock::time_point Now);

 private:
  const uint16_t ownPort_;
  TClock::time_point windowStart_;
  bool windowOpen_ = false;
  int answers_ = 0;
  // At most kMaxAnswers entries: an address is entered only when it is answered.
  std::unordered_map<uint32_t, int> answersTo_;
};

class TAdvertisingThread;

class TUDPAdvertiser {
 public:
  TUDPAdvertiser();
  ~TUDPAdvertiser();
  TUDPAdvertiser(const TUDPAdvertiser&) = delete;
  TUDPAdvertiser& operator=(const TUDPAdvertiser&) = delete;

  bool Active() const { return active_; }
  // True starts, false stops; the current value again does nothing.
  void SetActive(bool Value);
  // Stops a running thread, starts a new one; Active becomes true even when it fails to start.
  void Start();
  void Stop();

  uint16_t Port() const { return port_; }
  // Stops a running thread, stores Value and starts again when active.
  void SetPort(uint16_t Value);
  std::string DefaultInfoString() const;
  void SetDefaultInfoString(std::string Value);

  // The port the running thread's socket is bound to (Port, or the one the system chose for 0);
  // 0 while none is bound.
  uint16_t BoundPort() const { return boundPort_; }
  // Why the last thread failed to start ("Failed to create a socket, Error #" n, "Failed to bind
  // a socket, Error #" n); empty when it started.
  const std::string& LastErrorText() const { return lastErrorText_; }

 private:
  bool active_ = false;
  uint16_t port_ = 0;
  mutable std::mutex infoMutex_;
  std::string defaultInfoString_;  // guarded by infoMutex_
  uint16_t boundPort_ = 0;
  std::string lastErrorText_;
  std::unique_ptr<TAdvertisingThread> thread_;
};

// The advertiser's thread: its own io_context with the bound socket. Reads only the advertiser's
// DefaultInfoString, which outlives it.
class TAdvertisingThread {
 public:
  // Starts the thread and returns once it has bound its socket or failed.
  TAdvertisingThread(const TUDPAdvertiser& Advertiser, uint16_t Port);
  // Stops and joins the thread.
  ~TAdvertisingThread();
  TAdvertisingThread(const TAdvertisingThread&) = delete;
  TAdvertisingThread& operator=(const TAdvertisingThread&) = delete;

  uint16_t BoundPort() const;
  const std::string& ErrorText() const;

 private:
  struct TRun;
  std::unique_ptr<TRun> run_;
  std::thread thread_;
};

}  // namespace qorvex
