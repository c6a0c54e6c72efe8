// The HUD message box's times without GL: without a font, Render only records the time and runs
// the auto-hide.
#include "gui/hud_message_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace qorvex {
namespace {

// The expected end state of a box. A time of -1 means that time is not set, as on a box that was
// never shown.
struct BoxTimes {
  double Show, Hide, AutoHide;
  bool Visible;
};

// One scripted run: Steps acts on a fresh default box and Expected is compared once it is over.
// Name also becomes part of the gtest test name, so it must be unique and hold only letters and
// digits.
struct TimeCase {
  std::string Name;
  std::function<void(TQorvex_HUDMessageBox&)> Steps;
  BoxTimes Expected;
};

// gtest finds this by argument-dependent lookup, so it has to stay in TimeCase's namespace.
// Without it a failure would dump the struct's raw bytes instead of the case name.
void PrintTo(const TimeCase& Case, std::ostream* Out) { *Out << Case.Name; }

class HudMessageBoxTimes : public testing::TestWithParam<TimeCase> {};

TEST_P(HudMessageBoxTimes, EndsWithTheseTimes) {
  TQorvex_HUDMessageBox Box;
  GetParam().Steps(Box);
  const BoxTimes& Expected = GetParam().Expected;
  EXPECT_DOUBLE_EQ(Box.ShowTime, Expected.Show);
  EXPECT_DOUBLE_EQ(Box.HideTime, Expected.Hide);
  EXPECT_DOUBLE_EQ(Box.AutoHideTime, Expected.AutoHide);
  EXPECT_EQ(Box.Visible, Expected.Visible);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HudMessageBoxTimes,
    testing::Values(
        TimeCase{"ShowFor", [](auto& B) { B.ShowFor(0, 100, 10); }, {100, -1, 110, true}},
        TimeCase{"ShowForRenderedBeforeTheLeadStaysShown",
                 [](auto& B) {
                   // The auto-hide time is the start plus the duration, 100 + 10 = 110. The hide
                   // comes 2 s ahead of it, and at exactly 108 it is not yet due.
                   B.ShowFor(0, 100, 10);
                   B.Render(0, 108);
                 },
                 {100, -1, 110, true}},
        TimeCase{"ShowForHidesAtTheFirstRenderAfterTheLead",
                 [](auto& B) {
                   // 108.25 is past 110 - 2, so Render hides the box itself. The fade runs its
                   // full 2 s from that render, ending at 110.25 and not at 110.
                   B.ShowFor(0, 100, 10);
                   B.Render(0, 108.25);
                 },
                 {-1, 110.25, -1, false}},
        TimeCase{"HideAfterHalfASecondFadesForHalfASecond",
                 [](auto& B) {
                   // The fade-out lasts as long as the box was shown, at most 2 s: shown for 0.5
                   // s, it ends at 100.5 + 0.5 = 101.
                   B.Show(0, 100);
                   B.Hide(false, 0, 100.5);
                 },
                 {-1, 101, -1, false}},
        TimeCase{"HideAfterLongShowingFadesForTwoSeconds",
                 [](auto& B) {
                   B.Show(0, 100);
                   B.Hide(false, 0, 105);
                 },
                 {-1, 107, -1, false}},
        TimeCase{"ShowDuringAFadeOutContinuesFromItsLevel",
                 [](auto& B) {
                   // Shown for 2 s, the box fades from 100 to 102. At 101 there is 1 s of fade
                   // left, so the start is put 1 s back, to 100, and the build-up goes on from the
                   // same level without a jump.
                   B.Show(0, 98);
                   B.Hide(false, 0, 100);
                   B.Show(0, 101);
                 },
                 {100, -1, -1, true}},
        TimeCase{"ShowAfterTheFadeOutStartsAfresh",
                 [](auto& B) {
                   // The fade ended at 102, before the new Show, so nothing is left to continue
                   // and the start is the call's own time.
                   B.Show(0, 98);
                   B.Hide(false, 0, 100);
                   B.Show(0, 103);
                 },
                 {103, -1, -1, true}},
        TimeCase{"ShowForDuringAFadeOutCountsFromTheVirtualStart",
                 [](auto& B) {
                   // The start is put back to 100 as for Show, and the 5 s count from there: 105,
                   // not 106.
                   B.Show(0, 98);
                   B.Hide(false, 0, 100);
                   B.ShowFor(0, 101, 5);
                 },
                 {100, -1, 105, true}},
        TimeCase{"HideImmediatelyClearsBothTimes",
                 [](auto& B) {
                   B.ShowFor(0, 100, 10);
                   B.Hide(true, 0, 101);
                 },
                 {-1, -1, -1, false}},
        TimeCase{"HideOfAFadingBoxChangesOnlyVisibleAndAutoHide",
                 [](auto& B) {
                   // The first Hide has set the end of the fade to 101. The second must not move
                   // it, but still clears the values planted by hand in between.
                   B.Show(0, 100);
                   B.Hide(false, 0, 100.5);
                   B.AutoHideTime = 50;
                   B.Visible = true;
                   B.Hide(false, 0, 100.75);
                 },
                 {-1, 101, -1, false}},
        TimeCase{"ShowCancelsATimedHide",
                 [](auto& B) {
                   // Show drops the pending auto-hide at 110, so a render long after it leaves the
                   // box shown.
                   B.ShowFor(0, 100, 10);
                   B.Show(0, 101);
                   B.Render(0, 120);
                 },
                 {101, -1, -1, true}}),
    [](const testing::TestParamInfo<TimeCase>& Info) { return Info.param.Name; });

TEST(HudMessageBox, StartsHiddenWithThePanelDefaults) {
  const TQorvex_HUDMessageBox Box;
  EXPECT_EQ(Box.Font, nullptr);
  EXPECT_EQ(Box.TextFont, nullptr);
  EXPECT_FLOAT_EQ(Box.TitleHeight, 25);
  EXPECT_FLOAT_EQ(Box.CornerX, 10);
  EXPECT_FLOAT_EQ(Box.CornerY, 7);
  EXPECT_FLOAT_EQ(Box.PanelAlpha, 1);
  EXPECT_FLOAT_EQ(Box.TextAlpha, 1);
  EXPECT_DOUBLE_EQ(Box.ShowTime, -1);
  EXPECT_DOUBLE_EQ(Box.HideTime, -1);
  EXPECT_DOUBLE_EQ(Box.AutoHideTime, -1);
  EXPECT_FALSE(Box.Visible);
  EXPECT_FALSE(Box.OwnerFlag);
}

// Checks the upper limit only: 3 is cut to 1, while a value below 1 is stored as it is.
TEST(HudMessageBox, SetTextAlphaStoresAtMostOne) {
  TQorvex_HUDMessageBox Box;
  Box.SetTextAlpha(3);
  EXPECT_FLOAT_EQ(Box.TextAlpha, 1);
  Box.SetTextAlpha(0.25f);
  EXPECT_FLOAT_EQ(Box.TextAlpha, 0.25f);
}

// With no ShowTime set, the auto-hide does not run even though its time, 5, has passed at 10.
// Visible is set by hand to show that Render leaves it alone.
TEST(HudMessageBox, RenderOfAHiddenBoxOnlyRecordsTheTime) {
  TQorvex_HUDMessageBox Box;
  Box.AutoHideTime = 5;
  Box.Visible = true;
  Box.Render(0.016, 10);
  EXPECT_DOUBLE_EQ(Box.CurrentTime, 10);
  EXPECT_DOUBLE_EQ(Box.AutoHideTime, 5);
  EXPECT_TRUE(Box.Visible);
  EXPECT_EQ(Box.TextFont, nullptr);
}

}  // namespace
}  // namespace qorvex
