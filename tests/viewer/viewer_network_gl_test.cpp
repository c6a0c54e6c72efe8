// The main window keeps a server connection alive in its nested message rounds (a load's
// progress) and applies the server's messages only at the top of its loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_multiplayer_game.h"
#include "main_form_harness.h"
#include "net/game_client.h"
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

}  // namespace
}  // namespace qorvex
