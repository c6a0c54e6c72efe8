// The list view drawn on a live context with the menus' fonts: header cells and their texts,
// rows, the selection bar and the colours of items and sub-items, probed by pixel; the bar's
// range; and frames with indices and heights that scripts may set.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "core/texture_engine.h"
#include "gui/gui_gl_fixture.h"
#include "gui/list_view.h"
#include "support/picture_patterns.h"

namespace qorvex {
namespace {

using test::PixelBox;
using test::Rgba;

using test::kRed;
using test::kGreen;
using test::kBlue;
using test::kWhite;
using test::kBlack;
// Opaque primaries at full strength, so that a drawn pixel can be compared exactly with the Rgba
// constant of the same colour.
const TVec4f kRedColour{1, 0, 0, 1}, kGreenColour{0, 1, 0, 1}, kBlueColour{0, 0, 1, 1};

// Both edges are inclusive. An empty inner box fails, so a text that was not drawn at all cannot
// pass as lying within its cell.
bool Inside(const PixelBox& Inner, const PixelBox& Outer) {
  return !Inner.Empty() && Inner.left >= Outer.left && Inner.right <= Outer.right && Inner.top >= Outer.top &&
         Inner.bottom <= Outer.bottom;
}

// The list fills 64 x 64 pixels from the root's origin, so list coordinates and probe coordinates
// are the same. Everything starts black, and a case gives a pure colour only to the part it wants
// to find with BoxOf.
class ListViewGl : public test::GuiGlTest {
 protected:
  void SetUp() override {
    GuiGlTest::SetUp();
    headerFont = BuiltFont("Arial");
    itemFont = BuiltFont("MS Sans Serif");
    list = test::PlaceControl<TDGL_Framework_ListView>(*root, 0, 0, 64, 64);
    list->Color = {0, 0, 0, 1};
    list->HeaderFont = headerFont.get();
    list->ItemFont = itemFont.get();
    // Invisible unless a case colours them.
    list->ColumnColor = {0, 0, 0, 1};
    list->ColumnFontColor = {0, 0, 0, 1};
  }
  // The list holds bare pointers to the fonts, so the tree is released and flushed while they
  // still exist. The base teardown comes last.
  void TearDown() override {
    root.reset();
    FlushFreedGuiObjects();
    headerFont.reset();
    itemFont.reset();
    GuiGlTest::TearDown();
  }
  // Clears first, so that the probes see this frame alone and not what an earlier Draw in the same
  // case left behind.
  void Draw() {
    glClear(GL_COLOR_BUFFER_BIT);
    root->Render(0.02, 1.0);
  }
  // The empty default replaces the caption "Column" that AddColumn sets, so a column shows text
  // only where a case asks for it. The list keeps ownership of the result.
  TDGL_Framework_ListColumn* Column(float Width, const std::string& Caption = "") {
    TDGL_Framework_ListColumn* Made = list->AddColumn();
    Made->Width = Width;
    Made->Caption = Caption;
    return Made;
  }
  // As with Column, the default caption "Item" is overwritten. A row without text lets the probes
  // find the selection bar alone.
  TDGL_Framework_ListItem* Item(const std::string& Caption = "") {
    TDGL_Framework_ListItem* Made = list->AddItem();
    Made->Caption = Caption;
    return Made;
  }

