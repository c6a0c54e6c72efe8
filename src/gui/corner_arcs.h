#pragma once
// Rounded corners of the now-playing display's polygons (its panel and its progress dots): a
// quarter circle as 7 points 90 / 7 degrees apart, walked counter-clockwise on the y-down screen
// from the top of the circle (step 0) over its left (7), bottom (14) and right (21) side. Step s
// lies at Centre + Radius x (-sin a, -cos a), a = s x 90 / 7 degrees; a corner's points are
// steps First + 1 .. First + 7, so the top-left corner (First 0) ends at the left side.
#include "core/vector_math.h"

namespace qorvex {

inline constexpr int kCornerArcPoints = 7;

// Emits the corner's 7 points as GL vertices inside glBegin/glEnd; the vertex count.
int CornerArcVertices(const TVec2f& Centre, float Radius, int First);

}  // namespace qorvex
