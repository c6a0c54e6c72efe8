#pragma once
// LoggedInClientsTest: a game server on 127.0.0.1 with the fixture map and three logged-in clients
// for the tests of its messages, and the hex helpers of their expected bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/memory_stream.h"
#include "net/game_player.h"
#include "server/qorvex_server.h"
#include "support/client_simulator.h"
#include "support/hex_bytes.h"
#include "support/map_fixture.h"
#include "support/net_poll.h"
#include "support/temp_dir.h"

namespace qorvex::test {

inline std::string HexU16(uint16_t Value) {
  char Text[8];
  std::snprintf(Text, sizeof(Text), "%02X%02X", Value & 0xFF, Value >> 8);
  return Text;
}

inline std::string ToHex(std::string_view Bytes) {
  std::string Hex;
  for (const char Byte : Bytes) {
    char Text[4];
    std::snprintf(Text, sizeof(Text), "%02X", static_cast<unsigned char>(Byte));
    Hex += Text;
  }
  return Hex;
}

inline std::string Concatenated(const std::vector<std::string>& Messages) {
  std::string All;
  for (const std::string& Message : Messages) All += Message;
  return All;
}

// A server on 127.0.0.1 with the fixture map (start markers 0 and 1 in the hall, 2 in the
// gallery) and three logged-in clients: A "Alice", B "Bob", C "Carol", all in mode 1.
class LoggedInClientsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MapFile = Folder.file("Fixture.qMp");
    test::WriteFixtureMap(MapFile);
    TQorvexServerSettings& Settings = Server.Settings;
    Settings.ServerName = "Fixture Server";
    Settings.ServerPort = 0;
    Settings.CurrentMap = MapFile;
    Settings.CurrentPictures = "Pictures.qGl";
    Settings.BroadcastServer = false;
    Settings.InternetServer = false;
    Settings.UserCanChangeNick = true;
    Server.SetListenAddress("127.0.0.1");
    Server.Random.SetSeed(1);
    Server.OnLog = [this](TQorvexServer&, const std::string& Text) { Log.push_back(Text); };
    ASSERT_TRUE(Server.Start());
    const char* Nicks[] = {"Alice", "Bob", "Carol"};
    for (int Index = 0; Index < 3; ++Index) {
      Clients.push_back(std::make_unique<TClientSimulator>(Index + 1));
      ASSERT_TRUE(Clients.back()->Join(Server.BoundPort(), Nicks[Index])) << Nicks[Index];
    }
    SyncAndTake();
    Log.clear();
  }
  void TearDown() override {
    Clients.clear();
    Server.Stop();
  }

  TClientSimulator& A() { return *Clients[0]; }
  TClientSimulator& B() { return *Clients[1]; }
  TClientSimulator& C() { return *Clients[2]; }
  TQorvexGamePlayer& PlayerOf(const TClientSimulator& Client) {
    return *Server.Players.GetPlayer(Server.Players.IndexOfID(Client.PlayerID));
  }

  // Hex text with {A}, {B}, {C} (the clients' player ids) and {SETTINGS} (the settings message)
  // put in, as bytes.
  std::string Expand(std::string Pattern) {
    TMemoryStream SettingsMessage;
    Server.Settings.WriteToStream(SettingsMessage);
    const std::map<std::string, std::string> Values = {
        {"{A}", HexU16(A().PlayerID)},
        {"{B}", HexU16(B().PlayerID)},
        {"{C}", HexU16(C().PlayerID)},
        {"{SETTINGS}", ToHex(SettingsMessage.Bytes())}};
    for (const auto& [Name, Value] : Values) {
      for (std::size_t At; (At = Pattern.find(Name)) != std::string::npos;) {
        Pattern.replace(At, Name.size(), Value);
      }
    }
    return HexBytes(Pattern);
  }

  // Pings every client, so that all the server sent before has arrived, then takes what each
  // received: the bytes of its messages, in order.
  std::vector<std::string> SyncAndTake() {
    std::vector<std::string> Received;
    for (const auto& Client : Clients) {
      EXPECT_TRUE(Client->Sync());
      Received.push_back(Concatenated(Client->Take()));
    }
    return Received;
  }

  // Sends Bytes one at a time, each once the server's socket has received the one before.
  void SendByteByByte(TClientSimulator& Client, int ConnectionIndex, std::string_view Bytes) {
    const TNetConnection& Socket = *Server.GetConnection(ConnectionIndex)->Socket;
    for (const char Byte : Bytes) {
      const uint64_t Before = Socket.BytesReceived();
      Client.Send(std::string_view(&Byte, 1));
      ASSERT_TRUE(PollNetworkUntil([&] { return Socket.BytesReceived() > Before; }));
    }
  }

  std::vector<std::string> TakeLog() {
    std::vector<std::string> Taken;
    Taken.swap(Log);
    return Taken;
  }

  test::TempDir Folder;
  std::string MapFile;
  TQorvexServer Server;
  std::vector<std::unique_ptr<TClientSimulator>> Clients;
  std::vector<std::string> Log;
};

}  // namespace qorvex::test
