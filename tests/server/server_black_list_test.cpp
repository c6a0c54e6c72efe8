/*
 * Checks that bans by address and by four-word ID last for the seconds given and then leave the
 * list. The tests put gBanCounter in the place of the process-wide performance counter, so time
 * moves only when a test adds to it. SetUp installs that source before a test adds a ban, and
 * TearDown takes it out again because it would outlive the fixture. Asking with IsIPBanned or
 * IsIDBanned also drops an expired entry, while FindIP and FindID just look.
 */
#include "server/server_black_list.h"

#include <gtest/gtest.h>

#include "platform/processor_info.h"

namespace qorvex {
namespace {

// The performance counter in nanoseconds (its frequency is 1e9).
int64_t gBanCounter = 0;
int64_t BanCounterNow() { return gBanCounter; }
constexpr int64_t kBanMs = 1'000'000;

class BlackListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(PerformanceCounterFrequency(), 1'000'000'000);
    // The counter is a global, so it still holds what the previous test left.
    gBanCounter = 5'000 * kBanMs;
    SetPerformanceCounterSource(&BanCounterNow);
  }
  void TearDown() override { SetPerformanceCounterSource(nullptr); }

  TQorvexServerBlackList List;
};

const TUniqueID kBannedID{{0x10, 0x20, 0x30, 0x40}};

TEST_F(BlackListTest, ATwoSecondBanByIPEndsBetween1900And2100Ms) {
  const TBlackListEntry& Entry = List.AddIP("10.0.0.7", 2);
  EXPECT_EQ(Entry.Kind, TBlackListEntry::kByIP);
  EXPECT_EQ(Entry.DurationMs, 2000.0);
  gBanCounter += 1900 * kBanMs;
  EXPECT_TRUE(List.IsIPBanned("10.0.0.7"));
  EXPECT_DOUBLE_EQ(List.FindIP("10.0.0.7")->RemainingMs(), 100.0);
  EXPECT_FALSE(List.IsIPBanned("10.0.0.70"));
  gBanCounter += 200 * kBanMs;
  EXPECT_FALSE(List.IsIPBanned("10.0.0.7"));
  EXPECT_EQ(List.FindIP("10.0.0.7"), nullptr);  // the expired entry went
  EXPECT_EQ(List.Count(), 0);
}

TEST_F(BlackListTest, BanningAnAddressAgainRestartsItsEntry) {
  TBlackListEntry* First = &List.AddIP("10.0.0.7", 2);
  gBanCounter += 1500 * kBanMs;
  TBlackListEntry* Second = &List.AddIP("10.0.0.7", 2);
  EXPECT_EQ(First, Second);
  EXPECT_EQ(List.Count(), 1);
  // This is 3400 ms after the first ban but 1900 ms after the second, so the entry has to count
  // from the second.
  gBanCounter += 1900 * kBanMs;
  EXPECT_TRUE(List.IsIPBanned("10.0.0.7"));
  gBanCounter += 200 * kBanMs;
  EXPECT_FALSE(List.IsIPBanned("10.0.0.7"));
}

TEST_F(BlackListTest, ABanByIDMatchesAllFourWordsAndGoesOnceExpired) {
  const TBlackListEntry& Entry = List.AddID(kBannedID, 5);
  EXPECT_EQ(Entry.Kind, TBlackListEntry::kByID);
  EXPECT_TRUE(List.IsIDBanned(kBannedID));
  EXPECT_FALSE(List.IsIDBanned(TUniqueID{{0x10, 0x20, 0x30, 0x41}}));
  EXPECT_EQ(List.FindIP(""), nullptr);  // an ID ban is no IP ban of the empty text
  gBanCounter += 5000 * kBanMs;
  EXPECT_NE(List.FindID(kBannedID), nullptr);  // Find reports expired entries too
  EXPECT_FALSE(List.IsIDBanned(kBannedID));
  EXPECT_EQ(List.FindID(kBannedID), nullptr);
}

TEST_F(BlackListTest, PurgeRemovesExactlyTheExpiredEntries) {
  List.AddIP("10.0.0.1", 1);
  List.AddID(kBannedID, 3);
  List.AddIP("10.0.0.2", 2);
  List.AddID(TUniqueID{{1, 1, 1, 1}}, 1);
  gBanCounter += 2000 * kBanMs;  // a ban ends when its remaining time reaches 0
  List.Purge();
  // At 2000 ms the bans of 1, 2 and 1 seconds are over; the ID ban of 3 seconds has 1000 ms left.
  EXPECT_EQ(List.Count(), 1);
  EXPECT_NE(List.FindID(kBannedID), nullptr);
  EXPECT_EQ(List.FindIP("10.0.0.1"), nullptr);
  EXPECT_EQ(List.FindIP("10.0.0.2"), nullptr);
  EXPECT_EQ(List.FindID(TUniqueID{{1, 1, 1, 1}}), nullptr);
}

}  // namespace
}  // namespace qorvex
