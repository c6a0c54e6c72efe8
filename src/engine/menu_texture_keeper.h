#pragma once
// TMenuTextureKeeper: the game layer's record of the in-game menu textures it drew, so that a
// menu surface whose drawn state is the same as at its texture's last drawing keeps that picture
// instead of being drawn and copied again. The state is bytes the caller composes (the pass's own
// inputs and TIngameMenu::AppendDrawnState); with it the keeper holds the GL state the drawing
// left (current colour, blending, the switches the menu and the cursor set), which a kept pass
// puts back, so that what is drawn after it comes out the same. The raster position is not put
// back: every bitmap drawing sets its own.
//
// Keyed by the texture object; a texture destroyed and another made at its address differ in
// TglBitmap2D::Changes(), which the states hold. Main thread only, render context current.
#include <epoxy/gl.h>

#include <array>
#include <map>
#include <string>

namespace qorvex {

class TglBitmap2D;

class TMenuTextureKeeper {
 public:
  // True when Texture's last drawing was remembered with State.
  bool Keeps(const TglBitmap2D& Texture, const std::string& State) const;
  // Texture was drawn with State; the GL state is taken as the drawing left it.
  void Remember(const TglBitmap2D& Texture, const std::string& State);
  // Texture was drawn without a state: its next pass draws again.
  void Forget(const TglBitmap2D& Texture) { kept_.erase(&Texture); }
  void Clear() { kept_.clear(); }
  // The GL state Texture's remembered drawing left, put back (nothing when none is remembered).
  void RestoreLeftState(const TglBitmap2D& Texture) const;

 private:
  static constexpr std::array<GLenum, 5> kSwitches{GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_LIGHTING,
                                                   GL_TEXTURE_2D};
  struct TLeftState {
    std::array<GLfloat, 4> Colour{};
    std::array<GLboolean, kSwitches.size()> Switches{};
    // Source and destination factors of colour, then of alpha.
    std::array<GLint, 4> BlendFactors{};
  };
  struct TKept {
    std::string State;
    TLeftState Left;
  };
  std::map<const TglBitmap2D*, TKept> kept_;
};

}  // namespace qorvex
