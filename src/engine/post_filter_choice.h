#pragma once
// The post-filter choice of the render layer and the shader name of each type.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/post_filter.h"
#include "platform/gl_texture_support.h"

namespace qorvex {

// The shader of a post-filter type for the GLSL filter: 1 "PostFilter_GrayShader" to 6
// "PostFilter_BlurShader"; empty for 0 and for types above 6.
std::string_view PostFilterShaderName(uint8_t Type);

// The filter for Type (0 to 6): the GLSL filter when the capabilities offer textures of any
// size and GLSL and UseShaders is 1; otherwise the glow imitation for type 6; otherwise the CPU
// filter. The filter gets Pool (borrowed, may be nil), Type and both events.
std::unique_ptr<TQorvex_Render_PostFilter> CreatePostFilter(const TextureCapabilities& Capabilities, int8_t UseShaders,
                                                            uint8_t Type, TLevel_TexturePoolEntry* Pool,
                                                            TPostFilterRenderEvent OnRender,
                                                            TPostFilterRestoreViewEvent OnRestoreView);

}  // namespace qorvex
