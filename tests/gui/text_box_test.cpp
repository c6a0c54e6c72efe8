// The text box's arrangement, scroll-bar bookkeeping and wheel, without drawing (no font: the
// box appends lines unchanged).
#include <gtest/gtest.h>

#include <string>

#include "gui/gui_fixture.h"
#include "gui/text_box.h"

namespace qorvex {
namespace {

// Drives one 200 x 150 text box through its public members and checks how its three parts stay in
// step: the inner box with the lines, the scroll bar, and the text box that links them. Changing
// the lines updates the bar's range, and moving the bar sets the box's ScrollPos to 30 minus the
// bar's Position. Sizes reach the parts only through Arrange, so the tests that depend on layout
// call it first. AddLines writes to the line list directly, past AddLine, which shows that the
// list's own change notification is enough to update the bar.
class TextBoxTest : public test::GuiTest {
 protected:
  void SetUp() override { text = test::PlaceControl<TDGL_Framework_Textbox>(*root, 10, 20, 200, 150); }
  void AddLines(int Count) {
    for (int Line = 0; Line < Count; ++Line) text->Box->Lines.Add("line " + std::to_string(Line));
  }

  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> root = NewGuiObject<TDGL_Framework_GUIRootComponent>();
  TDGL_Framework_Textbox* text = nullptr;
};

TEST_F(TextBoxTest, CreationState) {
  EXPECT_STREQ(text->ScriptClass().Name, "TQor_GUI_Memo");
  EXPECT_EQ(text->Color, (TVec4f{0, 0, 0, 0}));
  EXPECT_FALSE(text->Box->AutoScroll);
  EXPECT_TRUE(text->Box->FadeEdges);
  EXPECT_EQ(text->Box->ScrollPos, 30);
  EXPECT_TRUE(text->ScrollBar->Vertical);
  EXPECT_EQ(text->ScrollBar->Width, 16);
  EXPECT_EQ(text->ScrollBar->Step, 15);
  EXPECT_FALSE(text->AutoHideScrollBar);
}

TEST_F(TextBoxTest, ArrangeSizesBoxAndBar) {
  text->ScrollBar->Width = 20;
  text->Arrange();
  const TDGL_Framework_ScrollBox& Box = *text->Box;
  // The bar takes its width off the right side and one pixel stays free between the two: 200 - 20
  // - 1 = 179, with the bar at 180.
  EXPECT_EQ((TVec4f{Box.Left, Box.Top, Box.Width, Box.Height}), (TVec4f{0, 0, 179, 150}));
  const TDGL_Framework_ScrollBar& Bar = *text->ScrollBar;
  EXPECT_EQ((TVec4f{Bar.Left, Bar.Top, Bar.Width, Bar.Height}), (TVec4f{180, 0, 20, 150}));
}

// One row of input (line count and auto-hide) with the bar state expected after the update; thumb
// is the thumb's height.
struct ScrollBarCase {
  int lines;
  bool autoHide;
  bool enabled, visible;
  float max, thumb;
};

// Max is 15 per line less 105, so 20 lines give 195. The thumb heights fit L - Max / 2 with a
// floor of 15: 113 - 7.5 = 105.5 for 8 lines, while 40 lines would fall below zero and get 15.
TEST_F(TextBoxTest, UpdateScrollBarFollowsTheLineCount) {
  // Height 150, line height 15; the bar 150 high: L = 150 - 16 - 16 - 5 = 113.
  const ScrollBarCase Cases[] = {
      {0, false, false, true, 1, 112.5f},  // Max -105 becomes 1
      {7, true, false, false, 1, 112.5f},  // 105 + 30 < 150; Max 0 becomes 1
      {8, false, true, true, 15, 105.5f},  // 120 + 30 >= 150
      {8, true, true, true, 15, 105.5f},
      {20, false, true, true, 195, 15.5f},
      {40, true, true, true, 495, 15},
  };
  text->Arrange();
  for (const ScrollBarCase& Case : Cases) {
    text->Box->Lines.Clear();
    // An earlier auto-hide row may have hidden the bar, and a row without auto-hide would not show
    // it again.
    text->ScrollBar->Visible = true;
    text->AutoHideScrollBar = Case.autoHide;
    AddLines(Case.lines);
    text->UpdateScrollBar();  // also for no lines, which clearing an empty list does not report
    EXPECT_EQ(text->Box->LineCount, Case.lines);
    const TDGL_Framework_ScrollBar& Bar = *text->ScrollBar;
    EXPECT_EQ(Bar.Enabled, Case.enabled) << Case.lines;
    EXPECT_EQ(Bar.Visible, Case.visible) << Case.lines;
    EXPECT_EQ(Bar.Max, Case.max) << Case.lines;
    EXPECT_EQ(Bar.Thumb->Height, Case.thumb) << Case.lines;
  }
}

TEST_F(TextBoxTest, ThumbNeverLongerThanTheTrack) {
  text->Height = 40;
  text->Arrange();  // L = 40 - 32 - 5 = 3
  // The floor of 15 gives way here, since the track is only 3 long.
  AddLines(1);
  EXPECT_EQ(text->ScrollBar->Thumb->Height, 3);
}

TEST_F(TextBoxTest, SetAutoHideScrollBarActsOnlyOnAChange) {
  text->Arrange();
  AddLines(2);
  EXPECT_TRUE(text->ScrollBar->Visible);
  text->SetAutoHideScrollBar(false);  // no change: no update
  EXPECT_TRUE(text->ScrollBar->Visible);
  text->SetAutoHideScrollBar(true);
  EXPECT_TRUE(text->AutoHideScrollBar);
  EXPECT_FALSE(text->ScrollBar->Visible);
  // Shown by hand as a probe: an update would hide it again, so its staying visible proves that
  // the repeated call did nothing.
  text->ScrollBar->Visible = true;
  text->SetAutoHideScrollBar(true);  // no change
  EXPECT_TRUE(text->ScrollBar->Visible);
  text->SetAutoHideScrollBar(false);
  EXPECT_FALSE(text->AutoHideScrollBar);
  EXPECT_TRUE(text->ScrollBar->Visible);  // updated, not shown again: only auto-hide shows it
}

TEST_F(TextBoxTest, ScrollBarChangedMovesTheBoxWhileTheBarIsEnabled) {
  text->Arrange();
  AddLines(20);
  text->ScrollBar->ChangeBy(45);
  EXPECT_EQ(text->Box->ScrollPos, 30 - 45);
  text->ScrollBar->Enabled = false;
  // With the bar disabled the box returns to its starting offset 30 instead of following the bar.
  text->ScrollBar->ChangeBy(15);
  EXPECT_EQ(text->Box->ScrollPos, 30);
}

TEST_F(TextBoxTest, WheelOverBoxOrTextBoxScrollsByOneLine) {
  text->Arrange();
  AddLines(20);
  // Starting at 45 leaves room for a step in both directions within 0..195.
  text->ScrollBar->ChangeBy(45);
  // Over the inner box, then over the text box itself (the box disabled, so not under the mouse).
  const float X = 100;
  for (const bool OverBox : {true, false}) {
    text->Box->Enabled = OverBox;
    // The second pass begins with the pointer already at X, so the detour over X + 1 makes both
    // moves real changes of position.
    root->DispatchMouseMove({}, X + 1, 100);
    root->DispatchMouseMove({}, X, 100);
    ASSERT_EQ(root->HoveredControl(), OverBox ? static_cast<TDGL_Framework_GUIObject*>(text->Box) : text);
    EXPECT_TRUE(root->DispatchMouseWheel({}, -120, X, 100));
    EXPECT_EQ(text->ScrollBar->Position, 60) << OverBox;
    EXPECT_EQ(text->Box->ScrollPos, 30 - 60) << OverBox;
    EXPECT_TRUE(root->DispatchMouseWheel({}, 120, X, 100));
    EXPECT_EQ(text->ScrollBar->Position, 45) << OverBox;
  }
}

TEST_F(TextBoxTest, AddLineWithoutWrapOrMarkupAppendsUnchanged) {
  text->Arrange();
  text->AddLine("[/TEXT\\]a[/TEXT\\]", false);
  text->AddLine("   ", false);
  text->Box->UseMarkup = true;
  text->AddLine("[/TEXT\\]b[/TEXT\\]", false);
  text->AddLine(" \t", false);
  ASSERT_EQ(text->Box->Lines.Count(), 4u);
  EXPECT_EQ(text->Box->Lines[0], "[/TEXT\\]a[/TEXT\\]");
  EXPECT_EQ(text->Box->Lines[1], "   ");
  EXPECT_EQ(text->Box->Lines[2], "[/TEXT\\]b[/TEXT\\]");
  EXPECT_EQ(text->Box->Lines[3], " \t");
}

TEST_F(TextBoxTest, AddLineScrollToEndMovesTheBarToMaxWithoutNotification) {
  text->Arrange();
  int Changes = 0;
  // 19 lines give a Max of 180; the line added below raises it to 195.
  AddLines(19);
  // The installed handler is kept and called from the counting one, so the bar still drives the
  // box if it does notify.
  const auto Inner = text->ScrollBar->OnChange;
  text->ScrollBar->OnChange = [&] {
    ++Changes;
    Inner();
  };
  text->AddLine("last", true);
  EXPECT_EQ(text->ScrollBar->Max, 195);
  EXPECT_EQ(text->ScrollBar->Position, 195);
  EXPECT_EQ(text->Box->ScrollPos, 30 - 195);
  EXPECT_EQ(Changes, 0);
  // The last line's baseline ScrollPos - 15 + 20 x 15 = 120 lies within the box (15..135).
  EXPECT_EQ(text->Box->ScrollPos - 15 + 20 * 15, 120);
}

}  // namespace
}  // namespace qorvex
