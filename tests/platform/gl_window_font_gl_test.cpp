// TGLWindowFont on the headless context, drawn under a y-down orthographic projection like the
// overlays': the 223 glyph lists, where "Hello" lights pixels and in which colour, the raster
// advance against GetTextWidth, blending, the state left behind, and the guards on list names
// (after SetDC, bytes without a list, freeing in another context or none).
#include "platform/gl_window_font.h"

#include "support/gl_pixels.h"
#include "support/gl_test_context.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace qorvex {

// gtest looks for PrintTo in the namespace of the printed type, so it stands outside the unnamed
// namespace. It makes the font parameters readable in failure messages.
void PrintTo(const TCanvasFont& font, std::ostream* out) {
  *out << font.Name << " " << font.Size << (font.Bold ? " bold" : "") << (font.Italic ? " italic" : "");
}

namespace {

using test::Rgba;

// Sets one unit per pixel with y growing downwards, because bottom is kHeight and top is 0.
// glOrtho multiplies the current matrix, so this counts on the identity that a new context starts
// with.
class GlWindowFont : public test::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, kWidth, kHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
  }

  // A font built on the current context.
  static std::unique_ptr<TGLWindowFont> BuiltFont(const TCanvasFont& description) {
    // The description has to be on the canvas before BuildFont, which makes the lists from it. The
    // font is returned on the heap so that a test can choose when, and in which context, it is
    // destroyed.
    auto font = std::make_unique<TGLWindowFont>(CurrentGLContext());
    font->Canvas().Font = description;
    EXPECT_TRUE(font->BuildFont());
    return font;
  }

  // The frame as y-down rows.
  static std::vector<Rgba> Frame() {
    // glReadPixels delivers the bottom row first, so row y of the result is taken from row kHeight
    // - 1 - y.
    std::vector<Rgba> glOrder(kWidth * kHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, glOrder.data());
    std::vector<Rgba> frame(glOrder.size());
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) frame[y * kWidth + x] = glOrder[(kHeight - 1 - y) * kWidth + x];
    }
    return frame;
  }

  static int CountLit(const std::vector<Rgba>& frame) {
    int lit = 0;
    // Any pixel that differs from the cleared frame, all four channels zero, counts as lit.
    for (const Rgba& pixel : frame) lit += pixel != Rgba{} ? 1 : 0;
    return lit;
  }

  static std::array<float, 4> RasterPosition() {
    std::array<float, 4> position{};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, position.data());
    return position;
  }

  // A list that paints the whole frame white, put at `name`.
  static void FullScreenList(GLuint name) {
    // Compiling under a name that already has a list replaces that list, and GL_COMPILE paints
    // nothing until the list is called. White is the signal that a list other than the font's was
    // run.
    glNewList(name, GL_COMPILE);
    glColor4f(1, 1, 1, 1);
    glRectf(0, 0, kWidth, kHeight);
    glEndList();
  }

  static bool AnyWhite(const std::vector<Rgba>& frame) {
    for (const Rgba& pixel : frame) {
      if (pixel == Rgba{255, 255, 255, 255}) return true;
    }
    return false;
  }
};

const TCanvasFont kArial8{"Arial", 8, false, false};

