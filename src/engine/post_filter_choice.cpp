/*
 * Maps a post-filter type to its shader name and builds the filter object that can draw it on the
 * current hardware, handing over the pool, the type and both events before the caller gets it.
 */
#include "engine/post_filter_choice.h"

#include <array>
#include <utility>

#include "engine/fake_hdr.h"
#include "engine/hardware_blur.h"
#include "engine/software_filter.h"

namespace qorvex {

std::string_view PostFilterShaderName(uint8_t Type) {
  static constexpr std::array<std::string_view, 7> kNames = {
      "",
      "PostFilter_GrayShader",
      "PostFilter_NegativeShader",
      "PostFilter_DisortShader",
      "PostFilter_NoiseShader",
      "PostFilter_NightVisionShader",
      "PostFilter_BlurShader",
  };
  // The bound check turns type 7 and above into an empty name instead of a read past the table.
  return Type < kNames.size() ? kNames[Type] : std::string_view();
}

std::unique_ptr<TQorvex_Render_PostFilter> CreatePostFilter(const TextureCapabilities& Capabilities, int8_t UseShaders,
                                                            uint8_t Type, TLevel_TexturePoolEntry* Pool,
                                                            TPostFilterRenderEvent OnRender,
                                                            TPostFilterRestoreViewEvent OnRestoreView) {
  std::unique_ptr<TQorvex_Render_PostFilter> filter;
  // Tested before the type, so blur also takes this branch when shaders are usable. UseShaders
  // must be exactly 1; another non-zero value counts as off.
  if (Capabilities.npotTextures && Capabilities.glsl && UseShaders == 1) {
    filter = std::make_unique<TQorvex_Render_HardwareBlur>();
  } else if (Type == kPostFilterBlur) {
    filter = std::make_unique<TQorvex_Render_FakeHDR>();
  } else {
    filter = std::make_unique<TQorvex_Render_SoftwareFilter>();
  }
  filter->TexturePool = Pool;
  filter->Type = Type;
  filter->OnRender = std::move(OnRender);
  filter->OnRestoreView = std::move(OnRestoreView);
  return filter;
}

}  // namespace qorvex
