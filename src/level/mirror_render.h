#pragma once
// The mirror pass's process-wide pacing counter, its clip plane and its eye (the pass itself is
// on TLevel, mirror_render.cpp).
#include <cstdint>

#include "core/vector_math.h"
#include "level/polygon.h"

namespace qorvex {

// Calls of RenderReflections since the last one that drew a mirror; a mirror is updated only
// when iReflectUpdateCount <= this. Stops at its maximum. Main thread.
extern int32_t ReflectionFrameCounter;
void ResetReflectionFrameCounter();

// The clip plane of Mirror's reflection seen from CameraPos: the inverted plane when exactly one
// of InverseClipPlane and (TwoSidedReflection with the camera behind the plane) holds, else the
// plane (Normal, HesseDeterminate); a ReflectClipOffset k scales the normal part by 1 + k for
// the plane and 1 - k for the inverted one.
TVec4d MirrorClipPlane(const TLevel_Polygon& Mirror, const TVec3d& CameraPos);

// The eye of Mirror's reflection in world coordinates: the point that the pass's mirror
// transform takes to CameraPos (the camera reflected in the plane, or undone scale and
// translation). A scale of 0 on an axis leaves that coordinate of CameraPos.
TVec3d MirrorEye(const TLevel_Polygon& Mirror, const TVec3d& CameraPos);

}  // namespace qorvex