TEST_F(GlWindowFont, BuildFontMakes223ListsAndSetsListsBuilt) {
  TGLWindowFont font(CurrentGLContext());
  EXPECT_FALSE(font.ListsBuilt());
  font.Canvas().Font = kArial8;
  ASSERT_TRUE(font.BuildFont());
  EXPECT_TRUE(font.ListsBuilt());
  // The lists cover codes 32 to 254 without a gap, so 223 consecutive names have to exist and the
  // next one must not.
  for (int i = 0; i < TGLWindowFont::kGlyphCount; ++i) EXPECT_TRUE(glIsList(font.ListBase() + i)) << i;
  EXPECT_FALSE(glIsList(font.ListBase() + TGLWindowFont::kGlyphCount));
  EXPECT_EQ(font.GetTextHeight(), font.Canvas().Ascender() + font.Canvas().Descender());
  EXPECT_EQ(font.GetTextWidth("Hello"), font.Canvas().TextWidth("Hello"));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

class GlWindowFontFaces : public GlWindowFont, public ::testing::WithParamInterface<TCanvasFont> {};

TEST_P(GlWindowFontFaces, HelloLightsOnlyItsBoxInColorAndMovesTheRasterByItsWidth) {
  auto font = BuiltFont(GetParam());
  // Y is the baseline, so the box runs from Y - ascender down to Y + descender.
  constexpr float X = 3, Y = 20;
  font->Color = {1, 0.5f, 0, 1};
  font->TextOut("Hello", X, Y);
  const int width = font->GetTextWidth("Hello");
  const int ascender = font->Canvas().Ascender();
  const int descender = font->Canvas().Descender();
  // These guards make sure that there is text to look at and that none of it is cut off at the
  // right edge.
  ASSERT_GT(width, 10);
  ASSERT_LT(X + width, kWidth);

  const auto frame = Frame();
  int lit = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Rgba pixel = frame[y * kWidth + x];
      if (pixel == Rgba{}) continue;
      ++lit;
      // Half of 255 is 127.5, which a driver may round either way, hence the tolerance of 1.
      EXPECT_TRUE(test::NearRgba(pixel, Rgba{255, 128, 0, 255}, 1)) << x << "," << y << " " << pixel;
      EXPECT_TRUE(x >= X && x < X + width && y >= Y - ascender && y < Y + descender) << x << "," << y;
    }
  }
  // Without a minimum of lit pixels the checks in the loop would also pass on an empty frame.
  EXPECT_GT(lit, 20);
  // Window coordinates: x grows as in the overlay, y counts from the bottom.
  const auto raster = RasterPosition();
  EXPECT_FLOAT_EQ(raster[0], X + width);
  EXPECT_FLOAT_EQ(raster[1], kHeight - Y);
}

INSTANTIATE_TEST_SUITE_P(MenuFonts, GlWindowFontFaces,
                         ::testing::Values(TCanvasFont{"Arial", 8, true, false},
                                           TCanvasFont{"Verdana", 8, false, false},
                                           TCanvasFont{"MS Sans Serif", 8, false, false},
                                           TCanvasFont{"Arial", 12, false, true}));

TEST_F(GlWindowFont, EveryDrawnCodeAdvancesTheRasterByItsWidth) {
  auto font = BuiltFont({"Verdana", 8, false, false});
  std::string text;
  for (int code = TGLWindowFont::kFirstGlyph; code <= TGLWindowFont::kLastGlyph; ++code) {
    // Codes above 127 turn negative where char is signed, so this also covers reading the text as
    // unsigned bytes.
    text += static_cast<char>(code);
  }
  // The text runs far past the right edge. That does no harm to the measurement, since glBitmap
  // moves the raster position even for glyphs outside the frame.
  font->TextOut(text, 1, 30);
  EXPECT_FLOAT_EQ(RasterPosition()[0], 1.0f + font->GetTextWidth(text));
}

TEST_F(GlWindowFont, EmptyTextDrawsNothing) {
  auto font = BuiltFont(kArial8);
  // The raster position of 50 is a marker: with empty text TextOut must not even move to X.
  glRasterPos2f(50, 50);
  font->TextOut("", 3, 20);
  EXPECT_EQ(CountLit(Frame()), 0);
  EXPECT_FLOAT_EQ(RasterPosition()[0], 50);
}

