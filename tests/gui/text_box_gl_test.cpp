// The text box on a live context with a real font: arrangement at every frame, lines routed
// through the box's wrapping, and the log window's configuration scrolled to its newest line.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/gui_gl_fixture.h"
#include "gui/text_box.h"

namespace qorvex {
namespace {

using test::Rgba;

const std::string kParagraph =
    "The gallery opens at nine and closes when the last visitor has seen every picture on every "
    "wall of every room.";

using TextBoxGl = test::GuiFontGlTest;

TEST_F(TextBoxGl, EveryFrameArrangesBoxAndBar) {
  auto* Text = test::PlaceControl<TDGL_Framework_Textbox>(*root, 4, 4, 50, 40);
  root->Render(0, 1.0);
  EXPECT_EQ(Text->Box->Width, 33);
  EXPECT_EQ(Text->Box->Height, 40);
  EXPECT_EQ(Text->ScrollBar->Left, 34);
  EXPECT_EQ(Text->ScrollBar->Height, 40);
  Text->Width = 60;
  Text->Height = 30;
  root->Render(0, 1.0);
  EXPECT_EQ(Text->Box->Width, 43);
  EXPECT_EQ(Text->Box->Height, 30);
  EXPECT_EQ(Text->ScrollBar->Left, 44);
  EXPECT_EQ(Text->ScrollBar->Height, 30);
}

TEST_F(TextBoxGl, AddLineWrapsThroughTheBoxAndAppendsBlankTextDirectly) {
  auto* Text = test::PlaceControl<TDGL_Framework_Textbox>(*root, 0, 0, 64, 64);
  Text->Box->Font = font.get();
  Text->Arrange();
  Text->AddLine(kParagraph, false);  // neither wrapping nor markup: one entry
  ASSERT_EQ(Text->Box->Lines.Count(), 1u);
  EXPECT_EQ(Text->Box->Lines[0], kParagraph);

  Text->Box->Lines.Clear();
  Text->Box->SetWordWrap(true);
  Text->AddLine(kParagraph, false);
  const size_t Wrapped = Text->Box->Lines.Count();
  EXPECT_GT(Wrapped, 3u);
  for (size_t Line = 0; Line < Wrapped; ++Line) {
    EXPECT_LE(font->GetTextWidth(Text->Box->Lines[Line]), Text->Box->Width) << Text->Box->Lines[Line];
  }
  Text->AddLine(" \t ", false);
  ASSERT_EQ(Text->Box->Lines.Count(), Wrapped + 1);
  EXPECT_EQ(Text->Box->Lines[Wrapped], " \t ");
  EXPECT_EQ(Text->Box->LineCount, static_cast<int32_t>(Wrapped + 1));
}

// The log window: a 300 x 150 text box at (10, 30) with word wrap, fading edges and markup, fed
// as the log adds its lines. Drawn on a frame large enough to hold it.
class LogWindowGl : public test::GuiFontGlTest {
 protected:
  static constexpr int kFrameWidth = 320, kFrameHeight = 200;
  void SetUp() override {
    GuiFontGlTest::SetUp();
    font.reset();  // in the context it was built in
    frame = std::make_unique<test::GlTestContext>(kFrameWidth, kFrameHeight);
    font = BuiltFont("Verdana");
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    TDGL_Framework_GUIRootComponent::SetupOrtho2D(kFrameWidth, kFrameHeight);
  }
  void TearDown() override {
    root.reset();
    FlushFreedGuiObjects();
    font.reset();
    frame.reset();
    context().MakeCurrent();
    GuiFontGlTest::TearDown();
  }
  // The rows (from the top) that hold a pixel of Colour's red, green and blue within 2.
  static std::vector<int> RowsOf(const Rgba& Colour) {
    const std::vector<Rgba> Frame = ReadFrame(kFrameWidth, kFrameHeight);
    std::vector<int> Rows;
    for (int Y = 0; Y < kFrameHeight; ++Y) {
      for (int X = 0; X < kFrameWidth; ++X) {
        const Rgba& Pixel = Frame[static_cast<size_t>(Y * kFrameWidth + X)];
        if (test::NearRgba(Pixel, Rgba{Colour.r, Colour.g, Colour.b, Pixel.a}, 2)) {
          Rows.push_back(Y);
          break;
        }
      }
    }
    return Rows;
  }

  std::unique_ptr<test::GlTestContext> frame;
};

TEST_F(LogWindowGl, NewestLineShowsAtTheBottom) {
  auto* Log = test::PlaceControl<TDGL_Framework_Textbox>(*root, 10, 30, 300, 150);
  Log->Box->Font = font.get();
  Log->Box->SetWordWrap(true);
  Log->Box->FadeEdges = true;
  Log->Box->UseMarkup = true;
  Log->Arrange();
  constexpr int kLines = 250;
  for (int Line = 0; Line < kLines; ++Line) {
    if (Log->Box->Lines.Count() > 200) Log->Box->Lines.Delete(0);
    const char* Colour = Line == kLines - 1 ? "RED" : "GREEN";
    Log->AddLine("[/COLOR=BLUE\\][/TEXT\\][12:00:00][/TEXT\\][/COLOR=" + std::string(Colour) +
                     "\\][/TEXT\\]Entry " + std::to_string(Line) + "[/TEXT\\]",
                 true);
  }
  ASSERT_EQ(Log->Box->Lines.Count(), 201u);
  EXPECT_NE(Log->Box->Lines[200].find("Entry 249"), std::string::npos);
  EXPECT_TRUE(Log->ScrollBar->Enabled);
  EXPECT_EQ(Log->ScrollBar->Position, Log->ScrollBar->Max);

  root->Render(0, 1.0);
  const std::vector<int> Red = RowsOf(Rgba{255, 77, 77, 255});
  const std::vector<int> Green = RowsOf(Rgba{77, 255, 77, 255});
  ASSERT_FALSE(Red.empty());
  ASSERT_FALSE(Green.empty());
  // The newest line lies on the last visible baseline (box top 30 + 120; descenders reach a few
  // rows below it) and below all others.
  EXPECT_LE(Red.back(), 150 + 4);
  EXPECT_GE(Red.front(), 150 - 15);
  EXPECT_LT(Green.back(), Red.front());
}

}  // namespace
}  // namespace qorvex
