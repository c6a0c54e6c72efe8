// Feeds clients' byte streams to the game server's connections without sockets. The server has
// the fixture map's level. The first byte sets the scene: bit 0 a second connection, bit 5 a
// third, bit 4 all of them from the first one's address (else each from its own), bit 1 a game
// password, bit 2 MaxConnections 3 (the second client is refused), bit 3 the first connection's
// IP banned for 10 s, bit 6 the ID of test::ClientID(7) on the banned list. Then chunks follow,
// each [u8 op][u8 length][the bytes]: op bits 0 and 3 pick the connection, bits 4 to 7 advance
// the clock by that many seconds first, bit 1 runs PingAll and bit 2 CheckConnections after the
// bytes. Checks: everything each connection sends splits into whole messages of the client's
// direction and never exceeds the outbox's bound; an admitted connection is answered 37 only
// while its own ID is banned (an address ban never reaches it); the player list holds exactly
// the admitted connections' players; logged-in nicks are 3 to 128 bytes and unique without
// regard to case; once the server is gone, the model folders hold no temporary file of an
// upload and no model beyond its bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/map_fixture.h"
#include "../tests/support/server_test_messages.h"
#include "core/folders.h"
#include "fuzz_input.h"
#include "fuzz_temp_folder.h"
#include "level/level.h"
#include "net/file_transfer.h"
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

// Bytes, what Connection sent, is whole messages of the client's direction, within the
// outbox's bound; 37 goes to an admitted connection only while its ID is banned.
void RequireWholeMessages(TQorvexServer& Server, const TQorvexServerConnection& Connection,
                          std::string_view Bytes) {
  Require(Bytes.size() <= kMaxNetQueuedBytes);
  const TNetFrameContext Context(TNetDirection::ToClient);
  while (!Bytes.empty()) {
    const std::optional<std::size_t> Length = FrameLength(Context, Bytes);
    Require(Length.has_value());
    if (static_cast<uint8_t>(Bytes[0]) == static_cast<uint8_t>(TNetMessageId::nmBanned) &&
        Connection.Admitted) {
      Require(Server.BlackList.IsIDBanned(Connection.Player->UniqueID));
    }
    Bytes.remove_prefix(*Length);
  }
}

// No upload left a temporary file or a model beyond the bound; the folders are emptied for the
// next input.
void RequireNoPartialUploads() {
  for (const char* Folder : {"models", "user"}) {
    for (const fs::directory_entry& Entry : fs::directory_iterator(Root / Folder)) {
      Require(Entry.path().filename().string().rfind("Temp_", 0) != 0);
      Require(Entry.file_size() <= kMaxModelPackageBytes);
    }
    for (const fs::directory_entry& Entry : fs::directory_iterator(Root / Folder)) {
      fs::remove_all(Entry.path());
    }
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

// One input: its scene, then its chunks, each followed by the checks.
void RunInput(fuzz::TFuzzInput& Input) {
  const uint8_t Scene = Input.Byte();
  Clock = int64_t{1000} * PerformanceCounterFrequency();
  TQorvexServer Server;
  Server.Settings.CurrentMap = MapFile;
  std::swap(Server.Level, FixtureLevel);
  if (Scene & 2) Server.Settings.Password = "Secret7";
  Server.Settings.MaxConnections = (Scene & 4) ? 3 : 32;
  if (Scene & 8) Server.BlackList.AddIP("10.0.0.1", 10);
  if (Scene & 64) Server.IDLists.Banned.AddOrTouch(test::ClientID(7), "Banned");
  const bool OneAddress = (Scene & 16) != 0;
  std::vector<TQorvexServerConnection*> Connections = {
      &Server.AddSocketFreeConnection("10.0.0.1")};
  if (Scene & 1) Connections.push_back(&Server.AddSocketFreeConnection(OneAddress ? "10.0.0.1" : "10.0.0.2"));
  if (Scene & 32) Connections.push_back(&Server.AddSocketFreeConnection(OneAddress ? "10.0.0.1" : "10.0.0.3"));

  while (!Input.AtEnd()) {
    const uint8_t Op = Input.Byte();
    const std::string Bytes = Input.Bytes(Input.Byte());
    Clock += (Op >> 4) * PerformanceCounterFrequency();
    const std::size_t Picked = ((Op & 1) | ((Op >> 2) & 2)) % Connections.size();
    TQorvexServerConnection* Connection = Connections[Picked];
    if (Connection) Connection->ReceiveBytes(Bytes);
    if (Op & 2) Server.PingAll();
    for (TQorvexServerConnection*& Each : Connections) {
      if (Each) RequireWholeMessages(Server, *Each, Each->TakeSentBytes());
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
  RunInput(Input);
  RequireNoPartialUploads();
  return 0;
}

}  // namespace qorvex::fuzz_target::server_connection