  std::unique_ptr<TGLWindowFont> headerFont, itemFont;
  // Belongs to the root's tree and dangles once root is reset.
  TDGL_Framework_ListView* list = nullptr;
};

// A cell covers its Width and the next starts two pixels later: width 10 gives 0 to 9, the gap is
// 10 and 11, and width 12 gives 12 to 23. The loop runs on to 39 to show that nothing red follows
// the last cell.
TEST_F(ListViewGl, HeaderCellsLieTwoPixelsApart) {
  Column(10);
  Column(12);
  list->ColumnColor = kRedColour;
  Draw();
  for (int X = 0; X < 40; ++X) {
    const bool InCell = X <= 9 || (X >= 12 && X <= 23);
    EXPECT_EQ(At(X, 5), InCell ? kRed : kBlack) << X;
    EXPECT_EQ(At(X, 19), InCell ? kRed : kBlack) << X;
  }
  // Row 19 was still red, so the header is exactly 20 pixels high.
  EXPECT_NE(At(5, 20), kRed);
}

TEST_F(ListViewGl, ChosenColumnTextOnlyWhenClickable) {
  Column(30, "W");
  list->ColumnFontColor = kGreenColour;
  list->ColumnSelColor = kBlueColour;
  // The column is chosen in both rounds. Only ColumnClickable differs, so it alone decides whether
  // ColumnSelColor replaces ColumnFontColor.
  list->ColumnIndex = 0;
  for (const bool Clickable : {false, true}) {
    list->ColumnClickable = Clickable;
    Draw();
    const PixelBox Text = BoxOf(Clickable ? kBlue : kGreen);
    // Text starts two pixels into the cell, and the cell of width 30 ends at 29.
    EXPECT_TRUE(Inside(Text, {2, 0, 29, 19})) << Clickable;
    EXPECT_TRUE(BoxOf(Clickable ? kGreen : kBlue).Empty()) << Clickable;
  }
}

TEST_F(ListViewGl, RowsAndTheSelectionBar) {
  list->Height = 80;  // 3.08 rows visible: three rows drawn
  Column(30);
  for (int Index = 0; Index < 3; ++Index) Item();
  list->ItemFontColor = kGreenColour;
  for (const int Selected : {0, 1}) {
    list->ItemIndex = Selected;
    Draw();
    // TotalColumnWidth (32) x 13 at 20 + 13 x row + 3.
    const PixelBox Bar = BoxOf(kGreen);
    EXPECT_EQ(Bar.left, 0);
    EXPECT_EQ(Bar.right, 31);
    EXPECT_EQ(Bar.top, 23 + 13 * Selected);
    EXPECT_EQ(Bar.bottom, 35 + 13 * Selected);
  }
  // Rows 13 apart: every item always highlighted, each in its own colour.
  const TVec4f Colours[] = {kRedColour, kGreenColour, kBlueColour};
  // HighlightMode 1 draws the bar without any selection, and the custom colour tints it, which
  // makes each row findable by its own colour.
  for (int Index = 0; Index < 3; ++Index) {
    list->GetItem(Index)->HighlightMode = 1;
    list->GetItem(Index)->UseCustomColor = true;
    list->GetItem(Index)->CustomColor = Colours[Index];
  }
  list->ItemIndex = -1;
  Draw();
  EXPECT_EQ(BoxOf(kRed).top, 23);
  EXPECT_EQ(BoxOf(kGreen).top, 36);
  EXPECT_EQ(BoxOf(kBlue).top, 49);
  EXPECT_EQ(BoxOf(kBlue).bottom, 61);
  // Scrolled by one row, item 1 comes first.
  list->NeedsUpdate = false;
  // Three items fit into 3.08 rows, so a pending update would put the position back to 0.
  // NeedsUpdate therefore has to be false for the scroll to reach the drawing.
  list->ScrollBar->Position = 1;
  Draw();
  EXPECT_EQ(BoxOf(kGreen).top, 23);
  EXPECT_TRUE(BoxOf(kRed).Empty());
}

TEST_F(ListViewGl, HighlightModes) {
  Column(30);
  TDGL_Framework_ListItem* Always = Item();
  TDGL_Framework_ListItem* Never = Item();
  Always->HighlightMode = 1;
  Never->HighlightMode = -1;
  list->ItemFontColor = kGreenColour;
  // The selected item is the one with mode -1, so the single bar found at 23 to 35 must come from
  // the unselected item with mode 1.
  list->ItemIndex = 1;
  Draw();
  const PixelBox Bar = BoxOf(kGreen);
  EXPECT_EQ(Bar.top, 23);
  EXPECT_EQ(Bar.bottom, 35);
  // Multi-select draws the Selected items.
  list->MultiSelect = true;
  list->ItemIndex = -1;
  // The flag now selects row 1, yet mode -1 still suppresses its bar. Row 0 is back at mode 0 and
  // unselected, so no green may remain.
  Never->Selected = true;
  Always->HighlightMode = 0;
  Draw();
  EXPECT_TRUE(BoxOf(kGreen).Empty());
  Never->HighlightMode = 0;
  Draw();
  EXPECT_EQ(BoxOf(kGreen).top, 36);
}

TEST_F(ListViewGl, SelectedTextIsWhiteOnTheBar) {
  Column(40);
  Item("W");
  Item("W");
  list->ItemFontColor = kGreenColour;
  list->ItemIndex = 0;
  Draw();
  const PixelBox White = BoxOf(kWhite);
  // The bar is 40 + 2 wide and covers 0 to 41 at 23 to 35. White text has to lie wholly on it, two
  // pixels in from the left.
  EXPECT_TRUE(Inside(White, {2, 23, 41, 35}));
  // The other row's text is in the row colour, below the bar.
  EXPECT_GT(BoxOf(kGreen).bottom, 36);
}

TEST_F(ListViewGl, CustomColourAndAlignment) {
  Column(60);
  TDGL_Framework_ListItem* Row = Item("W");
  Row->UseCustomColor = true;
  Row->CustomColor = kRedColour;
  list->ItemFontColor = kGreenColour;
  Draw();
  const PixelBox Left = BoxOf(kRed);
  EXPECT_TRUE(BoxOf(kGreen).Empty());
  // The text starts at 2, and the glyph may begin one pixel inside its advance.
  EXPECT_LE(Left.left, 3);
  Row->UseCustomAlign = true;
  Row->CustomAlign = 1;
  Draw();
  const PixelBox Right = BoxOf(kRed);
  // The same glyph has only moved. An equal width shows that right alignment did not shorten or
  // clip it.
  EXPECT_EQ(Right.right - Right.left, Left.right - Left.left);
  EXPECT_GE(Right.right, 54);
  EXPECT_LE(Right.right, 57);  // 60 - 2 - text width, the glyph inside its advance
  Row->CustomAlign = 2;
  Draw();
  const PixelBox Centred = BoxOf(kRed);
  // Centred text keeps more than 15 pixels from both aligned positions, so neither of them can
  // pass for it.
  EXPECT_GT(Centred.left, Left.left + 15);
  EXPECT_LT(Centred.right, Right.right - 15);
  Row->CustomAlign = 7;  // unknown: left
  Draw();
  EXPECT_EQ(BoxOf(kRed).left, Left.left);
}

TEST_F(ListViewGl, SubItemColour) {
  Column(20);
  Column(40);
  TDGL_Framework_ListItem* Row = Item("");
  Row->SubItems.Add("W");
  list->ItemFontColor = kGreenColour;
  list->SubItemColor = kBlueColour;
  // Set from the start but without effect until UseCustomColor is true. The custom colour then
  // wins over both SubItemColor and ItemFontColor.
  Row->CustomColor = kRedColour;
  struct ColourCase {
    bool useSubItemColor, useCustomColor;
    Rgba expected;
  };
  const ColourCase Cases[] = {
      {false, false, kGreen}, {true, false, kBlue}, {true, true, kRed}, {false, true, kRed}};
  for (const ColourCase& Case : Cases) {
    list->UseSubItemColor = Case.useSubItemColor;
    Row->UseCustomColor = Case.useCustomColor;
    Draw();
    // The second column starts at 20 + 2 = 22 and its text two pixels later at 24. The empty
    // caption leaves the sub-item as the only text in the row.
    EXPECT_TRUE(Inside(BoxOf(Case.expected), {24, 20, 63, 33}))
        << Case.useSubItemColor << Case.useCustomColor;
  }
}

TEST_F(ListViewGl, TextsBeyondTheLastColumnAreNotDrawn) {
  Column(20);
  TDGL_Framework_ListItem* Row = Item("W");
  // The first sub-item belongs to a second column, which does not exist here. Had it been drawn,
  // green would show to the right of 19.
  Row->SubItems.Add("WWW");
  list->ItemFontColor = kGreenColour;
  Draw();
  EXPECT_TRUE(Inside(BoxOf(kGreen), {0, 20, 19, 33}));
}

TEST_F(ListViewGl, WideTextsEndInDots) {
  Column(30, "WWWWWWWWWW");
  Item("WWWWWWWWWWWW");
  list->ColumnFontColor = kRedColour;
  list->ItemFontColor = kGreenColour;
  Draw();
  EXPECT_TRUE(Inside(BoxOf(kRed), {0, 0, 29, 19}));
  EXPECT_TRUE(Inside(BoxOf(kGreen), {0, 20, 29, 33}));
  // The last pixels of the row text are the two dots' columns: nothing above the baseline area.
  const PixelBox Green = BoxOf(kGreen);
  // Counts text pixels at heights 20 to 28 in the last four columns of the row. Dots sit lower, so
  // a cut-off W at the end would make the count rise above 0.
  int TallColumns = 0;
  for (int X = Green.right - 3; X <= Green.right; ++X) {
    for (int Y = 20; Y < 29; ++Y) TallColumns += At(X, Y) == kGreen;
  }
  EXPECT_EQ(TallColumns, 0);
}

TEST_F(ListViewGl, TextIsNotTexturedByTheListsSkin) {
  TDGL_Framework_TextureEngine Skin;
  TglBitmap2D* Texture = Skin.AddTexture("skin");
  Texture->SetFilter(GL_NEAREST, GL_NEAREST);
  Texture->SetPicture(test::SolidPicture(4, 4, PixelFormat::Rgba8, 0, 0, 255));
  Texture->Upload();
  list->TextureEngine = &Skin;
  list->TextureName = "skin";
  // White leaves the skin's blue unchanged, which the probe at (50, 10) relies on.
  list->Color = {1, 1, 1, 1};
  list->HeaderFont = nullptr;  // the list's quad is the last thing drawn before the rows
  Column(40);
  Item("W");
  list->ItemFontColor = kGreenColour;
  Draw();
  EXPECT_EQ(At(50, 10), kBlue);
  EXPECT_FALSE(BoxOf(kGreen).Empty());
  // Skin is a local and is destroyed before TearDown runs, while the list still points to it. The
  // tree therefore has to go first.
  root.reset();
  FlushFreedGuiObjects();
}

// Missing fonts suppress more than the texts: neither the header cell nor the selection bar
// appears, and the list's own blue quad shows at both heights.
TEST_F(ListViewGl, WithoutFontsOnlyTheQuads) {
  Column(30, "W");
  Item("W");
  list->ColumnColor = kRedColour;
  list->ItemFontColor = kGreenColour;
  list->ItemIndex = 0;
  list->HeaderFont = nullptr;
  list->ItemFont = nullptr;
  list->Color = kBlueColour;
  Draw();
  EXPECT_TRUE(BoxOf(kRed).Empty());
  EXPECT_TRUE(BoxOf(kGreen).Empty());
  EXPECT_EQ(At(10, 10), kBlue);
  EXPECT_EQ(At(10, 30), kBlue);
}

TEST_F(ListViewGl, BarShowsOnlyWhenRowsOverflow) {
  // Height 64: (64 - 40) / 13 = 1.85 rows visible.
  Item();
  // A stale position that no longer fits. The frame's update sets it back to 0 because one item
  // fits into 1.85 rows.
  list->ScrollBar->Position = 3;
  Draw();
  EXPECT_FALSE(list->ScrollBar->Visible);
  EXPECT_FALSE(list->ScrollBar->Enabled);
  EXPECT_EQ(list->ScrollBar->Position, 0);
  EXPECT_EQ(list->ScrollBar->Max, 1);
  EXPECT_FALSE(list->NeedsUpdate);
  Item();
  Draw();
  EXPECT_TRUE(list->ScrollBar->Visible);
  EXPECT_TRUE(list->ScrollBar->Enabled);
  // Max is the number of rows that do not fit: 2 - 1.85, about 0.15. The bar's left edge is the
  // list width less its own, 64 - 16 = 48.
  EXPECT_FLOAT_EQ(list->ScrollBar->Max, 2 - 24.0f / 13);
  EXPECT_EQ(list->ScrollBar->Left, 48);
  EXPECT_EQ(list->ScrollBar->Height, 64);
}

TEST_F(ListViewGl, ListFilledBeforeItsFirstFrameGetsTheThumbOfItsHeight) {
  list->Height = 200;  // 160 / 13 rows visible; the track L = 200 - 32 - 5 = 163
  for (int Index = 0; Index < 20; ++Index) Item();
  Draw();
  // 20 rows take 260 pixels, 100 more than the 160 visible. Half of that comes off the track: 163
  // - 50 = 113.
  EXPECT_FLOAT_EQ(list->ScrollBar->Thumb->Height, 163 - (20 - 160.0f / 13) * 13 / 2);
  for (int Index = 0; Index < 100; ++Index) Item();
  Draw();
  // With 120 items the same sum would be 163 - 700, so the thumb stops at its least height of 30.
  EXPECT_EQ(list->ScrollBar->Thumb->Height, 30);
}

// Passes when each Draw returns. No pixels are probed, since such values have no meaningful
// picture.
TEST_F(ListViewGl, ScriptSetIndicesAndHeightsDrawSafely) {
  Column(30, "W");
  for (int Index = 0; Index < 3; ++Index) Item("W")->SubItems.Add("x");
  list->ItemIndex = 5;
  Draw();
  list->MultiSelect = true;
  Draw();
  const float Heights[] = {1e30f, std::numeric_limits<float>::infinity(), std::nanf(""), -1e30f, 0};
  for (const float Height : Heights) {
    list->Height = Height;
    // Makes the frame work out the bar's range anew from this height instead of keeping the
    // previous one.
    list->NeedsUpdate = true;
    Draw();
  }
  list->Height = 64;
  for (const float Position : {-1e30f, 1e30f, std::nanf(""), -2.0f}) {
    // Without a pending update the odd position goes to the row drawing as it is and is not first
    // brought back into range.
    list->NeedsUpdate = false;
    list->ScrollBar->Position = Position;
    Draw();
  }
  SUCCEED();
}

}  // namespace
}  // namespace qorvex
