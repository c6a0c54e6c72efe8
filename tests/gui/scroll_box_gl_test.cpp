// The scroll box on a live context with a real font: where its lines land, fading at the edges,
// alignment, highlighting, markup colours and wrapping, the ticker, the GL state it leaves, and
// the line bookkeeping that needs a font's widths.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/gui_gl_fixture.h"
#include "gui/scroll_box.h"
#include "gui/text_layout.h"

namespace qorvex {
namespace {

using test::PixelBox;
using test::Rgba;

using test::kWhite;

// Red, green and blue within 2 of Colour's (alpha is not compared).
bool NearColour(const Rgba& Pixel, const TVec4f& Colour) {
  // Rounds to the nearest byte, so 0.5 becomes 128 and 0.3 becomes 77. Components must lie within
  // 0 to 1 to fit the byte.
  const auto Byte = [](float Value) { return static_cast<uint8_t>(std::lround(Value * 255)); };
  // The pixel's own alpha is put into the expected colour, which makes that channel match whatever
  // it is.
  return test::NearRgba(Pixel, Rgba{Byte(Colour.x), Byte(Colour.y), Byte(Colour.z), Pixel.a}, 2);
}

// Long enough to wrap into more than four rows at the frame's width, which the bookkeeping tests
// assert before relying on it.
const std::string kScrollParagraph =
    "The gallery opens at nine and closes when the last visitor has seen every picture on every "
    "wall of every room, which may take a while on a rainy day.";

// Places boxes in the root of the font fixture and finds text by the bounding box of pixels in a
// given colour. Tests set ScrollPos, the baseline of the first line measured from the box's top,
// then draw and compare where the pixels landed. Expected wrapping comes from WrapText with the
// same font's widths, so the tests do not depend on fixed glyph sizes.
class ScrollBoxGl : public test::GuiFontGlTest {
 protected:
  // A still box without fading over the whole frame, its Lines set to Lines.
  TDGL_Framework_ScrollBox* Box(const std::vector<std::string>& Lines = {}) {
    auto* Made = test::PlaceControl<TDGL_Framework_ScrollBox>(*root, 0, 0, kWidth, kHeight);
    Made->Color = {0, 0, 0, 1};
    // The box gets a plain pointer, so the fixture's font has to outlive the drawing.
    Made->Font = font.get();
    // With the ticker off, ScrollPos stays where a test puts it, and without fading the text keeps
    // its exact colour, which the searches for kWhite need.
    Made->AutoScroll = false;
    Made->FadeEdges = false;
    for (const std::string& Line : Lines) Made->Lines.Add(Line);
    return Made;
  }
  void Draw(double DeltaTime = 0) {
    glClear(GL_COLOR_BUFFER_BIT);
    root->Render(DeltaTime, 1.0);
  }
  // The box of everything that is not black (a colour faded to nothing also writes alpha 0).
  static PixelBox Drawn() {
    return BoxWhere([](const Rgba& Pixel) { return Pixel.r != 0 || Pixel.g != 0 || Pixel.b != 0; });
  }
  TTextMeasure Measure() const {
    // Captures the font pointer and not the fixture; the returned function is valid as long as
    // that font is.
    const TGLWindowFont* Measuring = font.get();
    return [Measuring](std::string_view Text) { return Measuring->GetTextWidth(Text); };
  }
};

TEST_F(ScrollBoxGl, BaselinesLieLineHeightApartFromScrollPos) {
  auto* Box = this->Box();
  Box->Top = 2;
  Box->Height = 62;
  Box->ScrollPos = 17;
  PixelBox First;
  for (int Line = 0; Line < 3; ++Line) {
    // Just one of the three lines has a glyph in each pass, so the white box found belongs to that
    // line. Its baseline lies at 2 + 17 = 19, then 34, then 49.
    std::vector<std::string> Texts(3);
    Texts[static_cast<size_t>(Line)] = "I";
    Box->Lines.Clear();
    for (const std::string& Text : Texts) Box->Lines.Add(Text);
    Draw();
    const PixelBox Now = BoxOf(kWhite);
    ASSERT_FALSE(Now.Empty()) << Line;
    if (Line == 0) {
      First = Now;
      EXPECT_GE(First.bottom, 2 + 17 - 1);
      EXPECT_LE(First.bottom, 2 + 17 + 3) << "the glyph stands on the baseline";
    }
    EXPECT_EQ(Now.bottom, First.bottom + 15 * Line);
    EXPECT_EQ(Now.left, First.left);
  }
}

TEST_F(ScrollBoxGl, FadingEdges) {
  auto* Box = this->Box({"WW"});
  Box->FadeEdges = true;
  // Height 64, LineHeight 15: full colour from y = 30 to 34, nothing at 15 and 49.
  for (const auto& [Y, Visible, Full] : {std::tuple{30.0f, true, true}, std::tuple{34.0f, true, true},
                                         std::tuple{15.0f, false, false}, std::tuple{49.0f, false, false},
                                         std::tuple{22.5f, true, false}}) {
    Box->ScrollPos = Y;
    Draw();
    // kWhite is matched exactly, so it stands for undimmed text, while Drawn also finds dimmed
    // text. At 22.5 the line is (22.5 - 15) / 15 = 0.5 of the way in: visible, but not white.
    EXPECT_EQ(!BoxOf(kWhite).Empty(), Full) << Y;
    EXPECT_EQ(!Drawn().Empty(), Visible) << Y;
  }
  Box->ScrollPos = 22.5f;
  Draw();
  EXPECT_FALSE(BoxWhere([](const Rgba& Pixel) { return NearColour(Pixel, {0.5f, 0.5f, 0.5f, 1}); }).Empty())
      << "half way the colour is halved";
}

TEST_F(ScrollBoxGl, LinesOutsideTheDrawnRangeAreSkipped) {
  auto* Box = this->Box({"WW"});
  // One pixel beyond the range 15 to 49 at either end. Fading is off here, so text drawn at these
  // places would show in full white; its absence means the line was skipped.
  for (const float Y : {14.0f, 50.0f}) {
    Box->ScrollPos = Y;
    Draw();
    EXPECT_TRUE(Drawn().Empty()) << Y;
  }
}

TEST_F(ScrollBoxGl, Alignment) {
  for (const uint8_t Align : {0, 1, 2}) {
    auto* Box = this->Box({"Ab"});
    Box->Left = 4;
    Box->Width = 50;
    Box->ScrollPos = 30;
    Box->TextAlign = Align;
    Draw();
    const float Width = static_cast<float>(font->GetTextWidth("Ab"));
    // 0 starts at the left edge, 1 ends at the right edge, 54, and 2 is centred on 4 + 25 = 29.
    float X = 4;
    if (Align == 1) X = 4 + 50 - Width;
    if (Align == 2) X = 4 + 25 - Width / 2;
    const PixelBox Text = BoxOf(kWhite);
    ASSERT_FALSE(Text.Empty());
    EXPECT_GE(Text.left, static_cast<int>(std::floor(X))) << int{Align};
    EXPECT_LE(Text.right, static_cast<int>(std::ceil(X + Width))) << int{Align};
    // The ink may begin up to two pixels after the computed start, since a glyph need not fill its
    // advance width.
    EXPECT_LE(Text.left, static_cast<int>(std::floor(X)) + 2) << int{Align};
    // The root serves all three passes, so the box is removed before the next one is placed.
    FreeGuiChild(Box);
  }
}

TEST_F(ScrollBoxGl, TheHighlightedLineInHighlightColor) {
  auto* Box = this->Box({"WW", "WW"});
  Box->ScrollPos = 20;
  // Lines count from 0, so this is the second one, with its baseline at 20 + 15 = 35. Both lines
  // hold the same text, which lets their lower edges be compared exactly.
  Box->HighlightLine = 1;
  Draw();
  const PixelBox Plain = BoxOf(kWhite);
  const PixelBox Highlighted = BoxWhere([](const Rgba& Pixel) { return NearColour(Pixel, {0.2f, 1, 0.2f, 1}); });
  ASSERT_FALSE(Plain.Empty());
  ASSERT_FALSE(Highlighted.Empty());
  EXPECT_EQ(Highlighted.bottom, Plain.bottom + 15);
}

TEST_F(ScrollBoxGl, MarkupSegmentsInTheirColours) {
  auto* Box = this->Box();
  Box->UseMarkup = true;
  Box->ScrollPos = 30;
  Box->Lines.Add("[/COLOR=RED\\][/TEXT\\]WW[/TEXT\\][/COLOR=BLUE\\][/TEXT\\]WW[/TEXT\\]");
  Draw();
  const PixelBox Red = BoxWhere([](const Rgba& Pixel) { return NearColour(Pixel, {1, 0.3f, 0.3f, 1}); });
  const PixelBox Blue = BoxWhere([](const Rgba& Pixel) { return NearColour(Pixel, {0.5f, 0.5f, 1, 1}); });
  ASSERT_FALSE(Red.Empty());
  ASSERT_FALSE(Blue.Empty());
  EXPECT_LT(Red.right, Blue.left);
  // The second segment starts where the first one's advance width ends, not at the box's left
  // edge; one pixel is allowed for rounding.
  EXPECT_GE(Blue.left, font->GetTextWidth("WW") - 1);
  EXPECT_EQ(Red.bottom, Blue.bottom);
}

TEST_F(ScrollBoxGl, WrappedMarkupPiecesContinueAtTheLeftEdge) {
  auto* Box = this->Box();
  Box->UseMarkup = true;
  Box->SetWordWrap(true);
  Box->Left = 2;
  Box->Width = 40;
  Box->ScrollPos = 18;
  // The two segments form one text for wrapping, so the break falls inside the red one. Red's
  // pixel box then spans both rows: its left comes from the second row, which starts under the
  // green text, and its bottom lies one LineHeight lower.
  Box->Lines.Add("[/COLOR=GREEN\\][/TEXT\\]II[/TEXT\\][/COLOR=RED\\][/TEXT\\]WWW WWW[/TEXT\\]");
  Box->Lines.Add("[/COLOR=BLUE\\][/TEXT\\]I[/TEXT\\]");
  Draw();
  const PixelBox Green = BoxWhere([](const Rgba& Pixel) { return NearColour(Pixel, {0.3f, 1, 0.3f, 1}); });
  const PixelBox Red = BoxWhere([](const Rgba& Pixel) { return NearColour(Pixel, {1, 0.3f, 0.3f, 1}); });
  const PixelBox Blue = BoxWhere([](const Rgba& Pixel) { return NearColour(Pixel, {0.5f, 0.5f, 1, 1}); });
  ASSERT_FALSE(Green.Empty());
  ASSERT_FALSE(Red.Empty());
  ASSERT_FALSE(Blue.Empty());
  EXPECT_LE(Red.left, Green.left + 1) << "the red segment's second row starts at the left edge";
  EXPECT_GT(Red.right, Green.right);
  EXPECT_EQ(Red.bottom, Green.bottom + 15);
  // The plain text "IIWWW WWW" wraps to two rows at 40 pixels, so the next line follows them.
  ASSERT_EQ(WrapText("IIWWW WWW", Measure(), 40, 40).size(), 2u);
  // Baselines are 18 and 33 for the two rows and 48 for the next entry. Counting entries instead
  // of rows would put blue at 33, on top of the red row.
  EXPECT_EQ(Blue.bottom, Green.bottom + 30);
  EXPECT_EQ(Box->LineCount, 3);
}

TEST_F(ScrollBoxGl, AChangeOfWidthReplacesTheCachedLines) {
  auto* Box = this->Box();
  Box->UseMarkup = true;
  Box->ScrollPos = 30;
  Box->Lines.Add("[/ALIGN=RIGHT\\][/TEXT\\]WW[/TEXT\\]");
  Draw();
  const PixelBox Wide = BoxOf(kWhite);
  // The lines are not touched between the two frames, so the width alone must make the box lay
  // them out again. With an old layout the text would stay at the frame's right edge instead of
  // moving left by kWidth - 40.
  Box->Width = 40;
  Draw();
  const PixelBox Narrow = BoxOf(kWhite);
  ASSERT_FALSE(Wide.Empty());
  EXPECT_EQ(Narrow.right, Wide.right - (kWidth - 40));
}

TEST_F(ScrollBoxGl, TheTickerMovesAndRestartsAtItsBottomEdge) {
  auto* Box = this->Box({"a", "b"});
  Box->AutoScroll = true;
  Box->ScrollSpeed = 10;
  Box->ScrollPos = 40;
  // Speed times elapsed time is taken off the position: 40 - 10 * 0.5 = 35.
  Draw(0.5);
  EXPECT_FLOAT_EQ(Box->ScrollPos, 35);
  // The last baseline, ScrollPos + 15, is not yet above LineHeight: no restart.
  Box->ScrollPos = 5;
  Draw(0);
  EXPECT_FLOAT_EQ(Box->ScrollPos, 5);
  // Moves to 5 - 10 = -5, which puts the last baseline at 10, above LineHeight 15. The check
  // follows the move within the same frame, so the position already reads kHeight after it.
  Draw(1);
  EXPECT_FLOAT_EQ(Box->ScrollPos, kHeight) << "all text has passed the top edge";
}

TEST_F(ScrollBoxGl, TexturingOffAndBlendingAsItWas) {
  auto* Box = this->Box({"WW"});
  Box->ScrollPos = 30;
  for (const bool Blending : {false, true}) {
    // Switched on beforehand, so that finding it off afterwards is the doing of Render and not the
    // state it started from.
    glEnable(GL_TEXTURE_2D);
    if (Blending) {
      glEnable(GL_BLEND);
    } else {
      glDisable(GL_BLEND);
    }
    // Called on the box itself, not through the root, so the state read next is what the box left
    // behind.
    Box->Render(0, 1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, Blending);
  }
  // The last pass leaves blending on; it is switched off again for whatever draws next on this
  // context.
  glDisable(GL_BLEND);
}

TEST_F(ScrollBoxGl, WithoutAFontOnlyTheQuad) {
  auto* Box = this->Box({"WW", "[/TEXT\\]WW[/TEXT\\]"});
  Box->Color = {0, 0, 1, 1};
  Box->Font = nullptr;
  Box->ScrollPos = 30;
  Draw();
  // The box covers the whole frame, so no pixel may differ from its blue. The check is repeated
  // with markup on because those lines are handled differently and must cope with a null font too.
  EXPECT_TRUE(BoxWhere([](const Rgba& Pixel) { return Pixel != Rgba{0, 0, 255, 255}; }).Empty());
  Box->UseMarkup = true;
  Draw();
  EXPECT_TRUE(BoxWhere([](const Rgba& Pixel) { return Pixel != Rgba{0, 0, 255, 255}; }).Empty());
}

// ---- Line bookkeeping ----

TEST_F(ScrollBoxGl, ALongParagraphSetAtOnceCountsItsWrappedLines) {
  auto* Box = this->Box();
  Box->Height = 60;
  Box->SetWordWrap(true);
  int Notified = 0;
  Box->OnLinesChanged = [&Notified](TObject*) { ++Notified; };
  Box->Lines.SetText(kScrollParagraph);
  // One assignment raises one event, however many rows the wrapping makes of it.
  EXPECT_EQ(Notified, 1);
  ASSERT_GT(Box->Lines.Count(), 4u);
  EXPECT_EQ(Box->LineCount, static_cast<int32_t>(Box->Lines.Count()));
  EXPECT_EQ(Box->Lines.Texts(), WrapText(kScrollParagraph, Measure(), kWidth, kWidth));
  // More than four lines means at least 5 * 15 + 2 * 15 = 105, well over the height of 60.
  EXPECT_GT(Box->LineCount * Box->LineHeight + 2 * Box->LineHeight, Box->Height)
      << "a text box over it needs its scroll bar";
}

TEST_F(ScrollBoxGl, MarkupWithWrapCountsTheWrapCounts) {
  auto* Box = this->Box();
  Box->UseMarkup = true;
  Box->SetWordWrap(true);
  const std::vector<std::string> Lines = {"[/TEXT\\]" + kScrollParagraph + "[/TEXT\\]", "", "[/TEXT\\]short[/TEXT\\]",
                                          "[/TEXT\\]" + kScrollParagraph.substr(0, 40)};
  size_t Expected = 0;
  for (const std::string& Line : Lines) {
    Box->Lines.Add(Line);
    // The expected rows are counted on the text without its tags, one entry at a time. The last
    // entry never closes its text tag and is counted like the others.
    Expected += WrapText(ParseMarkupLine(Line).PlainText, Measure(), kWidth, kWidth).size();
  }
  EXPECT_EQ(Box->Lines.Count(), Lines.size()) << "markup lines are kept as they are";
  EXPECT_EQ(Box->LineCount, static_cast<int32_t>(Expected));
  // Guards the test itself: if nothing wrapped, counting rows and counting entries would give the
  // same number and prove nothing.
  EXPECT_GT(Expected, Lines.size() + 4);
  Box->SetWordWrap(false);
  Box->Lines.Add("x");
  EXPECT_EQ(Box->LineCount, 5) << "without wrapping the entries count";
}

TEST_F(ScrollBoxGl, AddLineWrapsAndNotifiesOnce) {
  auto* Box = this->Box();
  Box->SetWordWrap(true);
  int Notified = 0;
  Box->OnLinesChanged = [&Notified](TObject*) { ++Notified; };
  Box->AddLine(kScrollParagraph);
  EXPECT_EQ(Notified, 1);
  EXPECT_EQ(Box->Lines.Texts(), WrapText(kScrollParagraph, Measure(), kWidth, kWidth));
  Box->AddLine("");
  EXPECT_EQ(Notified, 2);
  // Deleting through Lines, without going through the box, must notify and update LineCount as
  // well.
  Box->Lines.Delete(0);
  EXPECT_EQ(Notified, 3);
  EXPECT_EQ(Box->LineCount, static_cast<int32_t>(Box->Lines.Count()));
}

TEST_F(ScrollBoxGl, SetWordWrapRewrapsAndRewrapKeepsBlankLines) {
  // The lines are added before wrapping is switched on, so SetWordWrap has existing entries to
  // split. The blank ones must survive exactly, including the spaces and the tab.
  auto* Box = this->Box({"", "  \t", kScrollParagraph});
  int Notified = 0;
  Box->OnLinesChanged = [&Notified](TObject*) { ++Notified; };
  Box->SetWordWrap(true);
  std::vector<std::string> Expected = {"", "  \t"};
  for (const std::string& Line : WrapText(kScrollParagraph, Measure(), kWidth, kWidth)) Expected.push_back(Line);
  EXPECT_EQ(Box->Lines.Texts(), Expected);
  Box->Rewrap();
  EXPECT_EQ(Box->Lines.Texts(), Expected) << "wrapped lines wrap to themselves";
  EXPECT_EQ(Notified, 0);
  // Rewrapping replaced the lines without raising OnLinesChanged; the list's notifying must be on
  // again afterwards, or later edits would go unnoticed.
  EXPECT_TRUE(Box->Lines.Notify());
  Box->SetWordWrap(true);
  EXPECT_EQ(Notified, 0);
}

struct SelectCase {
  bool withFont;
  float y;
};

// Adds the parameter to the drawing fixture, so the cases can use its Box helper and font.
class ScrollBoxSelectGl : public ScrollBoxGl, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(ScrollBoxSelectGl, AReleaseChoosesTheRow) {
  auto* Box = this->Box({"a", "b", "c"});
  Box->Top = 10;
  Box->ScrollPos = 4;
  Box->Selectable = true;
  if (!GetParam().withFont) Box->Font = nullptr;
  int Selected = 0;
  Box->OnSelect = [&Selected](TObject*) { ++Selected; };
  const int Half = GetParam().withFont ? font->GetTextHeight() / 2 : 0;
  // Takes off the box's top, 10, and ScrollPos, 4, and rounds to the nearest row; halves go to the
  // even one. Without a font, y = 21.5 gives 7.5 / 15 = 0.5 and so row 0, y = 44 gives row 2, and
  // y = 0 gives -14 / 15, which rounds to -1.
  const auto Row = static_cast<int32_t>(std::nearbyint((GetParam().y - 10 - 4 + Half) / 15.0));
  Box->MouseUp(TMouseButton::mbLeft, {}, 5, GetParam().y);
  EXPECT_EQ(Box->HighlightLine, Row);
  // Row -1 is no selection: the highlight reads -1 and OnSelect is not raised.
  EXPECT_EQ(Selected, Row == -1 ? 0 : 1);
  Box->MouseUp(TMouseButton::mbLeft, {}, 5, GetParam().y);
  EXPECT_EQ(Selected, Row == -1 ? 0 : 1) << "the same row again raises nothing";
  Box->Selectable = false;
  // Two rows further down, so a box that still took selections would change its highlight.
  Box->MouseUp(TMouseButton::mbLeft, {}, 5, GetParam().y + 30);
  EXPECT_EQ(Box->HighlightLine, Row);
}

INSTANTIATE_TEST_SUITE_P(Rows, ScrollBoxSelectGl,
                         ::testing::Values(SelectCase{true, 14}, SelectCase{true, 30}, SelectCase{true, 50},
                                           SelectCase{false, 14}, SelectCase{false, 21.5f}, SelectCase{false, 44},
                                           SelectCase{false, 0}));

}  // namespace
}  // namespace qorvex
