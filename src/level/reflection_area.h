#pragma once
// The texels of a mirror's reflection texture that drawing the mirror samples.
//
// Without a shader and without coordinate generation, the mirror's drawing sends each vertex's
// position as the reflection's texture coordinate and projects it with the drawing view's own
// projection into 0 to 1 across the texture (polygon_shader_render.cpp). The texels it samples
// then lie in the box of the projected vertices, widened by the linear filter's neighbour and a
// texel for rounding. Any other drawing (a shader, active or linked, generated coordinates, a
// vertex at or behind the eye, a projection that cannot exist) can sample anywhere: no area is
// told.
#include <cstdint>
#include <optional>

#include "core/render_view.h"
#include "level/polygon.h"
#include "level/reflection_texture_size.h"

namespace qorvex {

// The texels of a texture of Size that drawing Mirror in View samples, within the texture; none
// when they cannot be told (see above).
std::optional<TTexelArea> SampledReflectionArea(const TLevel_Polygon& Mirror, const TRenderView& View,
                                                const TReflectionTextureSize& Size);

}  // namespace qorvex
