// The list of network players: finding by PlayerID (also through FindID's index) and
// by unique ID, removal, out-of-range indices and the player request.
#include "net/game_player_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "support/hex_bytes.h"
#include "support/net_frames.h"
#include "support/net_golden_messages.h"

namespace qorvex {
namespace {

TEST(GamePlayerDataBase, FindsTheFirstPlayerWithAnID) {
  TQorvexGamePlayerDataBase List;
  for (const uint16_t ID : {4, 7, 4}) List.Add().PlayerID = ID;
  List.GetPlayer(2)->Nick = "Second four";
  ASSERT_EQ(List.Count(), 3);
  EXPECT_EQ(List.IndexOfID(4), 0);
  EXPECT_EQ(List.IndexOfID(7), 1);
  EXPECT_EQ(List.IndexOfID(9), -1);

  EXPECT_TRUE(List.Delete(0));
  EXPECT_EQ(List.Count(), 2);
  EXPECT_EQ(List.IndexOfID(4), 1);
  EXPECT_EQ(List.GetPlayer(1)->Nick, "Second four");
  List.Clear();
  EXPECT_EQ(List.Count(), 0);
  EXPECT_EQ(List.IndexOfID(7), -1);
}

// FindID keeps what it found: it must follow removals, additions and changed ids (ASan sees a
// freed player returned).
TEST(GamePlayerDataBase, FindIDFollowsTheListAndTheIDs) {
  TQorvexGamePlayerDataBase List;
  for (const uint16_t ID : {4, 7}) List.Add().PlayerID = ID;
  TQorvexGamePlayer* Seven = List.FindID(7);
  ASSERT_EQ(Seven, List.GetPlayer(1));
  EXPECT_EQ(List.FindID(7), Seven);
  EXPECT_EQ(List.FindID(9), nullptr);
  EXPECT_EQ(List.FindID(65535), nullptr);

  EXPECT_TRUE(List.Delete(1));
  EXPECT_EQ(List.FindID(7), nullptr);
  List.Add().PlayerID = 7;
  EXPECT_EQ(List.FindID(7), List.GetPlayer(1));

  List.GetPlayer(0)->PlayerID = 5;  // an id changed in place
  EXPECT_EQ(List.FindID(4), nullptr);
  EXPECT_EQ(List.FindID(5), List.GetPlayer(0));
  List.Clear();
  EXPECT_EQ(List.FindID(5), nullptr);
  EXPECT_EQ(List.FindID(7), nullptr);
}

// FindID against a scan of the list through many adds, removals, ids reused after a removal,
// ids changed in place and clears: the index grows past its first size, and ids that differ
// only in their high bits share its slots.
TEST(GamePlayerDataBase, FindIDAgreesWithTheListThroughChanges) {
  TQorvexGamePlayerDataBase List;
  std::mt19937 Random(163);
  std::vector<uint16_t> Ids;  // each held once; some differ by multiples of 4096 only
  for (uint16_t Low = 0; Low < 40; ++Low) {
    for (const uint16_t High : {0, 4096, 8192, 61440}) Ids.push_back(static_cast<uint16_t>(High + Low));
  }
  const auto FreeId = [&] {
    while (true) {
      const uint16_t ID = Ids[Random() % Ids.size()];
      if (List.IndexOfID(ID) < 0) return ID;
    }
  };
  for (int Step = 0; Step < 3000; ++Step) {
    const unsigned Action = Random() % 100;
    if (Action < 45 && List.Count() < 120) {
      List.Add().PlayerID = FreeId();
    } else if (Action < 80 && List.Count() > 0) {
      ASSERT_TRUE(List.Delete(static_cast<int>(Random() % static_cast<unsigned>(List.Count()))));
    } else if (Action < 99 && List.Count() > 0) {
      List.GetPlayer(static_cast<int>(Random() % static_cast<unsigned>(List.Count())))->PlayerID = FreeId();
    } else {
      List.Clear();
    }
    // Every id, in an order of its own each step.
    std::shuffle(Ids.begin(), Ids.end(), Random);
    for (const uint16_t ID : Ids) {
      ASSERT_EQ(List.FindID(ID), List.GetPlayer(List.IndexOfID(ID))) << "step " << Step << " id " << ID;
    }
  }
}

// Players are made in slots the list keeps: a player stays where it is while others are added
// and removed, and a new player never shares a slot with a listed one.
TEST(GamePlayerDataBase, PlayersStayInPlaceWhileOthersComeAndGo) {
  TQorvexGamePlayerDataBase List;
  std::vector<TQorvexGamePlayer*> Made;
  for (int Number = 0; Number < 40; ++Number) {
    TQorvexGamePlayer& Player = List.Add();
    Player.PlayerID = static_cast<uint16_t>(Number + 1);
    Player.Nick = "Player " + std::to_string(Number + 1);
    Made.push_back(&Player);
  }
  for (const int Index : {35, 20, 17, 3, 0}) ASSERT_TRUE(List.Delete(Index));
  for (int Number = 0; Number < 8; ++Number) {
    TQorvexGamePlayer& Player = List.Add();
    EXPECT_EQ(Player.PlayerID, 0);  // made afresh, not what a removed player left there
    EXPECT_TRUE(Player.Nick.empty());
    Player.PlayerID = static_cast<uint16_t>(100 + Number);
  }
  ASSERT_EQ(List.Count(), 43);
  std::vector<TQorvexGamePlayer*> Listed;
  for (int Index = 0; Index < List.Count(); ++Index) Listed.push_back(List.GetPlayer(Index));
  std::vector<TQorvexGamePlayer*> Distinct = Listed;
  std::sort(Distinct.begin(), Distinct.end());
  EXPECT_EQ(std::unique(Distinct.begin(), Distinct.end()), Distinct.end());
  // The 35 that stayed, in their order and places, with what they held.
  int Index = 0;
  for (int Number = 0; Number < 40; ++Number) {
    if (Number == 0 || Number == 3 || Number == 17 || Number == 20 || Number == 35) continue;
    EXPECT_EQ(Listed[static_cast<std::size_t>(Index)], Made[static_cast<std::size_t>(Number)]);
    EXPECT_EQ(Listed[static_cast<std::size_t>(Index)]->Nick, "Player " + std::to_string(Number + 1));
    ++Index;
  }
  EXPECT_EQ(Index, 35);
}

TEST(GamePlayerDataBase, IndicesOutOfRangeChangeNothing) {
  TQorvexGamePlayerDataBase List;
  List.Add();
  List.Add();
  for (const int Index : {-1, 2, 1000}) {
    EXPECT_FALSE(List.Delete(Index)) << Index;
    EXPECT_EQ(List.GetPlayer(Index), nullptr) << Index;
  }
  EXPECT_EQ(List.Count(), 2);
}

TEST(GamePlayerDataBase, UniqueIDMatchesInAllFourWords) {
  TQorvexGamePlayerDataBase List;
  List.Add().UniqueID.Words = {1, 2, 3, 4};
  List.Add().UniqueID.Words = {1, 2, 3, 5};
  EXPECT_EQ(List.IndexOfUniqueID(TUniqueID{{1, 2, 3, 5}}), 1);
  EXPECT_EQ(List.IndexOfUniqueID(TUniqueID{{1, 2, 3, 4}}), 0);
  for (const TUniqueID& Other : {TUniqueID{{0, 2, 3, 4}}, TUniqueID{{1, 0, 3, 4}},
                                 TUniqueID{{1, 2, 0, 4}}, TUniqueID{{1, 2, 3, 6}}}) {
    EXPECT_EQ(List.IndexOfUniqueID(Other), -1);
  }
}

TEST(GamePlayerDataBase, WritesThePlayerRequestAndPolls) {
  TMemoryStream Stream;
  TQorvexGamePlayerDataBase::WritePlayerRequest(Stream, 7);
  EXPECT_EQ(Stream.Bytes(), test::HexBytes("05 07 00 00 00"));
  test::ExpectOneFrame(test::kS, Stream.Bytes());

  TQorvexGamePlayerDataBase List;
  TQorvexGamePlayer& Player = List.Add();
  Player.PlayerID = 0x0102;
  EXPECT_FALSE(TQorvexGamePlayerDataBase::WritePositionPoll(Stream, Player, false));
  EXPECT_TRUE(TQorvexGamePlayerDataBase::WritePositionPoll(Stream, Player, true));
  EXPECT_EQ(Stream.Bytes(), test::HexBytes("10 0201"));
}

}  // namespace
}  // namespace qorvex
