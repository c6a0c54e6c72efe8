// The scroll box's line list: one notification per change or per batch, none while switched
// off; and the box's bookkeeping without a font.
#include "gui/gui_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/gui_fixture.h"
#include "gui/scroll_box.h"

namespace qorvex {
namespace {

using Strings = std::vector<std::string>;

class GuiLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lines.OnChange = [this] { ++notified; };
  }
  TGuiLines lines;
  int notified = 0;
};

// The four notifications come from Add, SetText, Delete(1) and the first Clear. SetText replaces
// the old list, splits at CR LF, CR or LF alike, and makes no empty fourth line from the final
// break.
TEST_F(GuiLinesTest, EachChangeNotifiesOnce) {
  lines.Add("a");
  lines.SetText("b\r\nc\rd\n");
  EXPECT_EQ(lines.Texts(), (Strings{"b", "c", "d"}));
  lines.Delete(1);
  lines.Delete(7);
  EXPECT_EQ(lines.Texts(), (Strings{"b", "d"}));
  lines.Clear();
  lines.Clear();
  EXPECT_EQ(notified, 4) << "a delete out of range and clearing an empty list change nothing";
}

// Batches nest: the end of Inner stays silent and only the end of Outer reports, once for all
// three lines. A batch whose only call is an out-of-range delete reports nothing.
TEST_F(GuiLinesTest, ABatchNotifiesOnceAtItsEndWhenSomethingChanged) {
  {
    const TGuiLinesUpdate Outer(lines);
    lines.Add("a");
    {
      const TGuiLinesUpdate Inner(lines);
      lines.Add("b");
    }
    EXPECT_EQ(notified, 0);
    lines.Add("c");
  }
  EXPECT_EQ(notified, 1);
  {
    const TGuiLinesUpdate Empty(lines);
    lines.Delete(9);
  }
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(lines.Count(), 3u);
  EXPECT_EQ(lines[2], "c");
}

TEST_F(GuiLinesTest, SwitchedOffNothingNotifies) {
  lines.SetNotify(false);
  lines.Add("a");
  {
    const TGuiLinesUpdate Batch(lines);
    lines.Add("b");
  }
  // Changes made while switched off are not reported later: the count stays 0 here and the next
  // Add brings it to 1.
  lines.SetNotify(true);
  EXPECT_EQ(notified, 0);
  lines.Add("c");
  EXPECT_EQ(notified, 1);
}

TEST_F(GuiLinesTest, AChangedEntryStartsWithAnEmptyLayout) {
  lines.Add("a");
  lines.Layout(0).Parsed = true;
  // Even identical text replaces the entry, so its parsed layout is dropped.
  lines.SetText("a");
  EXPECT_FALSE(lines.Layout(0).Parsed);
}

class ScrollBoxTest : public test::GuiTest {};

TEST_F(ScrollBoxTest, WithoutAFontLinesAreKeptAsTheyAre) {
  auto Box = NewGuiObject<TDGL_Framework_ScrollBox>();
  Box->Width = 20;
  Box->SetWordWrap(true);
  int Notified = 0;
  Box->OnLinesChanged = [&Notified](TObject*) { ++Notified; };
  const std::string Long(200, 'x');
  Box->AddLine(Long + " " + Long);
  // Word wrap is on and the box is 20 wide, yet all 401 characters stay one line.
  EXPECT_EQ(Box->Lines.Texts(), (Strings{Long + " " + Long}));
  EXPECT_EQ(Box->LineCount, 1);
  Box->UseMarkup = true;
  Box->AddLine("[/TEXT\\]" + Long + "[/TEXT\\]");
  EXPECT_EQ(Box->LineCount, 2) << "without a font each plain text is one line";
  EXPECT_EQ(Notified, 2);
}

}  // namespace
}  // namespace qorvex
