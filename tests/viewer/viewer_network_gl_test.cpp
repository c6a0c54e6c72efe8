// The main window keeps a server connection alive in its nested message rounds (a load's
// progress) and applies the server's messages only at the top of its loop; in the game it names
// the player the visitor faces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine_options.h"
#include "engine/camera.h"
#include "engine/collision_queries.h"
#include "engine/engine_multiplayer_game.h"
#include "main_form_harness.h"
#include "net/game_client.h"
#include "platform/gl_texture_support.h"
#include "platform/gl_window_font.h"
#include "support/scripted_peer.h"
#include "support/wire_bytes.h"
#include "viewer/main_form.h"

namespace qorvex {
namespace {

using enum TNetMessageId;
using test::Id;
using test::Str;
using test::U16;
using test::U32;

TEST(MainFormNetwork, ALongLoadAnswersPingsAndKeepsChatForTheTopLevel) {
  test::MainFormHarness Harness;
  Harness.SetParameters({"-skipintro"});
  viewer::TMainForm& Form = Harness.Start();
  TQorvexEngine_MultiPlayerGame& Engine = *Form.Engine();
  TQorvexClient& Client = Engine.Client();
  test::RecordingMainMenus& Menus = *Harness.Menus();

  test::TScriptedPeer Server;
  Engine.UseServerClient = true;
  Engine.Connect("127.0.0.1", Server.Listen(), "Visitor", "pw", "Monkey");
  ASSERT_TRUE(Server.WaitAccepted());
  ASSERT_TRUE(Server.WaitForCount(19));
  Server.Take(19);
  Server.Send(Id(nmConnect) + U16(0) + U16(7));
  ASSERT_TRUE(Server.WaitUntil([&] { return Server.Received().ends_with(Str("pw")); }));
  Server.Take(Server.Received().size());
  Server.Send(Id(nmLogin) + U16(0) + std::string(1, '\0'));
  ASSERT_TRUE(Server.WaitUntil([&] { return Server.Received().ends_with(Id(nmPlayerInfo) + U32(0)); }));
  Server.Take(Server.Received().size());
  Menus.ChatLines.clear();

  // Each wait of the server is one round of a load's progress, more than a second after the
  // last: the round keeps the connection alive.
  int Rounds = 0;
  Server.Pump = [&] {
    ++Rounds;
    Form.LastProgressTime = 0;
    bool Continue = false;
    Form.EngineProgress(nullptr, "", "", 1, 2, Continue);
  };
  // The first round's network step also sends the own position, once: the next waits for the
  // server's echo.
  Server.Pump();
  ASSERT_TRUE(Server.WaitForCount(1 + kPositionBlockBytes));
  EXPECT_EQ(Server.Take(1), Id(nmOwnPosition));
  Server.Take(kPositionBlockBytes);
  Server.Send(Id(nmNick) + U16(7) + Str("Renamed"));
  for (int Ping = 0; Ping < 3; ++Ping) {
    Server.Send(Id(nmPing));
    EXPECT_TRUE(Server.WaitForBytes(Id(nmPong))) << Ping;
    Server.Take(1);
  }
  EXPECT_GE(Rounds, 3);
  EXPECT_TRUE(Menus.ChatLines.empty());
  EXPECT_EQ(Client.QueuedMessages(), 1u);

  // The loop's next pass applies it.
  ProcessNetwork(TNetworkStep::TopLevel);
  EXPECT_EQ(Menus.ChatLines, std::vector<std::string>{"GREEN You have changed your nickname to Renamed"});
  EXPECT_EQ(Client.Player.Nick, "Renamed");
}

// Pure green pixels of the band of rows above the baseline 100 below the middle (y down).
int GreenNamePixels(const std::vector<uint8_t>& Frame) {
  const int Baseline = iViewPortHeight / 2 + 100;
  int Count = 0;
  for (int Down = Baseline - 16; Down <= Baseline + 2; ++Down) {
    const int Row = iViewPortHeight - 1 - Down;
    for (int X = 0; X < iViewPortWidth; ++X) {
      const uint8_t* P = &Frame[(static_cast<size_t>(Row) * iViewPortWidth + X) * 4];
      if (P[0] < 60 && P[1] > 200 && P[2] < 60) ++Count;
    }
  }
  return Count;
}

TEST(MainFormNetwork, TheFacedPlayersNickIsDrawnInGreenBelowTheMiddleWhileConnected) {
  test::MainFormHarness Harness;
  Harness.SetParameters({"-skipintro"});
  viewer::TMainForm& Form = Harness.Start();
  Harness.UseFrameClock();
  ASSERT_TRUE(Harness.LoadDemoMap());
  TQorvexEngine_MultiPlayerGame& Engine = *Form.Engine();
  // The view stays as the start place turned it; the player settles on the floor.
  Engine.DoMouseCapture = false;
  Harness.Frames(30);
  test::RecordingMainMenus& Menus = *Harness.Menus();
  Menus.TextFont = std::make_unique<TGLWindowFont>(CurrentGLContext());
  Menus.TextFont->Canvas().Font = {"Arial", 14, true, false};
  ASSERT_TRUE(Menus.TextFont->BuildFont());
  Menus.KeepFrame = true;
  Menus.PixelOverlay = true;
  // Connected without a socket; Ann is listed and plays.
  Engine.UseServerClient = true;
  Engine.Client().SetSendSinkForTests([](std::string_view) {});
  TQorvexGamePlayer& Ann = Engine.Client().Players.Add();
  Ann.PlayerID = 5;
  Ann.Nick = "Annabel";
  Ann.PlayerMode = kPlayerModeTeam1;

  // One frame with Ann Distance units along the view (negative: behind); her name's pixels.
  const auto Frame = [&](double Distance, bool Lobby) {
    const TVec3d Eye = Engine.Camera().Position;
    Ann.Position = Vec3dAdd(Eye, Vec3dScale(ViewDirectionOf(Engine.Camera().Angle), Distance));
    Menus.Lobby = Lobby;
    Harness.Frames(1);
    return GreenNamePixels(Menus.Frame);
  };
  struct Case {
    const char* What;
    double Distance;
    bool Lobby;
    bool Named;
  };
  const int Unnamed = Frame(40, false);
  EXPECT_EQ(Engine.LookedAtPlayerName(), "");
  for (const Case& C : {Case{"facing her", 5, false, true}, Case{"beyond ten units", 12, false, false},
                        Case{"behind", -5, false, false}, Case{"the lobby open", 5, true, false}}) {
    const int Green = Frame(C.Distance, C.Lobby);
    if (C.Named) {
      EXPECT_GT(Green, Unnamed + 20) << C.What;
    } else {
      EXPECT_EQ(Green, Unnamed) << C.What;
    }
  }
  EXPECT_EQ(Engine.LookedAtPlayerName(), "Annabel");  // with the lobby open: named, not drawn
}

}  // namespace
}  // namespace qorvex
