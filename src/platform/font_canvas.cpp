/*
 * Measures and renders single-byte text with a shared FreeType face at a size owned by the canvas.
 * Measuring and rendering first go through Select, which looks the font up again only if it
 * changed and then activates the canvas's own size. Glyphs pass through the face's single slot, so
 * each load replaces the glyph before. Both uses load glyphs by the same routine and round the
 * same advance, which keeps text widths in step with the pen's movement.
 */
#include "platform/font_canvas.h"

#include "platform/font_face_cache.h"
#include "platform/font_face_match.h"
#include "platform/text_encoding.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qorvex {
namespace {

constexpr long kLargestPixelSize = 0xFFFF;  // FreeType keeps sizes in 16 bits

// 26.6 fixed point to whole pixels.
int RoundedPixels(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }
int CeiledPixels(FT_Pos value) { return static_cast<int>((value + 63) >> 6); }

FT_UInt GlyphIndexOf(FT_Face face, uint8_t code) {
  const char32_t character = Windows1252CodePoint(code);
  // The test is on the character, not the code: 0x80 is the euro sign, U+20AC, and has a shape.
  if (character < 0x20 || (character >= 0x7F && character < 0xA0)) return 0;  // controls have no shape
  return FT_Get_Char_Index(face, character);  // 0, the missing glyph, when the face lacks it
}

// Copies the rendered slot into `glyph` as 1-bit rows, bottom row first. Gray bitmaps (embedded
// strikes of some faces) are cut at half intensity.
void CopyBitmap(const FT_Bitmap& bitmap, TGlyphBitmap& glyph) {
  // Any other pixel format leaves the bitmap empty, while the advance set earlier stands.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
  glyph.Width = static_cast<int>(bitmap.width);
  glyph.Rows = static_cast<int>(bitmap.rows);
  const size_t rowBytes = (bitmap.width + 7) / 8;
  glyph.Bits.assign(rowBytes * bitmap.rows, 0);
  const auto pitch = static_cast<size_t>(std::abs(bitmap.pitch));
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    // A positive pitch stores the top row first, a negative one the bottom row.
    const unsigned stored = bitmap.pitch >= 0 ? row : bitmap.rows - 1 - row;
    const uint8_t* source = bitmap.buffer + stored * pitch;
    uint8_t* target = &glyph.Bits[(bitmap.rows - 1 - row) * rowBytes];
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      std::memcpy(target, source, rowBytes);
      continue;
    }
    for (unsigned x = 0; x < bitmap.width; ++x) {
      // With 256 levels, 128 sets the pixel and 127 does not.
      if (source[x] * 2 >= bitmap.num_grays) target[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
}

}  // namespace

TFontCanvas::TFontCanvas(GLContextHandle dc) : dc_(dc) {}

TFontCanvas::~TFontCanvas() { ReleaseSize(); }

void TFontCanvas::ReleaseSize() {
  if (size_) FT_Done_Size(size_);
  size_ = nullptr;
  face_ = nullptr;
  file_.clear();
  syntheticBold_ = false;
}

void TFontCanvas::Resolve() {
  ReleaseSize();
  selectedFont_ = Font;
  // Set before the lookup can fail, so a font without a face is not looked up again until Font
  // changes.
  resolved_ = true;
  const long pixels = std::lround(Font.Size * 96.0 / 72.0);
  if (pixels < 1 || pixels > kLargestPixelSize) return;
  const auto match = MatchFontFace(Font.Name, Font.Bold, Font.Italic);
  if (!match) return;
  FT_Face face = CachedFontFace(match->File, match->Index);
  FT_Size size = nullptr;
  if (!face || FT_New_Size(face, &size) != 0) return;
  // FT_Set_Pixel_Sizes changes the face's active size; without this line it could resize another
  // canvas's.
  FT_Activate_Size(size);
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) {
    FT_Done_Size(size);
    return;
  }
  // Members are filled only after every step has succeeded, so a non-null size_ means that the
  // others are valid.
  face_ = face;
  size_ = size;
  file_ = match->File;
  syntheticBold_ = match->SyntheticBold;
}

bool TFontCanvas::Select() {
  if (!resolved_ || !(Font == selectedFont_)) Resolve();
  if (!size_) return false;
  // Another canvas on the same face may have activated its size since the last call.
  FT_Activate_Size(size_);
  return true;
}

bool TFontCanvas::HasFace() { return Select(); }

bool TFontCanvas::LoadGlyph(uint8_t code) {
  // Hinted for 1-bit output, as window bitmap fonts are.
  if (FT_Load_Glyph(face_, GlyphIndexOf(face_, code), FT_LOAD_TARGET_MONO) != 0) return false;
  // Emboldening also widens the advance, so it comes before the advance is read.
  if (syntheticBold_) FT_GlyphSlot_Embolden(face_->glyph);
  return true;
}

int TFontCanvas::TextWidth(std::string_view text) {
  if (!Select()) return 0;
  long long width = 0;
  for (char c : text) {
    if (LoadGlyph(static_cast<uint8_t>(c))) width += RoundedPixels(face_->glyph->advance.x);
  }
  return static_cast<int>(std::min<long long>(width, INT_MAX));
}

int TFontCanvas::TextHeight(std::string_view) { return Ascender() + Descender(); }

int TFontCanvas::Ascender() { return Select() ? CeiledPixels(size_->metrics.ascender) : 0; }

// FreeType counts the descender negative below the baseline, so it is negated before rounding up:
// -2.25 pixels give 3.
int TFontCanvas::Descender() { return Select() ? CeiledPixels(-size_->metrics.descender) : 0; }

bool TFontCanvas::RenderGlyph(uint8_t code, TGlyphBitmap& glyph) {
  if (!Select()) return false;
  glyph = TGlyphBitmap{};
  if (!LoadGlyph(code)) return true;
  FT_GlyphSlot slot = face_->glyph;
  glyph.Advance = RoundedPixels(slot->advance.x);
  // An embedded bitmap needs no rendering; when rendering fails, the glyph keeps its advance and
  // moves the pen without drawing.
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return true;
  glyph.Left = slot->bitmap_left;
  glyph.Top = slot->bitmap_top;
  CopyBitmap(slot->bitmap, glyph);
  return true;
}

std::string TFontCanvas::FaceFamily() { return Select() && face_->family_name ? face_->family_name : ""; }

std::string TFontCanvas::FaceStyle() { return Select() && face_->style_name ? face_->style_name : ""; }

std::string TFontCanvas::FaceFile() { return Select() ? file_ : ""; }

bool TFontCanvas::SyntheticBold() { return Select() && syntheticBold_; }

}  // namespace qorvex
