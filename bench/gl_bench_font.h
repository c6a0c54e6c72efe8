// A window font for a benchmark scene, built on the scene's headless context.
//
// The font's canvas takes the context current when the font is made as the one its glyph lists
// live in, and BuildFont compiles them only while that context is current: a font made before
// its context (a member initialised ahead of the constructor body that makes the context
// current) has no lists, its TextOut draws nothing, and a benchmark would time text that never
// reaches the frame. So the context is made current first, and a font that does not build stops
// the program before any row runs.
#pragma once

#include <memory>
#include <stdexcept>

#include "platform/gl_texture_support.h"
#include "platform/gl_window_font.h"
#include "support/gl_test_context.h"

namespace qorvex::bench {

inline std::unique_ptr<TGLWindowFont> BuiltFont(test::GlTestContext& Context, const TCanvasFont& Description) {
  Context.MakeCurrent();
  auto Font = std::make_unique<TGLWindowFont>(CurrentGLContext());
  Font->Canvas().Font = Description;
  if (!Font->BuildFont()) throw std::runtime_error("benchmark font \"" + Description.Name + "\" has no glyph lists");
  return Font;
}

}  // namespace qorvex::bench
