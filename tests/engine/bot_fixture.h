// Bot fixtures shared by the bot tests and the bot thread tests (header only: the thread tests
// link no helpers): a level with a path graph, the game layer's bot movement without gravity or
// collision, and a wait for the route searches of a queue.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/camera.h"
#include "engine/engine_ki_actor.h"
#include "engine/engine_ki_actor_prefs.h"
#include "engine/find_target_thread.h"
#include "level/level.h"
#include "level/path_node.h"
#include "platform/main_thread_queue.h"

namespace qorvex::test {

// Count path nodes on a circle of radius 6 around the origin (y 0), each joined both ways to its
// neighbours, and node 0 also to node Count / 2 (a shortcut through the middle). Even nodes show
// a picture, odd ones are key nodes; node i runs "Arrived.i" on arrival and "Leave.i" on leaving.
// With WithTable the level's route table holds the routes from every node.
inline std::vector<TLevel_PathNode*> BuildBotLevel(TLevel& Level, int Count, bool WithTable) {
  std::vector<TLevel_PathNode*> Nodes;
  for (int Index = 0; Index < Count; ++Index) {
    TLevel_PathNode* Node = TLevel_PathNode::Create(*Level.PathNodes);
    const double Angle = 2 * 3.14159265358979323846 * Index / Count;
    Node->SetPosition({6 * std::cos(Angle), 0, 6 * std::sin(Angle)});
    Node->MetaData.HasImage = Index % 2 == 0;
    Node->MetaData.IsKeyNode = Index % 2 == 1;
    Node->MetaData.ArrivedScript = "Arrived." + std::to_string(Index);
    Node->MetaData.LeaveScript = "Leave." + std::to_string(Index);
    Nodes.push_back(Node);
  }
  const auto Join = [&](int A, int B) {
    Nodes[static_cast<size_t>(A)]->Links.Add(Nodes[static_cast<size_t>(B)]);
    Nodes[static_cast<size_t>(B)]->Links.Add(Nodes[static_cast<size_t>(A)]);
  };
  for (int Index = 0; Index < Count; ++Index) Join(Index, (Index + 1) % Count);
  if (Count > 4) Join(0, Count / 2);
  if (WithTable) {
    for (TLevel_PathNode* Node : Nodes) Level.PathNodeTable->BuildRoutesFrom(Node, Level.PathNodes.get());
  }
  return Nodes;
}

// One frame of a bot as the game layer moves it, without gravity or collision: the bot's camera
// placed at the bot, Update, the camera moved and slid by Displacement x DeltaTime, the bot's
// position and volumes taken from it.
inline void StepBot(TEngine_KI_Actor& Bot, TLevel& Level, double Time, double DeltaTime,
                    const TEngine_Actor* Player = nullptr) {
  Bot.Camera->SetPosition(Bot.Position);
  Bot.Camera->SetRotation(Bot.ViewDirection);
  Bot.Update(Level, Player, Time, DeltaTime);
  if (Bot.Displacement.x != 0) Bot.Camera->Move(false, Bot.Displacement.x * DeltaTime);
  if (Bot.Displacement.y != 0) Bot.Camera->Slide(Bot.Displacement.y * DeltaTime);
  Bot.Position = Bot.Camera->Position;
  Bot.CalculateBoundsCube();
}

// Every node a bot refers to is a path node of the level.
inline void ExpectLiveNodes(const TEngine_KI_Actor& Bot, const TLevel& Level) {
  const std::vector<TLevel_PathNode*> Nodes = PathNodeChildren(*Level.PathNodes);
  const std::unordered_set<const TLevel_PathNode*> Live(Nodes.begin(), Nodes.end());
  if (Bot.CurrentNode != nullptr) {
    EXPECT_TRUE(Live.contains(Bot.CurrentNode));
  }
  for (const TLevel_PathNode* Node : Bot.Route.Items) EXPECT_TRUE(Live.contains(Node));
}

// Bots that wait no time and take every node as a target.
inline void MakeRestless(TEngine_KI_Actor& Bot, const TVec3d& At) {
  Bot.Prefs->PrefereMaxWaitTime = 0;
  Bot.Prefs->MinImageWaitTime = 0;
  Bot.Prefs->MaxImageWaitTime = 0;
  Bot.Prefs->PrefereImageComment = 0;
  Bot.Prefs->PrefereWalkMessage = 0;
  Bot.Active = true;
  Bot.Position = {At.x, 1.9, At.z};
}

// Drains Queue until no route search is running any more.
inline void WaitForSearches(MainThreadQueue& Queue) {
  while (RunningFindTargetSearches() > 0) {
    if (Queue.Drain() == 0) std::this_thread::yield();
  }
}

}  // namespace qorvex::test
