// The compiler's pointer and integer lists: growth, compaction and range checks.
#include <gtest/gtest.h>

#include <vector>

#include "script/script_lists.h"

namespace qorvex {
namespace {

TEST(ScriptList, GrowsBy32AndCompactsAfter512Changes) {
  TQorScript_List list;
  EXPECT_EQ(list.Capacity(), 16u);
  int cells[600] = {};
  for (int i = 0; i < 17; ++i) EXPECT_EQ(list.Add(&cells[i]), static_cast<std::uint32_t>(i));
  EXPECT_EQ(list.Capacity(), 48u);
  EXPECT_EQ(list.Changes(), 17u);
  for (int i = 17; i < 512; ++i) list.Add(&cells[i]);
  EXPECT_EQ(list.Changes(), 512u);
  list.Add(&cells[512]);  // the 513th change compacts: 513 items round up to 544
  EXPECT_EQ(list.Changes(), 0u);
  EXPECT_EQ(list.Capacity(), 544u);
  EXPECT_EQ(list.Get(512), &cells[512]);
  EXPECT_EQ(list.Get(513), nullptr);
}

TEST(ScriptList, DeleteMovesItemsDownAndIgnoresBadIndexes) {
  TQorScript_List list;
  int a = 0, b = 0, c = 0;
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  list.Delete(1);
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.Get(1), &c);
  list.Delete(5);
  EXPECT_EQ(list.Count(), 2u);
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.Capacity(), 64u);
  list.Delete(0);
  EXPECT_EQ(list.Count(), 0u);
}

// A program's instructions fill one list: a long one keeps every item in order and the
// Capacity rule, and compacting after most items went gives the room back.
TEST(ScriptList, LongListKeepsOrderAndCapacityRule) {
  constexpr std::uint32_t kItems = 200000;
  std::vector<int> cells(kItems);
  TQorScript_List list;
  std::uint32_t capacity = list.Capacity();
  for (std::uint32_t i = 0; i < kItems; ++i) {
    ASSERT_EQ(list.Add(&cells[i]), i);
    if (i + 1 > capacity) capacity += 32;
    if ((i + 1) % 513 == 0) capacity = (i + 1 + 31) / 32 * 32;  // every 513th change compacts
    ASSERT_EQ(list.Capacity(), capacity) << "after item " << i;
  }
  for (std::uint32_t i = 0; i < kItems; i += 997) ASSERT_EQ(list.Get(i), &cells[i]);
  for (std::uint32_t i = 0; i < 513; ++i) list.Delete(list.Count() - 1);
  EXPECT_EQ(list.Changes(), (kItems + 513) % 513);
  list.Clear();
  EXPECT_EQ(list.Capacity(), 64u);
  list.Add(&cells[7]);
  EXPECT_EQ(list.Get(0), &cells[7]);
  EXPECT_EQ(list.Get(1), nullptr);
}

TEST(ScriptIntegerList, OwnsItsCellsAndAnswersOutOfRange) {
  TQorScript_IntegerList list;
  EXPECT_EQ(list.Add(-7), 0);
  EXPECT_EQ(list.Add(42), 1);
  EXPECT_EQ(list.Get(0), -7);
  EXPECT_EQ(list.Get(2), -1);
  EXPECT_EQ(list.Get(-1), -1);
  EXPECT_FALSE(list.Delete(2));
  EXPECT_TRUE(list.Delete(0));
  EXPECT_EQ(list.Get(0), 42);
  EXPECT_EQ(list.Count(), 1);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace qorvex
