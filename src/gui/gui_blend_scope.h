#pragma once
// Blending switched on for a control's drawing and back off afterwards when it was off, also when
// the drawing throws.
#include <epoxy/gl.h>

namespace qorvex {

class TGuiBlendScope {
 public:
  TGuiBlendScope() : WasOn_(glIsEnabled(GL_BLEND) == GL_TRUE) { glEnable(GL_BLEND); }
  ~TGuiBlendScope() {
    if (!WasOn_) glDisable(GL_BLEND);
  }
  TGuiBlendScope(const TGuiBlendScope&) = delete;
  TGuiBlendScope& operator=(const TGuiBlendScope&) = delete;

 private:
  bool WasOn_;
};

}  // namespace qorvex