TEST_F(GlWindowFont, AlphaReachesThePixelsWithBlending) {
  auto font = BuiltFont(kArial8);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  font->Color = {1, 1, 1, 0.5f};
  font->TextOut("Hello", 3, 20);
  const auto frame = Frame();
  ASSERT_GT(CountLit(frame), 20);
  for (const Rgba& pixel : frame) {
    if (pixel == Rgba{}) continue;
    // White at alpha 0.5 over black gives about 128. Alpha is left out of the comparison because
    // blending multiplies it by itself, giving about a quarter instead of a half.
    EXPECT_TRUE(test::NearRgba(Rgba{pixel.r, pixel.g, pixel.b, 0}, Rgba{128, 128, 128, 0}, 2)) << pixel;
  }
}

TEST_F(GlWindowFont, LeavesTheCallersStateAndCompilesUnderAnyUnpackAlignment) {
  // This frame, made with the default pixel settings, is what the second font has to match.
  auto reference = BuiltFont(kArial8);
  reference->TextOut("Hello", 3, 20);
  const auto expected = Frame();

  glClear(GL_COLOR_BUFFER_BIT);
  // With these values GL would read glyph bitmaps with the wrong row step. BuildFont therefore has
  // to set its own while compiling and put the caller's back afterwards.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 100);
  auto font = BuiltFont(kArial8);
  GLint alignment = 0, rowLength = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
  EXPECT_EQ(alignment, 8);
  EXPECT_EQ(rowLength, 100);

  // A list base other than the initial 0 shows whether TextOut restores the value it found or
  // merely resets it.
  glListBase(7);
  GLint depthBefore = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
  font->TextOut("Hello", 3, 20);
  GLint listBase = 0, depthAfter = 0;
  glGetIntegerv(GL_LIST_BASE, &listBase);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
  EXPECT_EQ(listBase, 7);
  EXPECT_EQ(depthAfter, depthBefore);
  EXPECT_EQ(Frame(), expected);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlWindowFont, AfterSetDCListsThatReuseTheFreedNamesAreNotRun) {
  auto font = BuiltFont(kArial8);
  // Kept because SetDC gives the names back to GL, where other code may receive them.
  const GLuint freed = font->ListBase();
  font->SetDC(CurrentGLContext());
  EXPECT_FALSE(font->ListsBuilt());
  EXPECT_EQ(font->Canvas().Font, kArial8);  // the description carries over to the new canvas
  // Each freed name now paints the frame white, so a font that still used its old base would be
  // caught at the first letter.
  for (int i = 0; i < TGLWindowFont::kGlyphCount; ++i) FullScreenList(freed + i);
  font->TextOut("Hello", 3, 20);
  EXPECT_EQ(CountLit(Frame()), 0);

  // The fixture would show it: the lists do paint, and a new BuildFont draws text again.
  glCallList(freed + 'H' - TGLWindowFont::kFirstGlyph);
  EXPECT_TRUE(AnyWhite(Frame()));
  // Clears the white of the direct call, which would otherwise be found in the frame checked
  // below.
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(font->BuildFont());
  font->Color = {1, 0, 0, 1};
  font->TextOut("Hello", 3, 20);
  const auto frame = Frame();
  EXPECT_GT(CountLit(frame), 20);
  EXPECT_FALSE(AnyWhite(frame));
}

TEST_F(GlWindowFont, BytesWithoutAGlyphListAreSkipped) {
  const GLuint padding = glGenLists(64);  // room below the font for the names of low bytes
  auto font = BuiltFont(kArial8);
  // Byte 0 maps to the name 32 below the font's first list. That name has to fall within the
  // reserved block and not on 0 or on a foreign list.
  ASSERT_GT(font->ListBase(), padding + 32);
  for (unsigned char byte : {0, 9, 10, 13, 31, 255}) {
    SCOPED_TRACE(int(byte));
    // The name that plain base arithmetic gives this byte: 10 leads to ListBase - 22, and 255 to
    // ListBase + 223, one past the last glyph. A white list is put there, so that running it would
    // show.
    const GLuint named = font->ListBase() - TGLWindowFont::kFirstGlyph + byte;
    FullScreenList(named);
    glClear(GL_COLOR_BUFFER_BIT);
    font->Color = {1, 0, 0, 1};
    font->TextOut(std::string("ab") + static_cast<char>(byte) + "c", 3, 20);
    const auto frame = Frame();
    EXPECT_FALSE(AnyWhite(frame));
    EXPECT_GT(CountLit(frame), 10);  // the other bytes are drawn
    // Skipped bytes do not move the raster either.
    EXPECT_FLOAT_EQ(RasterPosition()[0], 3.0f + font->GetTextWidth("abc"));
    // Removed so that the next byte is tested against its own list alone.
    glDeleteLists(named, 1);
  }
}

