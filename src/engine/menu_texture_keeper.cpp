/*
 * Holds, for each texture, the state string of its last remembered drawing and the GL state read
 * back right after it. Remember must therefore run before other GL calls change that state, and
 * RestoreLeftState sets the same values again.
 */
#include "engine/menu_texture_keeper.h"

namespace qorvex {

namespace {

// In the argument order of glBlendFuncSeparate, because RestoreLeftState passes the four stored
// values by index.
constexpr std::array<GLenum, 4> kMenuKeeperBlendQueries{GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA,
                                                        GL_BLEND_DST_ALPHA};

}  // namespace

bool TMenuTextureKeeper::Keeps(const TglBitmap2D& Texture, const std::string& State) const {
  const auto Found = kept_.find(&Texture);
  return Found != kept_.end() && Found->second.State == State;
}

void TMenuTextureKeeper::Remember(const TglBitmap2D& Texture, const std::string& State) {
  // An entry from an earlier drawing is overwritten, so one state per texture is held.
  TKept& Kept = kept_[&Texture];
  Kept.State = State;
  glGetFloatv(GL_CURRENT_COLOR, Kept.Left.Colour.data());
  for (size_t Index = 0; Index < kSwitches.size(); ++Index) Kept.Left.Switches[Index] = glIsEnabled(kSwitches[Index]);
  for (size_t Index = 0; Index < kMenuKeeperBlendQueries.size(); ++Index)
    glGetIntegerv(kMenuKeeperBlendQueries[Index], &Kept.Left.BlendFactors[Index]);
}

void TMenuTextureKeeper::RestoreLeftState(const TglBitmap2D& Texture) const {
  const auto Found = kept_.find(&Texture);
  if (Found == kept_.end()) return;
  const TLeftState& Left = Found->second.Left;
  glColor4fv(Left.Colour.data());
  for (size_t Index = 0; Index < kSwitches.size(); ++Index) {
    if (Left.Switches[Index] != GL_FALSE)
      glEnable(kSwitches[Index]);
    else
      glDisable(kSwitches[Index]);
  }
  const auto Factor = [&Left](size_t Index) { return static_cast<GLenum>(Left.BlendFactors[Index]); };
  glBlendFuncSeparate(Factor(0), Factor(1), Factor(2), Factor(3));
}

}  // namespace qorvex
