#pragma once
// Drawing a level without the engine, the way the engine's frame draws it: for the map renderer
// tool, the GL tests and the benchmarks, so that all of them draw alike. Render context current,
// main thread.
#include "core/vector_math.h"
#include "level/level.h"

namespace qorvex {

// The viewer's start-up projection, which snapshot frames use unless a frame is given another
// ratio.
inline constexpr double kSnapshotFieldOfView = 65.0;  // vertical, degrees
inline constexpr double kSnapshotAspect = 4.0 / 3.0;
inline constexpr double kSnapshotNear = 0.1;
inline constexpr double kSnapshotFar = 128.0;

// Prepares a level loaded with UseRenderLists 1 as the engine's loading and preparation do on the
// level's side: editor icons and the path-node overlay off and the texture-unit count recorded
// (process-wide values, as the engine sets them), rooms and portals linked, render lists built,
// one pass of Render without display lists at room state 2 into a Width x Height viewport with
// the start-up projection, then every room's display list.
void PrepareLevelSnapshot(TLevel& Level, int Width, int Height);

// One frame as the engine draws it, into a Width x Height viewport: the camera at Eye turned by
// Angles (pitch, yaw, roll in degrees), room states cleared, the frustum taken from GL, the rooms
// seen from the room of Eye marked, then Render (with display lists, unless WithDisplayLists is
// false), a frame of 1/60 s at time 1.0. The projection is the start-up one at the ratio Aspect.
// The frame is drawn from its own view: the engine's published values are neither read nor
// changed.
void RenderLevelSnapshot(TLevel& Level, const TVec3d& Eye, const TVec3d& Angles, int Width,
                         int Height, bool WithDisplayLists = true,
                         double Aspect = kSnapshotAspect);

}  // namespace qorvex
