#include "level/level_snapshot.h"

#include <epoxy/gl.h>

#include "core/engine_options.h"
#include "core/frustum.h"
#include "platform/gl_projection.h"
#include "platform/gl_texture_support.h"

namespace qorvex {

namespace {

constexpr double kFrameTime = 1.0 / 60.0;
constexpr double kTotalTime = 1.0;

// The viewer's start-up projection at Aspect into a Width x Height viewport, also loaded into GL;
// no camera yet (the engine's values as they start: at the origin, a zero matrix).
TRenderView SnapshotView(int Width, int Height, double Aspect) {
  TRenderView View;
  View.ViewportWidth = Width;
  View.ViewportHeight = Height;
  View.FieldOfView = kSnapshotFieldOfView;
  View.Aspect = Aspect;
  View.Near = kSnapshotNear;
  View.Far = kSnapshotFar;
  glViewport(0, 0, Width, Height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  MultiplyPerspective(View.FieldOfView, View.Aspect, View.Near, View.Far);
  glMatrixMode(GL_MODELVIEW);
  return View;
}

}  // namespace

void PrepareLevelSnapshot(TLevel& Level, int Width, int Height) {
  EditorMode = false;
  DrawingPathNodeOverlay = false;
  // The texture units the engine's OpenGL check records: surfaces reset the units they used
  // up to this count, so a lightmap left on unit 1 would tint every later surface.
  iMultiTexCount = CurrentTextureCapabilities().textureUnits;
  Level.LinkRoomsAndPortals();
  Level.BuildRenderLists();
  Level.SetRoomStates(kRoomVisible);
  Level.Render(SnapshotView(Width, Height, kSnapshotAspect), false, 0, 0);
  for (const std::unique_ptr<TLevelRoom>& Room : Level.Rooms) Room->BuildDisplayList(0, 0);
}

void RenderLevelSnapshot(TLevel& Level, const TVec3d& Eye, const TVec3d& Angles, int Width,
                         int Height, bool WithDisplayLists, double Aspect) {
  TFrustum Frustum;
  TRenderView View = SnapshotView(Width, Height, Aspect);
  View.Position = Eye;
  View.Angles = Angles;
  View.Matrix = CameraViewMatrix(Eye, Angles);
  View.Frustum = &Frustum;
  Level.SetRoomStates(0);
  glLoadMatrixf(View.Matrix.data());
  Frustum.CalculateFromGL();
  Level.CalcVisibleRooms(Level.GetRoomOfPoint(Eye), Frustum, Eye);
  Level.Render(View, WithDisplayLists, kFrameTime, kTotalTime);
}

}  // namespace qorvex
