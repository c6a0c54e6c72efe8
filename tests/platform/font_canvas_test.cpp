// TFontCanvas and the face lookup behind it: Windows names to the faces that stand in for them,
// bold and italic, the em height of a point size, heights and the missing glyph, against FreeType.
#include "platform/font_canvas.h"
#include "platform/font_face_match.h"

#include "freetype_reference.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

namespace qorvex {
namespace {

// One row: the name and style asked for, then the family and style names that the chosen face must
// report.
struct FaceCase {
  const char* name;
  bool bold;
  bool italic;
  const char* family;
  const char* style;
};

class FontCanvasFaces : public ::testing::TestWithParam<FaceCase> {};

TEST_P(FontCanvasFaces, WindowsNamesResolveToTheirStandIns) {
  const FaceCase& c = GetParam();
  TFontCanvas canvas(nullptr);
  // The fields are name, size in points, bold and italic. Assigning them is enough, since the
  // canvas looks at Font when a method is called.
  canvas.Font = {c.name, 8, c.bold, c.italic};
  ASSERT_TRUE(canvas.HasFace());
  EXPECT_EQ(canvas.FaceFamily(), c.family);
  EXPECT_EQ(canvas.FaceStyle(), c.style);
  // The bold rows have a real bold face, which must not be thickened a second time.
  EXPECT_FALSE(canvas.SyntheticBold());
}

// Names match whatever their case, as "arial" and "VERDANA" show. The regular face of DejaVu Sans
// calls its style "Book". "Liberation Serif" is not a Windows name and is found under its own
// name.
INSTANTIATE_TEST_SUITE_P(Faces, FontCanvasFaces,
                         ::testing::Values(FaceCase{"Arial", false, false, "Liberation Sans", "Regular"},
                                           FaceCase{"MS Sans Serif", false, false, "Liberation Sans", "Regular"},
                                           FaceCase{"Verdana", false, false, "DejaVu Sans", "Book"},
                                           FaceCase{"Arial", true, false, "Liberation Sans", "Bold"},
                                           FaceCase{"arial", false, true, "Liberation Sans", "Italic"},
                                           FaceCase{"VERDANA", true, false, "DejaVu Sans", "Bold"},
                                           FaceCase{"Liberation Serif", false, false, "Liberation Serif", "Regular"}));

TEST(FontCanvas, AFamilyWithoutABoldFaceIsEmboldened) {
  // DejaVu Sans Light (fonts-dejavu-extra) has one face, ExtraLight.
  TFontCanvas light(nullptr);
  light.Font = {"DejaVu Sans Light", 24, false, false};
  // A family that is not installed falls back to some other face, so only the style name tells
  // whether the intended one was found.
  if (light.FaceStyle() != "ExtraLight") GTEST_SKIP() << "DejaVu Sans Light is not installed";
  EXPECT_FALSE(light.SyntheticBold());
  TFontCanvas bold(nullptr);
  bold.Font = {"DejaVu Sans Light", 24, true, false};
  // The same file serves both requests: with no bold face in the family, the weight is added to
  // the light one.
  EXPECT_EQ(bold.FaceFile(), light.FaceFile());
  EXPECT_TRUE(bold.SyntheticBold());
  // Emboldening widens the advance and fills more pixels.
  EXPECT_GT(bold.TextWidth("Hello"), light.TextWidth("Hello"));
  // The bitmap holds one bit per pixel, so adding up the set bits of its bytes counts the lit
  // pixels of an "H".
  auto litBits = [](TFontCanvas& canvas) {
    TGlyphBitmap glyph;
    EXPECT_TRUE(canvas.RenderGlyph('H', glyph));
    int lit = 0;
    for (uint8_t bits : glyph.Bits) lit += std::popcount(bits);
    return lit;
  };
  // Asks for more than half as many pixels again: 40 lit in the light glyph need more than 60 in
  // the bold one. A small rounding difference would not pass.
  EXPECT_GT(litBits(bold), litBits(light) * 3 / 2);
}

// The whole name has to match, in any case. "Arial Black" starts with a mapped name and still
// comes back unchanged, as does any name outside the mapping.
TEST(FontCanvas, OnlyTheThreeWindowsNamesAreMapped) {
  EXPECT_EQ(FontFamilyFor("Arial"), "Liberation Sans");
  EXPECT_EQ(FontFamilyFor("ms sans serif"), "Liberation Sans");
  EXPECT_EQ(FontFamilyFor("Verdana"), "DejaVu Sans");
  EXPECT_EQ(FontFamilyFor("Arial Black"), "Arial Black");
  EXPECT_EQ(FontFamilyFor("Tahoma"), "Tahoma");
}

TEST(FontCanvas, AnUnknownNameFallsBackToAFace) {
  TFontCanvas canvas(nullptr);
  // A lone E9 byte is a letter in Windows-1252 but not valid UTF-8, so the lookup also has to cope
  // with a name that cannot be passed on as UTF-8 unconverted.
  canvas.Font = {"Qorvex No Such Face \xE9", 8, false, false};
  ASSERT_TRUE(canvas.HasFace());
  EXPECT_FALSE(canvas.FaceFamily().empty());
  EXPECT_GT(canvas.TextWidth("Hello"), 0);
}

TEST(FontCanvas, EightPointsAreElevenPixelsAndHeightsComeFromTheFace) {
  // em height round(points x 96 / 72): 8 -> 11, 12 -> 16, 9 -> 12, 1 -> 1
  const std::pair<int, unsigned> sizes[] = {{8, 11}, {12, 16}, {9, 12}, {1, 1}, {30, 40}};
  for (const auto& [points, pixels] : sizes) {
    SCOPED_TRACE(points);
    TFontCanvas canvas(nullptr);
    canvas.Font = {"Arial", points, false, false};
    ASSERT_TRUE(canvas.HasFace());
    // The reference opens the very file the canvas chose, at the pixel size from the table, so a
    // difference can only come from measuring and not from the choice of face.
    test::FreeTypeReference reference(canvas.FaceFile(), pixels);
    EXPECT_EQ(canvas.TextWidth("W"), reference.Advance('W'));
    // A string is as wide as the sum of its characters' advances. Kerning between "i" and the
    // space could make the whole differ from its two parts.
    EXPECT_EQ(canvas.TextWidth("Hi there"), canvas.TextWidth("Hi") + canvas.TextWidth(" there"));
    EXPECT_EQ(canvas.Ascender(), reference.Ascender());
    EXPECT_EQ(canvas.Descender(), reference.Descender());
    // One line of any text is as high as the face's ascender plus descender.
    EXPECT_EQ(canvas.TextHeight("\"_pi"), reference.Ascender() + reference.Descender());
    EXPECT_EQ(canvas.TextHeight("."), canvas.TextHeight("\"_pi"));
  }
}

TEST(FontCanvas, CodesWithoutACharacterUseTheMissingGlyph) {
  TFontCanvas canvas(nullptr);
  canvas.Font = {"Verdana", 12, false, false};
  ASSERT_TRUE(canvas.HasFace());
  // 12 points are 12 x 96 / 72 = 16 pixels.
  test::FreeTypeReference reference(canvas.FaceFile(), 16);
  const int missing = reference.Advance(0);
  // With a width of 0, the checks below would also pass for codes that were simply skipped.
  ASSERT_GT(missing, 0);
  // Controls and the five codes that Windows-1252 leaves unused.
  for (unsigned char code : {0x14, 0x1F, 0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    EXPECT_EQ(canvas.TextWidth(std::string(1, static_cast<char>(code))), missing) << int(code);
  }
  // Characters of the upper half through Windows-1252, not Latin-1.
  const std::pair<unsigned char, char32_t> mapped[] = {{0x80, 0x20AC}, {0x85, 0x2026}, {0x9F, 0x0178}, {0xE9, 0xE9}};
  for (const auto& [code, character] : mapped) {
    // Without this, a character the face lacks would compare the missing glyph with itself and
    // pass.
    ASSERT_TRUE(reference.HasCharacter(character));
    EXPECT_EQ(canvas.TextWidth(std::string(1, static_cast<char>(code))), reference.Advance(character)) << int(code);
  }
}

TEST(FontCanvas, NoFaceMeasuresNothing) {
  // Zero, a negative size and an enormous one, 100000 x 96 / 72 = 133333 pixels, each leave the
  // canvas without a face. Measuring then gives 0 and rendering returns false, so callers need not
  // ask HasFace first.
  for (int points : {0, -3, 100000}) {
    SCOPED_TRACE(points);
    TFontCanvas canvas(nullptr);
    canvas.Font = {"Arial", points, false, false};
    EXPECT_FALSE(canvas.HasFace());
    EXPECT_EQ(canvas.TextWidth("Hello"), 0);
    EXPECT_EQ(canvas.TextHeight("Hello"), 0);
    TGlyphBitmap glyph;
    EXPECT_FALSE(canvas.RenderGlyph('H', glyph));
    EXPECT_TRUE(canvas.FaceFamily().empty());
  }
}

TEST(FontCanvas, AChangedFontTakesEffectAtTheNextCallAndCanvasesShareFacesSafely) {
  TFontCanvas small(nullptr);
  TFontCanvas large(nullptr);
  small.Font = {"Arial", 8, false, false};
  large.Font = {"Arial", 24, false, false};
  const int smallWidth = small.TextWidth("Hello");
  const int largeWidth = large.TextWidth("Hello");
  // 24 points are 32 pixels against 11 for 8 points, nearly three times as much. The factor 2
  // leaves room for hinting and rounding.
  EXPECT_GT(largeWidth, 2 * smallWidth);
  // Both use one face; each keeps its own size.
  EXPECT_EQ(small.TextWidth("Hello"), smallWidth);
  // The field is changed in place and no call announces it, so the canvas has to notice the
  // difference by itself when it next measures.
  small.Font.Size = 24;
  EXPECT_EQ(small.TextWidth("Hello"), largeWidth);
  small.Font.Name = "Verdana";
  EXPECT_EQ(small.FaceFamily(), "DejaVu Sans");
  // The new name in small must not reach the other canvas, even though both used the same face
  // before.
  EXPECT_EQ(large.FaceFamily(), "Liberation Sans");
}

TEST(FontCanvas, GlyphBitmapsAreOneBitRowsFromTheBottom) {
  TFontCanvas canvas(nullptr);
  canvas.Font = {"Arial", 12, false, false};
  TGlyphBitmap glyph;
  ASSERT_TRUE(canvas.RenderGlyph('L', glyph));
  // Makes sure that the top row and the foot of the letter are different rows, and that the row
  // indices used below exist.
  ASSERT_GT(glyph.Rows, 4);
  // Rows are padded to whole bytes: a width of 9 takes (9 + 7) / 8 = 2 bytes.
  const int rowBytes = (glyph.Width + 7) / 8;
  ASSERT_EQ(glyph.Bits.size(), static_cast<size_t>(rowBytes * glyph.Rows));
  EXPECT_EQ(glyph.Advance, canvas.TextWidth("L"));
  EXPECT_EQ(glyph.Top, glyph.Rows);  // "L" stands on the baseline
  // The leftmost pixel of a byte is its highest bit. For x = 10 the byte index is 1 and the shift
  // is 7 - 2 = 5. Row 0 comes first in Bits and is the bottom one.
  auto lit = [&](int x, int row) { return (glyph.Bits[row * rowBytes + x / 8] >> (7 - x % 8)) & 1; };
  // The foot of the L: the whole bottom row is lit; the top row only at its stem.
  for (int x = 0; x < glyph.Width; ++x) EXPECT_TRUE(lit(x, 0)) << x;
  EXPECT_TRUE(lit(0, glyph.Rows - 1));
  EXPECT_FALSE(lit(glyph.Width - 1, glyph.Rows - 1));
  TGlyphBitmap space;
  // A space succeeds with nothing lit, unlike a canvas without a face, where rendering fails. Its
  // advance still separates words.
  ASSERT_TRUE(canvas.RenderGlyph(' ', space));
  for (uint8_t bits : space.Bits) EXPECT_EQ(bits, 0);
  EXPECT_GT(space.Advance, 0);
}

}  // namespace
}  // namespace qorvex
