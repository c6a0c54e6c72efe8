#pragma once
// TGLWindowFont: one window font turned into OpenGL bitmap glyphs, for the menus, HUD and overlays.
//
// The owner creates it on the render window's OpenGL context, sets `Canvas().Font` and calls
// `BuildFont`, and again after every change of the font. `BuildFont` measures the widths of codes
// 20 to 255 into `Widths` and compiles one display list per code from 32 to 254 (223 lists from
// `ListBase`), each a 1-bit glBitmap drawn at the raster position and advancing it by the glyph's
// advance. `TextOut` draws at a raster position (X, Y) on the baseline in `Color`, which callers
// set directly before drawing; `GetTextWidth` and `GetTextHeight` measure from the table, without
// GL.
//
// Display-list names are per context and are reused once deleted, so the font guards them:
//  - `TextOut` draws nothing while `ListsBuilt` is false (after `SetDC`, `FreeLists` or a failed
//    `BuildFont` the old names may already be other lists), and calls lists only for the bytes 32
//    to 254 (any other byte would name a list outside the font's 223).
//  - The lists are built only in the font's own context (the canvas's DC, which must be current)
//    and deleted only while that context is current; otherwise they are forgotten, since in another
//    context the same names are that context's lists, and at program end no context exists.
// Main thread only.
#include "platform/font_canvas.h"
#include "platform/font_range_list.h"
#include "platform/gl_texture_support.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace qorvex {

// Red, green, blue, alpha, laid out like core's TVec4f.
struct TFontColor {
  float x = 1, y = 1, z = 1, w = 1;
  bool operator==(const TFontColor&) const = default;
};

class TGLWindowFont {
 public:
  static constexpr int kFirstGlyph = 32;
  static constexpr int kLastGlyph = 254;
  static constexpr int kGlyphCount = kLastGlyph - kFirstGlyph + 1;

  // A canvas on `dc` (the OpenGL context the lists will live in), Color white, no lists yet.
  explicit TGLWindowFont(GLContextHandle dc);
  // Frees the lists (see the header comment), the canvas and the width table.
  ~TGLWindowFont();
  TGLWindowFont(const TGLWindowFont&) = delete;
  TGLWindowFont& operator=(const TGLWindowFont&) = delete;

  TFontCanvas& Canvas() { return *canvas_; }
  const TFontRangeList& Widths() const { return widths_; }
  GLuint ListBase() const { return listBase_; }
  bool ListsBuilt() const { return listsBuilt_; }
  // Grows whenever the lists or the width table may have changed (SetDC, BuildFont, FreeLists),
  // for drawings kept while the font stays the same.
  uint64_t Generation() const { return generation_; }

  TFontColor Color;

  // Frees the lists, measures the widths and compiles the glyph lists. Fails (no lists, ListsBuilt
  // false) when the canvas's DC is not the current context or no face can be loaded for its font.
  bool BuildFont();
  // A new canvas on `dc`, keeping the font description, and the lists freed: BuildFont must follow.
  void SetDC(GLContextHandle dc);
  void FreeLists();

  // Draws the text at raster position (X, Y), the baseline's left end, and leaves the raster
  // position after its last glyph. Nothing for an empty text or without lists.
  void TextOut(std::string_view text, float x, float y) const;
  int GetTextHeight() const { return widths_.TextHeight(); }
  int GetTextWidth(std::string_view text) const { return widths_.TextWidth(text); }

 private:
  std::unique_ptr<TFontCanvas> canvas_;
  TFontRangeList widths_;
  GLuint listBase_ = 0;
  bool listsBuilt_ = false;
  uint64_t generation_ = 0;
  GLContextHandle listsContext_ = nullptr;  // the context the lists were built in
};

}  // namespace qorvex
