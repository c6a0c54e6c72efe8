#pragma once
// TFakeMasterServer: a master server on 127.0.0.1 (a free port) for tests, run by the network
// loop. It records every request it receives whole (the header block and a body of its
// Content-Length), then answers as told: the reply's pieces one after another, each a write of
// its own after a pause, and then it closes, keeps the connection open or resets it. With
// HoldPieces each piece waits until the test releases it, so a test sees what every piece brings.
// It notes every connection the client closes. Everything ends with the fake.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qorvex::test {

class TFakeMasterServer {
 public:
  enum class TEnding { Close, StayOpen, Reset };

  TFakeMasterServer();
  ~TFakeMasterServer();
  TFakeMasterServer(const TFakeMasterServer&) = delete;
  TFakeMasterServer& operator=(const TFakeMasterServer&) = delete;

  uint16_t Port() const;

  // The answer to every later request (an empty reply and Close at first).
  void Answer(std::vector<std::string> Pieces, TEnding Ending = TEnding::Close);
  void SetPause(std::chrono::milliseconds Pause);
  void HoldPieces(bool Hold);
  // Sends the next held piece of the newest connection; false when none waits.
  bool ReleasePiece();

  // Whole requests in the order they arrived.
  const std::vector<std::string>& Requests() const;
  std::size_t Connections() const;
  // Connections that the client closed (end of file or reset seen while reading).
  std::size_t ClosedByClient() const;
  // Bytes of reply written on the newest connection.
  std::size_t BytesSent() const;

 private:
  struct TState;
  std::shared_ptr<TState> state_;
};

// A loopback port on which nothing listens (bound and closed again at once).
uint16_t ClosedLoopbackPort();

}  // namespace qorvex::test
