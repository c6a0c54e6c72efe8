// Feeds arbitrary bytes to the shared records as the viewer and the server receive them. The
// first byte picks the side (bit 0: the viewer, reading what a server sends; else the server,
// reading what a client sends, with a password check); the rest is the stream, framed by a
// receive buffer. Every message goes to the player's ReadMessage and, on the viewer's side, to
// the settings' ReadFromSocket. Checks: every stored number is finite, colours lie in 0..1 and
// the floor type in 7 bits; the written record, position block and settings are whole messages
// of their lengths.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/memory_stream.h"
#include "fuzz_input.h"
#include "net/game_player.h"
#include "net/net_inbox.h"
#include "net/server_settings.h"

namespace qorvex::fuzz_target::net_records {

namespace {

using namespace qorvex;

void RequireFinite(double Value) {
  if (!std::isfinite(Value)) std::abort();
}

void CheckPlayer(const TQorvexGamePlayer& Player) {
  for (const TVec3d* Vector : {&Player.Position, &Player.ViewDirection, &Player.Color}) {
    for (const double Component : {Vector->x, Vector->y, Vector->z}) RequireFinite(Component);
  }
  for (const double Component : {Player.Color.x, Player.Color.y, Player.Color.z}) {
    if (Component < 0 || Component > 1) std::abort();
  }
  if (Player.WalkOnMatType > 127) std::abort();
}

void CheckSettings(const TQorvexServerSettings& Settings) {
  RequireFinite(Settings.GroundForce);
  RequireFinite(Settings.GameSpeed);
  for (const double Value : Settings.PhysicsValues) RequireFinite(Value);
}

// Written is exactly one whole message read in Direction.
void RequireOneFrame(TNetDirection Direction, std::string_view Written) {
  if (FrameLength(TNetFrameContext(Direction), Written) != Written.size()) std::abort();
}

}  // namespace

int TestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::TFuzzInput Input(Data, Size);
  const bool Viewer = (Input.Byte() & 1) != 0;
  const std::string Stream = Input.Bytes(Size);
  const TNetDirection Direction = Viewer ? TNetDirection::ToClient : TNetDirection::ToServer;
  TNetInbox Inbox(Direction);
  if (!Inbox.Append(Stream)) return 0;

  const TConstantTimePasswordCheck Check("Secret7");
  TQorvexGamePlayer Player;
  TQorvexServerSettings Settings;
  const TNetFrameContext Context(Direction);
  while (std::optional<TNetMessage> Message = Inbox.NextMessage(Context)) {
    TNetReader Reader = Message->Reader;
    Player.ReadMessage(Reader, Message->Id, Viewer ? nullptr : &Check);
    if (Viewer) {
      TNetReader SettingsReader = Message->Reader;
      Settings.ReadFromSocket(SettingsReader, Message->Id);
    }
    CheckPlayer(Player);
    CheckSettings(Settings);
  }

  TMemoryStream Written;
  Settings.WriteToStream(Written);
  RequireOneFrame(TNetDirection::ToClient, Written.Bytes());
  // The player as the server sends it: message 16 with the player's block.
  Written.Clear();
  Written.Write("\x10\x00\x00", 3);
  Player.WritePosition(Written);
  RequireOneFrame(TNetDirection::ToClient, Written.Bytes());
  Written.Clear();
  Written.Write("\x05\x00\x00\x00\x00", 5);
  Player.WriteToStream(Written);
  RequireOneFrame(TNetDirection::ToClient, Written.Bytes());
  return 0;
}

}  // namespace qorvex::fuzz_target::net_records
