// The multiplayer layer in the game without a render context or a socket: the engine's client
// counts as connected and its sends are recorded whole. Slots 30 to 33 with and without
// UseServerClient, the frame's own position and the polls of the others, the corrections of the
// own position by the server, and the player the view ray names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine_options.h"
#include "core/memory_stream.h"
#include "engine/camera.h"
#include "engine/engine_actor.h"
#include "engine/engine_multiplayer_game.h"
#include "net/game_client.h"
#include "net/net_reader.h"
#include "net/net_rounding.h"
#include "platform/disk_path.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "support/recording_player_model.h"
#include "support/scoped_values.h"
#include "support/tool_run.h"
#include "support/wire_bytes.h"

namespace qorvex {
namespace {

using enum TNetMessageId;
using test::Id;
using test::U16;

std::string F32(double Value) {
  const float Single = static_cast<float>(Value);
  std::string Bytes(4, '\0');
  std::memcpy(Bytes.data(), &Single, 4);
  return Bytes;
}
std::string I16(int16_t Value) { return U16(static_cast<uint16_t>(Value)); }

// A position block: position, view angles, white, floor material 0, walking.
std::string PositionBlock(const TVec3d& Position, const TVec3d& Angles = {}) {
  return F32(Position.x) + F32(Position.y) + F32(Position.z) + F32(Angles.x) + F32(Angles.y) +
         F32(Angles.z) + std::string(3, '\xFF') + std::string(1, '\0');
}

class MultiplayerGameTest : public testing::Test {
 protected:
  static constexpr uint16_t kOwnID = 7;

  void SetUp() override {
    saved_.Save(dATotalTime, ModelsFolder);
    ModelsFolder = SystemPath(test::ShippedPath("Data/Models")) + "\\";
    // The own player's model is a recording one.
    engine_ = std::make_unique<TQorvexEngine_MultiPlayerGame>();
    client().SetSendSinkForTests([this](std::string_view Message) { sent_.emplace_back(Message); });
    client().Player.PlayerID = kOwnID;
    client().Player.ModelName = "Monkey";
    engine_->Actor().SetWidth(0.5);
    engine_->Actor().SetHeight(2);
  }

  TQorvexClient& client() const { return engine_->Client(); }
  TEngine_Actor& actor() const { return engine_->Actor(); }
  // A message from the server, applied as the queue applies it.
  void Receive(TNetMessageId Message, const std::string& Payload) {
    TNetReader Reader(Payload);
    client().HandleMessage(static_cast<uint8_t>(Message), Reader);
  }
  // Listed player ID playing at Position.
  TQorvexGamePlayer& AddPlayer(uint16_t ID, const std::string& Nick, const TVec3d& Position,
                               uint16_t Mode = kPlayerModeTeam1) {
    TQorvexGamePlayer& P = client().Players.Add();
    P.PlayerID = ID;
    P.Nick = Nick;
    P.PlayerMode = Mode;
    P.Position = Position;
    P.ModelName = "Monkey";
    return P;
  }
  std::vector<std::string> TakeSent() { return std::exchange(sent_, {}); }