// List names belong to a context, so the same numbers may stand for other lists elsewhere. The
// font must compare contexts before it deletes.
TEST_F(GlWindowFont, ListsAreDeletedOnlyInTheContextTheyWereBuiltIn) {
  auto font = BuiltFont(kArial8);
  const GLuint base = font->ListBase();
  {
    test::GlTestContext other(16, 16);  // current from here
    // Fills the second context with lists under the very names the font holds; a deletion made in
    // the wrong context would remove these.
    for (int i = 0; i < TGLWindowFont::kGlyphCount; ++i) FullScreenList(base + i);
    font.reset();
    for (int i = 0; i < TGLWindowFont::kGlyphCount; ++i) EXPECT_TRUE(glIsList(base + i)) << i;
  }
  context().MakeCurrent();
  EXPECT_TRUE(glIsList(base));  // forgotten, not deleted: the context frees them with itself

  // The counterpart: destroyed in its own context, the font does delete its lists.
  auto owned = BuiltFont(kArial8);
  const GLuint ownedBase = owned->ListBase();
  owned.reset();
  for (int i = 0; i < TGLWindowFont::kGlyphCount; ++i) EXPECT_FALSE(glIsList(ownedBase + i)) << i;
}

TEST_F(GlWindowFont, DestroyingWithoutAContextLeavesTheLists) {
  auto font = BuiltFont(kArial8);
  const GLuint base = font->ListBase();
  // With no context current there is nowhere to delete the lists, so the destructor has to leave
  // them. They are looked for once the context is back.
  context().Release();
  ASSERT_FALSE(IsGLContextCurrent());
  font.reset();
  context().MakeCurrent();
  EXPECT_TRUE(glIsList(base));
}

TEST_F(GlWindowFont, BuildFontFailsOutsideItsContextAndWithoutAFace) {
  // A context is current here, but not the one this font was given, which is null, so building has
  // to be refused.
  TGLWindowFont nowhere(nullptr);
  nowhere.Canvas().Font = kArial8;
  EXPECT_FALSE(nowhere.BuildFont());
  EXPECT_FALSE(nowhere.ListsBuilt());
  EXPECT_GT(nowhere.GetTextWidth("Hello"), 0);  // measuring needs no context

  auto font = BuiltFont(kArial8);
  const GLuint base = font->ListBase();
  // Size 0 gives no face. BuildFont drops the old lists even when it then fails, so text of the
  // earlier description cannot be drawn by mistake, and the width is 0 as well.
  font->Canvas().Font.Size = 0;
  EXPECT_FALSE(font->BuildFont());
  EXPECT_FALSE(font->ListsBuilt());
  EXPECT_FALSE(glIsList(base));
  font->TextOut("Hello", 3, 20);
  EXPECT_EQ(CountLit(Frame()), 0);
  EXPECT_EQ(font->GetTextWidth("Hello"), 0);
}

// Unlike size 0, a name that is not installed is no failure: another face stands in, and text
// still appears.
TEST_F(GlWindowFont, AnUnknownFaceNameBuildsWithAFallbackFace) {
  auto font = BuiltFont({"Qorvex No Such Face", 8, false, false});
  EXPECT_TRUE(font->ListsBuilt());
  font->TextOut("Hello", 3, 20);
  EXPECT_GT(CountLit(Frame()), 20);
}

}  // namespace
}  // namespace qorvex
