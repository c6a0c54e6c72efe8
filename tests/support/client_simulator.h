#pragma once
// TClientSimulator: one viewer of the game server on a real loopback socket, written from the
// message table rather than the viewer's code: it connects, is admitted (message 3) and logs in
// (message 4) with raw protocol messages, sends whatever bytes it is given as they stand (one
// message, many, or part of one) and keeps every whole message the server sends, id included, in
// arrival order. The network loop runs it (PollNetworkUntil); main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/memory_stream.h"
#include "net/net_connection.h"
#include "net/unique_id.h"

namespace qorvex::test {

class TClientSimulator final : public TNetConnectionOwner {
 public:
  // The unique ID is made from Seed (valid, and distinct for distinct seeds below 0xFFFFFF).
  explicit TClientSimulator(uint32_t Seed);
  ~TClientSimulator() override;
  TClientSimulator(const TClientSimulator&) = delete;
  TClientSimulator& operator=(const TClientSimulator&) = delete;

  // Connects to 127.0.0.1:Port; false when not connected within the test timeout.
  bool Connect(uint16_t Port);
  // Sends 3 and waits for its answer: true when admitted (PlayerID set).
  bool Admit();
  // Sends 4 with a player record of Nick and waits for its answer: true when logged in (Nick is
  // then the server's, changed or not).
  bool LogIn(std::string_view Nick, std::string_view Password = "");
  // Connect, Admit and LogIn.
  bool Join(uint16_t Port, std::string_view Nick);

  // Queues Bytes as they stand.
  void Send(std::string_view Bytes);
  void Send(const TMemoryStream& Message) { Send(Message.Bytes()); }
  // Sends a ping (1) and waits for its pong: everything the server sent before the pong has
  // arrived, and the stream is aligned. False when no pong came.
  bool Sync();
  // The messages received since the last call (a Sync's pong excluded), and forgets them.
  std::vector<std::string> Take();
  // Waits until at least Count messages are held; false at the timeout.
  bool WaitForMessages(std::size_t Count);

  bool Connected() const { return connection_ != nullptr && connection_->Connected(); }
  std::size_t MessageCount() const { return messages_.size(); }

  TUniqueID ID;
  uint16_t PlayerID = 0;
  std::string Nick;

 private:
  void NetMessage(TNetConnection& Connection, uint8_t Id, TNetReader& Reader) override;
  // Waits for the next message with Id and takes it out of the held ones; empty at the timeout.
  std::string WaitForAnswer(uint8_t Id);

  std::shared_ptr<TNetConnection> connection_;
  std::vector<std::string> messages_;
  std::size_t pongs_ = 0;
};

}  // namespace qorvex::test
