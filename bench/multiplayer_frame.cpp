// The engine's frame on the shipped demo map with 127 other visitors in view, from start marker
// 0, against the same frame with 127 bots of the same model in the same places, in one run on
// the headless context. Prints the ratio network-players frame / bots frame (goal: at most 1.1).
// Needs the build's content (build/bin or $QORVEX_BIN_DIR).
//
// One engine holds both crowds. The visitors' frame runs on a server (UseServerClient; the client
// is not connected, so what it sends is dropped) with the visitors playing and no bots; the bots'
// frame runs alone with the visitors in the lobby (not drawn) and the bots made anew, put back in
// their places before each frame so that their walking does not take them out of view (their
// walking is part of their frame, as a visitor's polling is part of the other).
// Both frames draw the crowd in the view and, with bReflectPlayers, in the mirror's reflection.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

#include "core/engine_options.h"
#include "engine/camera.h"
#include "engine/engine_actor.h"
#include "engine/engine_ki_actor.h"
#include "engine/engine_ki_list.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/q3_game_player_model.h"
#include "demo_map_engine.h"
#include "gl_frames.h"
#include "net/game_client.h"
#include "platform/headless_gl_context.h"
#include "platform/heap_thresholds.h"
#include "scriptbindings/script_bindings.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "support/recording_viewer.h"
#include "time_reporter.h"

namespace qorvex {
namespace {

constexpr int kSide = 128;
constexpr double kFrame = 1.0 / 60;
constexpr int kCrowd = 127;
// The crowd stands in rows of kPerRow across the view, kRowStep apart from kNearest on.
constexpr int kPerRow = 16;
constexpr double kNearest = 3;
constexpr double kRowStep = 1.2;
constexpr double kHalfSpread = 25;  // degrees either side of the view

struct TScene {
  TScene() : Context(kSide, kSide) {
    InstallGamePlayerModelFactory();
    EngineOptions.iNumberOfBots = 0;
    Engine = bench::MakeDemoMapEngine(Host, kSide);
    Loaded = Engine->LevelIsLoaded;
    if (!Loaded) return;
    for (int i = 0; i < 60; ++i) Frame();  // settled on the floor
    PlaceCrowd();
  }

  // The visitors, one in every place (the bots come into the same places: AddBots).
  void PlaceCrowd() {
    const TVec3d Eye = Engine->Actor().Position;
    const double Yaw = Engine->Camera().Angle.y;
    for (int i = 0; i < kCrowd; ++i) {
      const double Distance = kNearest + (i / kPerRow) * kRowStep;
      const double Angle = (Yaw - kHalfSpread + 2 * kHalfSpread * (i % kPerRow) / (kPerRow - 1)) *
                           std::numbers::pi / 180;
      const TVec3d Place{Eye.x + Distance * std::sin(Angle), Eye.y, Eye.z - Distance * std::cos(Angle)};
      const TVec3d Facing{0, Yaw + 180, 0};
      Places.push_back(Place);

      TQorvexGamePlayer& Visitor = Engine->Client().Players.Add();
      Visitor.PlayerID = static_cast<uint16_t>(i + 1);
      Visitor.ModelName = "Monkey";
      Visitor.LoadModel();
      Visitor.Position = Place;
      Visitor.ViewDirection = Facing;
      Visitor.Color = {1, 1, 1};
    }
  }
  void AddBots() {
    for (int i = 0; i < kCrowd; ++i) {
      TEngine_KI_Actor& Bot = *Engine->Bots().AddBot();
      Bot.BotNumber = i + 1;
      Bot.LoadModel("Monkey");
      Bot.Active = true;
      Bot.ViewDirection = Engine->Client().Players.GetPlayer(i)->ViewDirection;
      Bot.Color = {1, 1, 1};
      Bot.OnRender = [this](TEngine_KI_Actor* Drawn, double Time) { Engine->DrawBot(Drawn, Time); };
    }
  }

  void Frame() {
    Total += kFrame;
    Engine->ProcessFrame(kFrame, Total);
  }

  // Visitors: the frame on a server with the visitors playing; otherwise alone with the bots.
  void UseCrowd(bool Visitors) {
    Engine->UseServerClient = Visitors;
    for (int i = 0; i < kCrowd; ++i)
      Engine->Client().Players.GetPlayer(i)->PlayerMode = Visitors ? kPlayerModeTeam1 : kPlayerModeInLobby;
    Engine->Bots().Clear();
    if (!Visitors) AddBots();
  }
  void VisitorsFrame() { Frame(); }
  void BotsFrame() {
    TEngine_KI_List& Bots = Engine->Bots();
    for (int i = 0; i < kCrowd; ++i) {
      TEngine_KI_Actor& Bot = *Bots.GetBot(i);
      Bot.Position = Places[static_cast<size_t>(i)];
      Bot.CalculateBoundsCube();
    }
    Frame();
  }

  THeadlessGLContext Context;
  test::EngineFolders Folders;
  test::EngineSingletons Singletons;
  test::RecordingHost Host{kSide, 65};
  std::unique_ptr<TQorvexEngine_MultiPlayerGame> Engine;
  std::vector<TVec3d> Places;
  double Total = 0;
  bool Loaded = false;
};

TScene& Scene() {
  static TScene Instance;
  return Instance;
}

void BM_VisitorsFrame(benchmark::State& State) {
  if (!Scene().Loaded) {
    State.SkipWithError("the demo map did not load (build the content first)");
    return;
  }
  Scene().UseCrowd(true);
  bench::GLFrames(State, [] { Scene().VisitorsFrame(); }, kCrowd);
}
void BM_BotsFrame(benchmark::State& State) {
  if (!Scene().Loaded) {
    State.SkipWithError("the demo map did not load (build the content first)");
    return;
  }
  Scene().UseCrowd(false);
  bench::GLFrames(State, [] { Scene().BotsFrame(); }, kCrowd);
}

BENCHMARK(BM_VisitorsFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BotsFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) {
  qorvex::KeepHeapAcrossFrames();
  qorvex::RegisterScriptBindings();
  qorvex::bench::InitializeComparing(&argc, argv);
  qorvex::Scene();  // loading, the models and display lists outside the timings
  qorvex::bench::TimeReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  if (const auto Ratio = Reporter.Ratio("BM_VisitorsFrame", "BM_BotsFrame")) {
    std::printf("demo map, %d in view: frame with network players / frame with bots time ratio "
                "%.2f (median ratio; goal at most 1.1)\n",
                qorvex::kCrowd, *Ratio);
  }
  benchmark::Shutdown();
  return 0;
}
