#pragma once
// TFontCanvas: what the window fonts take from the platform's canvas, on FreeType and fontconfig.
//
// The owner sets `Font` (a Windows face name, a size in points, bold, italic); the canvas resolves
// it when it is next used (font_face_match.h) and measures and renders with the face of the
// matched file (font_face_cache.h) at an em height of round(points x 96 / 72) pixels, 11 pixels
// for 8 points. Glyphs are hinted for and rendered to 1 bit per pixel, like the bitmap fonts they
// stand in for, and measured by their hinted advance in whole pixels.
//
// Text is Windows-1252. Each code is looked up by its Unicode character; the control codes and the
// five codes that 1252 leaves unused, and any character the face lacks, take the face's
// missing-glyph shape, for measuring and drawing alike.
//
// The window device context is the OpenGL context the glyphs' display lists live in; the
// canvas only carries it for its font. Main thread only (the faces are shared).
#include "platform/gl_texture_support.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct FT_FaceRec_;
struct FT_SizeRec_;

namespace qorvex {

struct TCanvasFont {
  std::string Name = "MS Sans Serif";  // Windows-1252
  int Size = 8;                        // points at 96 dots per inch
  bool Bold = false;
  bool Italic = false;
  bool operator==(const TCanvasFont&) const = default;
};

// One glyph as glBitmap takes it: `Rows` rows of (Width + 7) / 8 bytes, the bottom row first, the
// leftmost pixel in the most significant bit.
struct TGlyphBitmap {
  int Width = 0;
  int Rows = 0;
  int Left = 0;     // pixels from the pen position to the first column
  int Top = 0;      // pixels from the baseline up to the top row
  int Advance = 0;  // pen movement in whole pixels
  std::vector<uint8_t> Bits;
};

class TFontCanvas {
 public:
  explicit TFontCanvas(GLContextHandle dc);
  ~TFontCanvas();
  TFontCanvas(const TFontCanvas&) = delete;
  TFontCanvas& operator=(const TFontCanvas&) = delete;

  GLContextHandle DC() const { return dc_; }

  // The font the canvas measures and renders with; takes effect at the next call below.
  TCanvasFont Font;

  // False when no face can be loaded for `Font` (no match, an unreadable file, a size below one
  // pixel or above 65535); every measurement is then 0 and no glyph renders.
  bool HasFace();
  // Sum of the hinted advances of the characters.
  int TextWidth(std::string_view text);
  // The face's ascender plus descender, whatever the text (one line of any text has this height).
  int TextHeight(std::string_view text);
  // Pixels from the baseline up to the face's ascender and down to its descender, rounded up.
  int Ascender();
  int Descender();
  // Renders the glyph of `code` into `glyph`; false without a face. A glyph that FreeType cannot
  // load gives an empty bitmap with no advance.
  bool RenderGlyph(uint8_t code, TGlyphBitmap& glyph);

  // The face in use: FreeType's family and style names, its file, whether it is emboldened because
  // the family has no bold face. Empty and false without a face.
  std::string FaceFamily();
  std::string FaceStyle();
  std::string FaceFile();
  bool SyntheticBold();

 private:
  // Resolves `Font` when it changed since the last call and activates this canvas's size.
  bool Select();
  void Resolve();
  void ReleaseSize();
  // Loads the glyph of `code` into the face's slot (emboldened when needed); false on failure.
  bool LoadGlyph(uint8_t code);

  GLContextHandle dc_;
  TCanvasFont selectedFont_;
  bool resolved_ = false;
  FT_FaceRec_* face_ = nullptr;  // borrowed from the process-wide face cache
  FT_SizeRec_* size_ = nullptr;  // owned: this canvas's size on the shared face
  std::string file_;
  bool syntheticBold_ = false;
};

}  // namespace qorvex
