#pragma once
// The game server's test bench: a server hosting the fixture map on 127.0.0.1 (a free port) in
// temporary folders, with the performance counter set by the test (nanoseconds), its log kept as
// lines, and clients that speak the protocol over raw loopback sockets and frame what they
// receive by the message table (every received byte must belong to one whole message).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/unique_id.h"
#include "server/qorvex_server.h"
#include "support/engine_folders.h"
#include "support/loopback_test_client.h"
#include "support/scoped_values.h"
#include "support/server_test_messages.h"

namespace qorvex::test {

class TGameTestClient : public TLoopbackTestClient {
 public:
  using TLoopbackTestClient::TLoopbackTestClient;

  // The whole messages received so far (id first), in order.
  const std::vector<std::string>& Messages();
  // Polls until Count messages have arrived (or the server closed); false on time-out.
  bool WaitMessages(std::size_t Count);
  // Polls until a message with Id comes after the one found last; that message, or empty.
  std::string WaitFor(TNetMessageId Id);
  // The messages with Id received so far.
  std::vector<std::string> OfId(TNetMessageId Id);
  // Polls until the server has handled what was sent: sends a ping and waits for its pong.
  void Sync();
  // Bytes received that do not yet form a whole message.
  std::size_t PartialBytes() const { return Received().size() - framed_; }

 private:
  std::vector<std::string> messages_;
  std::size_t framed_ = 0;
  std::size_t waited_ = 0;  // messages before this one are passed by WaitFor
};

class GameServerTest : public ::testing::Test {
 public:
  static int64_t Clock;  // the performance counter, in nanoseconds

 protected:
  GameServerTest();
  ~GameServerTest() override;

  static void AdvanceSeconds(double Seconds);

  // Starts the server, expecting it to start.
  void StartServer();
  std::unique_ptr<TGameTestClient> NewClient();
  // A client admitted with ID (status 0 expected); its player id in PlayerID.
  std::unique_ptr<TGameTestClient> AdmittedClient(const TUniqueID& ID, uint16_t* PlayerID = nullptr);
  // A client admitted and logged in with Nick; the login answer in Answer.
  std::unique_ptr<TGameTestClient> LoggedInClient(uint32_t Number, std::string_view Nick,
                                                  std::string* Answer = nullptr);
  // Polls until the server has Count connections.
  bool WaitConnections(int Count);
  // The log lines that contain Part.
  std::vector<std::string> LinesWith(std::string_view Part) const;

  EngineFolders Folders;
  ScopedValues SavedFolders;
  std::string MapFile;
  TQorvexServer Server;
  std::vector<std::string> Lines;
};

}  // namespace qorvex::test