  test::ScopedValues saved_;
  test::EngineFolders folders_;
  test::EngineSingletons singletons_;
  test::ScopedRecordingModels models_;
  std::unique_ptr<TQorvexEngine_MultiPlayerGame> engine_;
  std::vector<std::string> sent_;
};

TEST_F(MultiplayerGameTest, SlotsTalkToTheServerOnlyWithUseServerClient) {
  const TVec3d Position{1, 2, 3};
  const TVec3d Direction{0, 0, -1};
  const TVec3d Normal{0.5, -1, 0.25};
  const std::string Fire = Id(nmFireWeapon) + U16(2) + F32(1) + F32(2) + F32(3) + F32(0) + F32(0) +
                           F32(-1) + std::string(1, char(NetUnitVectorByte(0.5))) +
                           std::string(1, char(NetUnitVectorByte(-1))) +
                           std::string(1, char(NetUnitVectorByte(0.25)));
  engine_->Camera().SetPosition({5, 5, 5});

  // Slot 30: a changed animation goes to the own model and the server; the same one again not.
  EXPECT_TRUE(engine_->SetPlayerAnimation(15));
  EXPECT_FALSE(engine_->SetPlayerAnimation(15));
  engine_->SelectWeapon(3);
  engine_->FireWeapon(2, Position, Direction, Normal);
  engine_->RespawnToPosition(0);
  EXPECT_EQ(TakeSent(), (std::vector<std::string>{Id(nmPlayerAnimation) + U16(15),
                                                  Id(nmPlayerWeapon) + I16(3), Fire,
                                                  Id(nmRespawn) + I16(-2)}));
  EXPECT_EQ(models_.Log.back(), "animation 15");
  EXPECT_EQ(client().Player.Animation, 15);
  EXPECT_EQ(engine_->Camera().Position, (TVec3d{5, 5, 5}));  // the server places the respawn

  // Without it: the game layer's results, nothing sent.
  engine_->UseServerClient = false;
  models_.Log.clear();
  EXPECT_TRUE(engine_->SetPlayerAnimation(14));
  engine_->SelectWeapon(3);
  engine_->FireWeapon(2, Position, Direction, Normal);
  engine_->RespawnToPosition(0);
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_TRUE(models_.Log.empty());
  EXPECT_EQ(engine_->Camera().Position, (TVec3d{}));  // no start place: the origin
}

TEST_F(MultiplayerGameTest, TheFrameSendsTheOwnStateWhenDueAndPollsEachPlayerAfterItsAnswer) {
  engine_->Camera().SetPosition({1, 2, 3});
  engine_->Camera().SetRotation({10, 20, 0});
  actor().Color = {1, 0, 0};
  actor().WalkOnMatType = 2;
  actor().Run = true;
  TQorvexGamePlayer& Other = AddPlayer(9, "Bob", {50, 0, 0});
  AddPlayer(11, "Idle", {60, 0, 0}, kPlayerModeInLobby);

  // Nothing of the own position before the server allowed it; Bob polled at once.
  engine_->UpdateNetwork(0.01, 1);
  EXPECT_EQ(TakeSent(), std::vector<std::string>{Id(nmPlayerPosition) + U16(9)});
  EXPECT_EQ(client().Player.Position, (TVec3d{1, 2, 3}));
  EXPECT_EQ(client().Player.ViewDirection, (TVec3d{10, 20, 0}));
  EXPECT_EQ(client().Player.Color, (TVec3d{1, 0, 0}));
  EXPECT_EQ(client().Player.WalkOnMatType, 2);
  EXPECT_TRUE(client().Player.Running);
  EXPECT_EQ(actor().ViewDirection, (TVec3d{10, 20, 0}));

  // Allowed and due: one position block; then not again until the next answer.
  client().SendAllowed = true;
  client().SendStamp = 0;
  engine_->UpdateNetwork(0.01, 1.01);
  TMemoryStream Block;
  client().Player.WritePosition(Block);
  EXPECT_EQ(TakeSent(), std::vector<std::string>{Id(nmOwnPosition) + std::string(Block.Bytes())});
  engine_->UpdateNetwork(0.01, 1.02);
  EXPECT_TRUE(TakeSent().empty());

  // Bob's answer allows the next poll, which waits 33 ms from the last one.
  Receive(nmPlayerPosition, U16(9) + PositionBlock({51, 0, 0}));
  EXPECT_EQ(Other.Position, (TVec3d{51, 0, 0}));
  Other.PollStamp -= static_cast<int64_t>(PerformanceFrequency * kPollIntervalMs / 1000) + 1;
  engine_->UpdateNetwork(0.01, 1.03);
  EXPECT_EQ(TakeSent(), std::vector<std::string>{Id(nmPlayerPosition) + U16(9)});
}

TEST_F(MultiplayerGameTest, TheServersPositionIsTakenWhenFarAtMostEveryHalfSecond) {
  struct Step {
    const char* What;
    TNetMessageId Message;  // nmOwnPosition: a position answer; nmRespawn: a respawn answer
    double Offset;          // along x from the local eye point; NaN: a NaN x
    double Now;             // dATotalTime
    bool Priority;          // the actor's ServerPriority in that frame
    bool Taken;
  };
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const Step Steps[] = {
      {"3.9 away", nmOwnPosition, 3.9, 0, false, false},
      {"4.1 away after login", nmOwnPosition, 4.1, 0, false, true},
      {"within the cooldown", nmOwnPosition, 4.1, 0.4, false, false},
      {"after the cooldown with priority", nmOwnPosition, 4.1, 0.6, true, false},
      {"after the cooldown", nmOwnPosition, 4.1, 0.6, false, true},
      {"NaN", nmOwnPosition, NaN, 2, false, false},
      {"respawn with priority", nmRespawn, 0.5, 2.1, true, true},
      {"respawn within the cooldown", nmRespawn, 30, 2.2, false, true},
  };
  // As after a login.
  client().OnLoggedIn(client());
  TakeSent();
  for (const Step& S : Steps) {
    const TVec3d Local{10, 1.5, -4};
    engine_->SetPlayerPosition(Local, {0, 90, 0}, false);
    engine_->UpdateNetwork(0, S.Now);  // the own record holds the local state, as every frame
    actor().MoveVector.z = -3;
    actor().ServerPriority = S.Priority;
    dATotalTime = S.Now;
    // As the wire carries it: in single precision.
    const TVec3d Server{static_cast<float>(Local.x + S.Offset), Local.y, Local.z};
    if (S.Message == nmRespawn)
      Receive(nmRespawn, U16(kPlayerModeTeam1) + PositionBlock(Server, {0, 45, 0}));
    else
      Receive(nmOwnPosition, U16(kOwnID) + PositionBlock(Server, {0, 10, 0}));
    const TVec3d Expected = S.Taken ? Server : Local;
    EXPECT_EQ(actor().Position, Expected) << S.What;
    EXPECT_EQ(engine_->Camera().Position, Expected) << S.What;
    const bool Respawned = S.Message == nmRespawn;
    // A correction keeps the local view; a respawn takes the server's and stops the fall.
    EXPECT_EQ(engine_->Camera().Angle.y, Respawned ? 45 : 90) << S.What;
    EXPECT_EQ(actor().MoveVector.z, Respawned ? 0 : -3) << S.What;
  }
}

TEST_F(MultiplayerGameTest, TheViewRayNamesTheNearestPlayingPlayerWithinTenUnits) {
  // The camera at the origin looks along -z (yaw 0), or along +x (yaw 90).
  struct Case {
    const char* What;
    std::vector<std::pair<std::string, TVec3d>> Players;  // in list order, all playing
    double Yaw;
    std::string Named;
  };
  const Case Cases[] = {
      {"ahead", {{"Ann", {0, 0.5, -5}}}, 0, "Ann"},
      {"ahead at eye level", {{"Ann", {0, 0, -5}}}, 0, "Ann"},
      {"turned towards", {{"Ann", {5, 0.5, 0}}}, 90, "Ann"},
      {"beyond ten units", {{"Ann", {0, 0.5, -10.6}}}, 0, ""},
      {"behind", {{"Ann", {0, 0.5, 5}}}, 0, ""},
      {"beside", {{"Ann", {3, 0.5, -5}}}, 0, ""},
      {"eye point below the view", {{"Ann", {0, -0.1, -5}}}, 0, ""},
      {"nearer one listed last", {{"Far", {0, 0.5, -8}}, {"Near", {0, 0.5, -4}}}, 0, "Near"},
      {"nearer one listed first", {{"Near", {0, 0.5, -4}}, {"Far", {0, 0.5, -8}}}, 0, "Near"},
      {"at the camera", {{"Ann", {0, 0, 0}}}, 0, ""},
  };
  for (const Case& C : Cases) {
    client().Players.Clear();
    uint16_t ID = 20;
    for (const auto& [Nick, Where] : C.Players) AddPlayer(ID++, Nick, Where);
    engine_->Camera().SetPosition({0, 0, 0});
    engine_->Camera().SetRotation({0, C.Yaw, 0});
    engine_->UpdateNetwork(0, 1);
    EXPECT_EQ(engine_->LookedAtPlayerName(), C.Named) << C.What;
  }

  // A player not playing is not seen; nor anyone without UseServerClient or a body size.
  client().Players.Clear();
  engine_->Camera().SetRotation({0, 0, 0});
  TQorvexGamePlayer& Ann = AddPlayer(20, "Ann", {0, 0.5, -5}, kPlayerModeDead);
  EXPECT_EQ(engine_->LookedAtPlayer(), nullptr);
  Ann.PlayerMode = kPlayerModeTeam4;
  EXPECT_EQ(engine_->LookedAtPlayer(), &Ann);
  actor().SetWidth(0);
  EXPECT_EQ(engine_->LookedAtPlayer(), nullptr);
  actor().SetWidth(0.5);
  engine_->UseServerClient = false;
  EXPECT_EQ(engine_->LookedAtPlayer(), nullptr);
}

TEST_F(MultiplayerGameTest, JoinedPlayersLoadTheirModelsAndWeaponsHangNothing) {
  // The own record and another player's arrive; the other one changes its weapon.
  models_.Log.clear();
  client().OnPlayerListChanged(client(), kOwnID, "Me", true);
  TQorvexGamePlayer& Other = AddPlayer(9, "Bob", {});
  client().OnPlayerListChanged(client(), 9, "Bob", true);
  client().OnPlayerListChanged(client(), 99, "Gone", true);  // not listed: nothing
  const std::vector<std::string> Loaded = models_.Log;
  // Per player: loaded (idle, no weapon), then the idle legs started over.
  ASSERT_EQ(Loaded.size(), 8u);
  for (size_t Player = 0; Player < 2; ++Player) {
    EXPECT_EQ(Loaded[4 * Player].substr(0, 5), "load ");
    EXPECT_EQ(Loaded[4 * Player + 3], "animation 22 forced");
  }
  models_.Log.clear();
  client().OnWeaponChanged(client(), Other, 2);
  EXPECT_EQ(models_.Log, std::vector<std::string>{"no weapon"});
  models_.Log.clear();
  client().OnWeaponChanged(client(), client().Player, 2);
  EXPECT_TRUE(models_.Log.empty());  // the own player: the game layer's model, nothing sent
  EXPECT_TRUE(TakeSent().empty());
}

}  // namespace
}  // namespace qorvex
