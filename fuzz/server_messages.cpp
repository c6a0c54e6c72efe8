// Feeds a peer's byte stream to the game server's player messages. A server with the fixture map
// holds two socket-free connections, logged in, the second as an admin; the first byte picks the
// receiving connection (bit 0) and the chunk size (bits 1 to 7, plus one), the rest is the stream,
// handed over in those chunks. Checks: nothing is created or removed in the fixture folder tree
// (program and user folders of every file type); every message the server sends to either
// connection frames whole in the viewer's direction, every field within the viewer's bounds and
// every float finite.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "../tests/support/map_fixture.h"
#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "fuzz_input.h"
#include "fuzz_temp_folder.h"
#include "type_folders.h"
#include "level/level.h"
#include "net/game_player.h"
#include "net/net_inbox.h"
#include "net/net_message_layout.h"
#include "net/net_outbox.h"
#include "net/net_string.h"
#include "platform/disk_path.h"
#include "server/qorvex_server.h"

namespace qorvex::fuzz_target::server_messages {

namespace {

namespace fs = std::filesystem;
using namespace qorvex;

fs::path Root;
std::string MapFile;
// The fixture level, loaded once and lent to each run's server (no message changes a level).
std::unique_ptr<TLevel> FixtureLevel;

std::set<fs::path> AllFiles() { return fuzz::FilesBelow(Root); }

void Require(bool Condition) {
  if (!Condition) std::abort();
}

// Admits and logs in Connection as the fuzzed peer's client would; the admin is raised to type 12.
void LogIn(TQorvexServerConnection& Connection, uint32_t Word, const char* Nick, bool Admin) {
  TUniqueID ID;
  MakeUniqueID(Word, 0x5A5A5A, 0x123456, ID);
  TMemoryStream Message;
  BeginNetMessage(Message, TNetMessageId::nmConnect);
  TStreamWriter Writer(Message);
  Writer.WriteUInt16(kNetProtocolVersion);
  for (const uint32_t Value : ID.Words) Writer.WriteUInt32(Value);
  std::string Stream(Message.Bytes());
  BeginNetMessage(Message, TNetMessageId::nmLogin);
  Writer.WriteUInt16(0);
  WriteString(Message, Nick);
  WriteString(Message, "");
  Writer.WriteUInt16(kPlayerTypeNormal);
  Writer.WriteUInt16(kPlayerModeInLobby);
  Writer.WriteInt16(0);
  WriteString(Message, "");
  Stream += Message.Bytes();
  Connection.ReceiveBytes(Stream);
  Require(Connection.LoggedIn);
  if (Admin) Connection.Player->PlayerType = kPlayerTypeAdmin;
}

// Every message of Sent frames whole for a viewer, its strings within bounds, its floats finite.
void RequireViewerReadable(const std::string& Sent) {
  TNetInbox Inbox(TNetDirection::ToClient);
  Require(Inbox.Append(Sent));
  // The server answers file requests; texture requests find no file here, so no reply carries
  // the name that only a texture's does.
  const TNetFrameContext Context(TNetDirection::ToClient);
  std::size_t Framed = 0;
  while (std::optional<TNetMessage> Message = Inbox.NextMessage(Context)) {
    Framed += Message->Length;
    TNetReader Reader = Message->Reader;
    Require(WalkNetMessage(Context, Message->Id, Reader,
                           [](const TNetField&, const TNetFieldValue& Value) {
                             Require(Value.InBounds && Value.Finite);
                           }));
    Require(Reader.BytesLeft() == 0);
  }
  Require(Framed == Sent.size());
}

}  // namespace

// The fixture map in the program map folder; every other folder empty.
int Initialize(int* /*argc*/, char*** /*argv*/) {
  Root = fuzz::MakeFuzzTempFolder("fuzz_server_messages");
  if (Root.empty()) return 1;
  fuzz::PlaceTypeFolders(Root);
  for (std::string* Folder : fuzz::kProgramTypeFolders) fs::create_directories(DiskPath(*Folder));
  for (std::string* Folder : fuzz::kUserTypeFolders) fs::create_directories(DiskPath(*Folder));
  MapFile = (DiskPath(MapsFolder) / "Fixture.qMp").string();
  test::WriteFixtureMap(MapFile);
  FixtureLevel = std::make_unique<TLevel>();
  return FixtureLevel->LoadWithoutTextures(MapFile) ? 0 : 1;
}

int TestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::TFuzzInput Input(Data, Size);
  const uint8_t Mode = Input.Byte();
  const std::string Stream = Input.Bytes(Size);
  const std::set<fs::path> Before = AllFiles();
  {
    TQorvexServer Server;
    Server.Settings.CurrentMap = MapFile;
    Server.Settings.CurrentPictures = "Pictures.qGl";
    Server.Random.SetSeed(1);
    Server.Level = std::move(FixtureLevel);
    TQorvexServerConnection& Normal = Server.AddSocketFreeConnection("10.0.0.1");
    TQorvexServerConnection& Admin = Server.AddSocketFreeConnection("10.0.0.2");
    LogIn(Normal, 1, "Alice", false);
    LogIn(Admin, 2, "Root", true);
    Normal.TakeSentBytes();
    Admin.TakeSentBytes();

    TQorvexServerConnection& Receiver = (Mode & 1) ? Admin : Normal;
    const std::size_t Chunk = (Mode >> 1) + 1u;
    for (std::size_t At = 0; At < Stream.size(); At += Chunk) {
      Receiver.ReceiveBytes(std::string_view(Stream).substr(At, Chunk));
    }
    RequireViewerReadable(Normal.TakeSentBytes());
    RequireViewerReadable(Admin.TakeSentBytes());
    FixtureLevel = std::move(Server.Level);
  }
  Require(AllFiles() == Before);
  return 0;
}

}  // namespace qorvex::fuzz_target::server_messages
