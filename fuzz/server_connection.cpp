// Feeds clients' byte streams to the game server's connections without sockets. The server has
// the fixture map's level. The first byte sets the scene: bit 0 two connections (else one), bit 1
// a game password, bit 2 MaxConnections 3 (the second client is refused), bit 3 the first
// connection's IP banned for 10 s. Then chunks follow, each [u8 op][u8 length][the bytes]:
// op bit 0 picks the connection, bits 4 to 7 advance the clock by that many seconds first, bit 1
// runs PingAll and bit 2 CheckConnections after the bytes. Checks: everything each connection
// sends splits into whole messages of the client's direction and never exceeds the outbox's
// bound; the player list holds exactly the admitted connections' players; logged-in nicks are
// 3 to 128 bytes and unique without regard to case.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/map_fixture.h"
#include "core/folders.h"
#include "fuzz_input.h"
#include "fuzz_temp_folder.h"
#include "level/level.h"
#include "net/game_player.h"
#include "net/net_message_layout.h"
#include "net/net_outbox.h"
#include "platform/disk_path.h"
#include "platform/processor_info.h"
#include "platform/text_encoding.h"
#include "server/qorvex_server.h"

namespace qorvex::fuzz_target::server_connection {

namespace {

namespace fs = std::filesystem;
using namespace qorvex;

fs::path Root;
std::string MapFile;
// The fixture map's level, read once and lent to each input's server.
std::unique_ptr<TLevel> FixtureLevel;
int64_t Clock = 0;

int64_t FuzzClockNow() { return Clock; }

void Require(bool Condition) {
  if (!Condition) std::abort();
}

// Bytes is whole messages of the client's direction, within the outbox's bound.
void RequireWholeMessages(std::string_view Bytes) {
  Require(Bytes.size() <= kMaxNetQueuedBytes);
  const TNetFrameContext Context(TNetDirection::ToClient);
  while (!Bytes.empty()) {
    const std::optional<std::size_t> Length = FrameLength(Context, Bytes);
    Require(Length.has_value());
    Bytes.remove_prefix(*Length);
  }
}

void RequireConsistentPlayers(const TQorvexServer& Server) {
  int Admitted = 0;
  for (int Index = 0; Index < Server.ConnectionListCount(); ++Index) {
    const TQorvexServerConnection& Connection = *Server.GetConnection(Index);
    Require(Connection.Admitted == (Connection.Player != nullptr));
    Require(!Connection.LoggedIn || Connection.Admitted);
    if (!Connection.Admitted) continue;
    ++Admitted;
    Require(Server.PlayerIndex(Connection.Player) >= 0);
    if (!Connection.LoggedIn) continue;
    const std::string& Nick = Connection.Player->Nick;
    Require(Nick.size() >= kMinNickBytes && Nick.size() <= kMaxNickBytes);
    for (int Other = 0; Other < Index; ++Other) {
      const TQorvexServerConnection& Earlier = *Server.GetConnection(Other);
      if (Earlier.LoggedIn) Require(!SameTextAscii(Earlier.Player->Nick, Nick));
    }
  }
  Require(Admitted == Server.Players.Count());
}

}  // namespace

// The fixture map, and model folders for the model requests, in a temporary folder.
int Initialize(int* /*argc*/, char*** /*argv*/) {
  Root = fuzz::MakeFuzzTempFolder("fuzz_server_connection");
  if (Root.empty()) return 1;
  fs::create_directories(Root / "models");
  fs::create_directories(Root / "user");
  ModelsFolder = SystemPath(Root / "models") + "\\";
  UserModelsFolder = SystemPath(Root / "user") + "\\";
  MapFile = (Root / "Fixture.qMp").string();
  test::WriteFixtureMap(MapFile);
  FixtureLevel = std::make_unique<TLevel>();
  if (!FixtureLevel->LoadWithoutTextures(MapFile)) return 1;
  SetPerformanceCounterSource(&FuzzClockNow);
  return 0;
}

int TestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::TFuzzInput Input(Data, Size);
  const uint8_t Scene = Input.Byte();
  Clock = int64_t{1000} * PerformanceCounterFrequency();
  TQorvexServer Server;
  Server.Settings.CurrentMap = MapFile;
  std::swap(Server.Level, FixtureLevel);
  if (Scene & 2) Server.Settings.Password = "Secret7";
  Server.Settings.MaxConnections = (Scene & 4) ? 3 : 32;
  if (Scene & 8) Server.BlackList.AddIP("10.0.0.1", 10);
  std::vector<TQorvexServerConnection*> Connections = {
      &Server.AddSocketFreeConnection("10.0.0.1")};
  if (Scene & 1) Connections.push_back(&Server.AddSocketFreeConnection("10.0.0.2"));

  while (!Input.AtEnd()) {
    const uint8_t Op = Input.Byte();
    const std::string Bytes = Input.Bytes(Input.Byte());
    Clock += (Op >> 4) * PerformanceCounterFrequency();
    TQorvexServerConnection* Connection = Connections[(Op & 1) % Connections.size()];
    if (Connection) Connection->ReceiveBytes(Bytes);
    if (Op & 2) Server.PingAll();
    for (TQorvexServerConnection*& Each : Connections) {
      if (Each) RequireWholeMessages(Each->TakeSentBytes());
    }
    if (Op & 4) {
      Server.CheckConnections();
      // Connections the check removed are gone.
      for (TQorvexServerConnection*& Each : Connections) {
        bool Listed = false;
        for (int Index = 0; Index < Server.ConnectionListCount(); ++Index) {
          Listed = Listed || Server.GetConnection(Index) == Each;
        }
        if (!Listed) Each = nullptr;
      }
    }
    RequireConsistentPlayers(Server);
  }
  std::swap(Server.Level, FixtureLevel);
  return 0;
}

}  // namespace qorvex::fuzz_target::server_connection
