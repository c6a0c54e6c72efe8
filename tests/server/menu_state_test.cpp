/*
 * Checks that the menu states hold one record per menu id, up to a fixed bound, and return the
 * third value byte for byte.
 */
#include "server/menu_state.h"

#include <gtest/gtest.h>

namespace qorvex {
namespace {

using TThird = std::array<uint8_t, 4>;

TEST(MenuStateTest, OneRecordPerMenuKeepsTheThirdValueAsItsBytes) {
  TQorvexMenuState States;
  EXPECT_TRUE(States.SetState(7, 1, 2, TThird{0xFF, 0x00, 0x80, 0x7F}));
  EXPECT_TRUE(States.SetState(9, 3, 4, TThird{1, 2, 3, 4}));
  // Menu 7 is set a second time: its values are replaced and the count stays at 2.
  EXPECT_TRUE(States.SetState(7, 5, 6, TThird{0xDE, 0xAD, 0xBE, 0xEF}));
  EXPECT_EQ(States.Count(), 2);
  uint32_t First = 0;
  uint32_t Second = 0;
  TThird Third{};
  ASSERT_TRUE(States.GetState(7, First, Second, Third));
  EXPECT_EQ(First, 5u);
  EXPECT_EQ(Second, 6u);
  EXPECT_EQ(Third, (TThird{0xDE, 0xAD, 0xBE, 0xEF}));
  // The three outputs still hold menu 7's values here, so the zeros below prove that a failed
  // lookup resets them.
  EXPECT_FALSE(States.GetState(8, First, Second, Third));
  EXPECT_EQ(First, 0u);
  EXPECT_EQ(Second, 0u);
  EXPECT_EQ(Third, TThird{});
  States.Clear();
  EXPECT_FALSE(States.GetState(9, First, Second, Third));
}

TEST(MenuStateTest, ANewMenuBeyondTheBoundIsRefusedAndAKnownOneStillSet) {
  TQorvexMenuState States;
  for (uint32_t MenuID = 0; MenuID < TQorvexMenuState::kMaxMenuStates; ++MenuID) {
    ASSERT_TRUE(States.SetState(MenuID, MenuID, 0, TThird{}));
  }
  // Ids 0 to kMaxMenuStates - 1 fill the table, so this id is the first new one too many.
  EXPECT_FALSE(States.SetState(TQorvexMenuState::kMaxMenuStates, 1, 1, TThird{}));
  EXPECT_TRUE(States.SetState(3, 30, 31, TThird{}));
  EXPECT_EQ(States.Count(), TQorvexMenuState::kMaxMenuStates);
}

}  // namespace
}  // namespace qorvex
