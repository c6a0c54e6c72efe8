#include "platform/gl_window_font.h"

#include <cstdint>

namespace qorvex {
namespace {

bool HasGlyphList(uint8_t code) {
  return code >= TGLWindowFont::kFirstGlyph && code <= TGLWindowFont::kLastGlyph;
}

}  // namespace

TGLWindowFont::TGLWindowFont(GLContextHandle dc)
    : canvas_(std::make_unique<TFontCanvas>(dc)), widths_(canvas_.get()) {}

TGLWindowFont::~TGLWindowFont() { FreeLists(); }

void TGLWindowFont::FreeLists() {
  if (listsBuilt_ && listsContext_ == CurrentGLContext()) glDeleteLists(listBase_, kGlyphCount);
  listsBuilt_ = false;
  listBase_ = 0;
  listsContext_ = nullptr;
  ++generation_;
}

void TGLWindowFont::SetDC(GLContextHandle dc) {
  FreeLists();
  auto canvas = std::make_unique<TFontCanvas>(dc);
  canvas->Font = canvas_->Font;
  canvas_ = std::move(canvas);
  widths_.SetCanvas(canvas_.get());
}

bool TGLWindowFont::BuildFont() {
  FreeLists();
  widths_.Measure();
  const GLContextHandle context = CurrentGLContext();
  if (context == nullptr || context != canvas_->DC() || !canvas_->HasFace()) return false;
  const GLuint base = glGenLists(kGlyphCount);
  if (base == 0) return false;

  // Bitmaps are unpacked when a list is compiled: tightly packed rows, whatever the caller set.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
  TGlyphBitmap glyph;
  bool complete = true;
  for (int code = kFirstGlyph; code <= kLastGlyph; ++code) {
    if (!canvas_->RenderGlyph(static_cast<uint8_t>(code), glyph)) {
      complete = false;
      break;
    }
    glNewList(base + (code - kFirstGlyph), GL_COMPILE);
    // The bitmap's origin is the pen on the baseline: Left pixels left of the first column and
    // Rows - Top rows above the bottom row.
    glBitmap(glyph.Width, glyph.Rows, static_cast<GLfloat>(-glyph.Left),
             static_cast<GLfloat>(glyph.Rows - glyph.Top), static_cast<GLfloat>(glyph.Advance), 0,
             glyph.Bits.empty() ? nullptr : glyph.Bits.data());
    glEndList();
  }
  glPopClientAttrib();
  if (!complete) {
    glDeleteLists(base, kGlyphCount);
    return false;
  }
  listBase_ = base;
  listsContext_ = context;
  listsBuilt_ = true;
  return true;
}

void TGLWindowFont::TextOut(std::string_view text, float x, float y) const {
  if (text.empty() || !listsBuilt_) return;
  // The raster colour is latched when the position is set.
  glColor4f(Color.x, Color.y, Color.z, Color.w);
  glPushMatrix();
  glRasterPos2f(x, y);
  glPushAttrib(GL_LIST_BIT);
  // Unsigned arithmetic: base + code names the code's list even when ListBase is below 32.
  glListBase(listBase_ - kFirstGlyph);
  // One call per run of bytes that have a list; the others are skipped.
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && !HasGlyphList(bytes[i])) ++i;
    const size_t start = i;
    while (i < text.size() && HasGlyphList(bytes[i])) ++i;
    if (i > start) glCallLists(static_cast<GLsizei>(i - start), GL_UNSIGNED_BYTE, bytes + start);
  }
  glPopAttrib();
  glPopMatrix();
}

}  // namespace qorvex
