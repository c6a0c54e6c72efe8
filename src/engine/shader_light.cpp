#include "engine/shader_light.h"

namespace qorvex {

// The level has no light class yet: every child of a light root is passed over. The light
// class's arrival turns this into a type test that copies its fields.
std::optional<TShaderLight> ShaderLightOf(const TLevel_RootObject& /*Node*/) { return std::nullopt; }

}  // namespace qorvex
