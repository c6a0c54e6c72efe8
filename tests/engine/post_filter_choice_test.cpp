// The render layer's post-filter choice and the shader name of each type.
#include <gtest/gtest.h>


#include "core/texture_pool_entry.h"
#include "engine/fake_hdr.h"
#include "engine/hardware_blur.h"
#include "engine/post_filter_choice.h"
#include "engine/software_filter.h"

namespace qorvex {
namespace {

enum class Kind { GLSL, Glow, CPU };

// An object of some other class fails the expectation but is still reported as CPU, so the
// caller's comparison goes on.
Kind KindOf(const TQorvex_Render_PostFilter& filter) {
  if (dynamic_cast<const TQorvex_Render_HardwareBlur*>(&filter)) return Kind::GLSL;
  if (dynamic_cast<const TQorvex_Render_FakeHDR*>(&filter)) return Kind::Glow;
  EXPECT_NE(dynamic_cast<const TQorvex_Render_SoftwareFilter*>(&filter), nullptr);
  return Kind::CPU;
}

// The GLSL filter needs both capabilities and useShaders equal to 1; 0 and -1 alike rule it out.
// Otherwise the blur type falls back to Glow and the other types to CPU.
TEST(PostFilterChoice, CapabilitiesShaderModeAndTypeChooseTheFilter) {
  const struct {
    bool npot, glsl;
    int8_t useShaders;
    Kind forType6, forOthers;
  } cases[] = {
      {true, true, 1, Kind::GLSL, Kind::GLSL},   {false, true, 1, Kind::Glow, Kind::CPU},
      {true, false, 1, Kind::Glow, Kind::CPU},   {true, true, 0, Kind::Glow, Kind::CPU},
      {true, true, -1, Kind::Glow, Kind::CPU},   {false, false, 0, Kind::Glow, Kind::CPU},
  };
  for (const auto& c : cases) {
    TextureCapabilities capabilities;
    capabilities.npotTextures = c.npot;
    capabilities.glsl = c.glsl;
    for (uint8_t type = 0; type <= 6; ++type) {
      // int8_t and uint8_t would print as characters, hence the casts to int.
      SCOPED_TRACE(testing::Message() << "npot " << c.npot << " glsl " << c.glsl << " shaders " << int(c.useShaders)
                                      << " type " << int(type));
      // The pool and both events are null, so creating a filter must not depend on them.
      const auto filter = CreatePostFilter(capabilities, c.useShaders, type, nullptr, nullptr, nullptr);
      EXPECT_EQ(KindOf(*filter), type == kPostFilterBlur ? c.forType6 : c.forOthers);
      EXPECT_EQ(filter->Type, type);
    }
  }
}

TEST(PostFilterChoice, TheFilterGetsThePoolAndBothEvents) {
  TextureCapabilities capabilities;
  TLevel_TexturePoolEntry pool;
  int rendered = 0;
  // Starts as the opposite of the value passed below; an event that is not called, or loses its
  // argument, would leave it true.
  bool restoredWith = true;
  // The events refer to locals of this test. The filter is declared after them and so is destroyed
  // first.
  const auto filter = CreatePostFilter(
      capabilities, 1, 3, &pool, [&] { ++rendered; }, [&](bool useViewPort) { restoredWith = useViewPort; });
  EXPECT_EQ(filter->TexturePool, &pool);
  // Choosing a filter attaches no shader, not even for type 3, which has a shader name.
  EXPECT_EQ(filter->Shader, nullptr);
  ASSERT_TRUE(filter->OnRender && filter->OnRestoreView);
  filter->OnRender();
  filter->OnRestoreView(false);
  EXPECT_EQ(rendered, 1);
  EXPECT_FALSE(restoredWith);
}

TEST(PostFilterChoice, ShaderNamesByType) {
  // The position in the list is the type number; 0 and numbers above 6 have no shader.
  const char* const names[] = {"",
                               "PostFilter_GrayShader",
                               "PostFilter_NegativeShader",
                               "PostFilter_DisortShader",
                               "PostFilter_NoiseShader",
                               "PostFilter_NightVisionShader",
                               "PostFilter_BlurShader"};
  for (uint8_t type = 0; type <= 6; ++type) EXPECT_EQ(PostFilterShaderName(type), names[type]) << int(type);
  for (int type : {7, 100, 255}) EXPECT_EQ(PostFilterShaderName(static_cast<uint8_t>(type)), "") << type;
}

}  // namespace
}  // namespace qorvex
