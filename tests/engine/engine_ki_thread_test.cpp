// Bots searching routes on threads while the main thread relinks and frees path nodes, destroys
// bots in mid-search and clears the list: no race, no use after free, stale results dropped, and
// the count of running searches back at 0.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../level/path_node_grid.h"
#include "bot_fixture.h"
#include "core/random_generator.h"
#include "engine/engine_ki_actor_prefs.h"
#include "engine/engine_ki_list.h"

namespace qorvex {
namespace {

constexpr double kFrame = 0.05;

// A grid of path nodes in Level, each a picture and a key node.
std::vector<TLevel_PathNode*> Grid(TLevel& Level, int Side) {
  std::vector<TLevel_PathNode*> Nodes = test::PathNodeGrid(*Level.PathNodes, Side);
  for (TLevel_PathNode* Node : Nodes) Node->MetaData.HasImage = Node->MetaData.IsKeyNode = true;
  return Nodes;
}

void FreeAllNodes(TLevel& Level) {
  Level.PathNodes->Children.Clear(true);
  FlushFreedNodes();
}

// A level, a queue and a bot list drawing from a seeded generator. The list goes first, then
// the queue, then the level.
class BotThreads : public testing::Test {
 protected:
  void DrainUntilNoSearchRuns() {
    test::WaitForSearches(Queue);
    Queue.Drain();
    EXPECT_EQ(RunningFindTargetSearches(), 0);
    EXPECT_EQ(Queue.Pending(), 0u);
  }

  TLevel Level;
  TRandomGenerator Random{99};
  MainThreadQueue Queue;
  TEngine_KI_List List{Random, Queue};
};

TEST_F(BotThreads, SearchesWhileTheMainThreadRelinksAndFreesNodes) {
  Grid(Level, 6);
  TRandomGenerator Edits(2024);
  for (int Index = 0; Index < 6; ++Index) {
    test::MakeRestless(*List.AddBot(), PathNodeChildren(*Level.PathNodes)[static_cast<size_t>(Index * 5)]->Position);
  }
  int Delivered = 0;
  double Time = 0;
  for (int Frame = 0; Frame < 600; ++Frame, Time += kFrame) {
    std::vector<TLevel_PathNode*> Nodes = PathNodeChildren(*Level.PathNodes);
    if (Nodes.size() > 2) {
      TLevel_PathNode* From = Nodes[Edits.NextBelow(static_cast<uint32_t>(Nodes.size()))];
      TLevel_PathNode* To = Nodes[Edits.NextBelow(static_cast<uint32_t>(Nodes.size()))];
      if (Frame % 2 == 0) {
        From->Links.Add(To == From ? nullptr : To);
      } else {
        From->Links.Delete(0);
      }
    }
    if (Frame % 9 == 4 && !Nodes.empty()) test::FreePathNode(*Level.PathNodes, Nodes[Edits.NextBelow(static_cast<uint32_t>(Nodes.size()))]);
    if (Frame % 150 == 149) {
      FreeAllNodes(Level);
      Grid(Level, 6);
    }
    Delivered += Queue.Drain();
    for (int32_t Index = 0; Index < List.Count(); ++Index) {
      TEngine_KI_Actor& Bot = *List.GetBot(Index);
      test::StepBot(Bot, Level, Time, kFrame);
      test::ExpectLiveNodes(Bot, Level);
    }
  }
  EXPECT_GT(Delivered, 0);
  List.Clear();
  DrainUntilNoSearchRuns();
}

TEST_F(BotThreads, BotsDestroyedInMidSearchAndAClearedListLeaveNothingRunning) {
  std::vector<TLevel_PathNode*> Nodes = Grid(Level, 7);
  for (int Round = 0; Round < 40; ++Round) {
    std::vector<std::unique_ptr<TEngine_KI_Actor>> Loose;
    for (int Index = 0; Index < 4; ++Index) {
      auto Bot = std::make_unique<TEngine_KI_Actor>(List);
      Bot->StartRoute(Nodes[static_cast<size_t>(Index)], Nodes[Nodes.size() - 1 - static_cast<size_t>(Index)],
                      *Level.PathNodeTable);
      Loose.push_back(std::move(Bot));
      List.AddBot()->StartRoute(Nodes[static_cast<size_t>(Index + 7)], Nodes[static_cast<size_t>(Round % 40 + 8)],
                                *Level.PathNodeTable);
    }
    if (Round % 2 == 0) Queue.Drain();  // some results meet their bots, most do not
    Loose.clear();
    if (Round % 3 == 0) {
      List.Clear();
    } else {
      List.CreateBots(0);
    }
  }
  DrainUntilNoSearchRuns();
}

TEST_F(BotThreads, ResultsForBotsOfAFreedGraphAreDropped) {
  std::vector<TLevel_PathNode*> Nodes = Grid(Level, 5);
  std::vector<TEngine_KI_Actor*> Bots;
  for (int Index = 0; Index < 5; ++Index) {
    TEngine_KI_Actor* Bot = List.AddBot();
    Bot->WaitUntil = 1;
    Bot->StartRoute(Nodes[static_cast<size_t>(Index)], Nodes[static_cast<size_t>(24 - Index)], *Level.PathNodeTable);
    Bots.push_back(Bot);
  }
  while (RunningFindTargetSearches() > 0 && Queue.Pending() < Bots.size()) std::this_thread::yield();
  FreeAllNodes(Level);
  Grid(Level, 5);
  DrainUntilNoSearchRuns();
  for (TEngine_KI_Actor* Bot : Bots) {
    EXPECT_EQ(Bot->Route.Count(), 0);
    EXPECT_EQ(Bot->RouteIndex, -1);
    EXPECT_EQ(Bot->WaitUntil, -1);
    EXPECT_EQ(Bot->SearchThread, nullptr);
  }
}

}  // namespace
}  // namespace qorvex
