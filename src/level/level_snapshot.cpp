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

// The process-wide view values, given back when the frame ends (also by an exception).
class TSavedView {
 public:
  TSavedView()
      : Matrix_(CameraMatrix), Position_(vCameraPosition), View_(vCameraView),
        Frustum_(CurrentFrustum), Width_(iViewPortWidth), Height_(iViewPortHeight),
        FieldOfView_(EngineOptions.dFieldOfView), Near_(dMinZBuffer), Far_(dMaxZBuffer) {}
  ~TSavedView() {
    CameraMatrix = Matrix_;
    vCameraPosition = Position_;
    vCameraView = View_;
    CurrentFrustum = Frustum_;
    iViewPortWidth = Width_;
    iViewPortHeight = Height_;
    EngineOptions.dFieldOfView = FieldOfView_;
    dMinZBuffer = Near_;
    dMaxZBuffer = Far_;
  }
  TSavedView(const TSavedView&) = delete;
  TSavedView& operator=(const TSavedView&) = delete;

 private:
  TMatrix4f Matrix_;
  TVec3d Position_;
  TVec3d View_;
  TFrustum* Frustum_;
  int32_t Width_;
  int32_t Height_;
  double FieldOfView_;
  double Near_;
  double Far_;
};

// The viewport and the projection values that drawing reads (a mirror projects its reflection
// texture with them), as the viewer's start-up sets them.
void UseSnapshotView(int Width, int Height) {
  iViewPortWidth = Width;
  iViewPortHeight = Height;
  EngineOptions.dFieldOfView = kSnapshotFieldOfView;
  dMinZBuffer = kSnapshotNear;
  dMaxZBuffer = kSnapshotFar;
  glViewport(0, 0, Width, Height);
}

}  // namespace

void PrepareLevelSnapshot(TLevel& Level, int Width, int Height) {
  const TSavedView Saved;
  UseSnapshotView(Width, Height);
  EditorMode = false;
  DrawingPathNodeOverlay = false;
  // The texture units the engine's OpenGL check records: surfaces reset the units they used
  // up to this count, so a lightmap left on unit 1 would tint every later surface.
  iMultiTexCount = CurrentTextureCapabilities().textureUnits;
  Level.LinkRoomsAndPortals();
  Level.BuildRenderLists();
  Level.SetRoomStates(kRoomVisible);
  Level.Render(false, 0, 0);
  for (const std::unique_ptr<TLevelRoom>& Room : Level.Rooms) Room->BuildDisplayList(0, 0);
}

void RenderLevelSnapshot(TLevel& Level, const TVec3d& Eye, const TVec3d& Angles, int Width,
                         int Height, bool WithDisplayLists) {
  const TSavedView Saved;
  TFrustum Frustum;
  CurrentFrustum = &Frustum;
  UseSnapshotView(Width, Height);
  vCameraPosition = Eye;
  vCameraView = Angles;
  CameraMatrix = CameraViewMatrix(Eye, Angles);

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  MultiplyPerspective(kSnapshotFieldOfView, kSnapshotAspect, kSnapshotNear, kSnapshotFar);
  glMatrixMode(GL_MODELVIEW);

  Level.SetRoomStates(0);
  glLoadMatrixf(CameraMatrix.data());
  Frustum.CalculateFromGL();
  Level.CalcVisibleRooms(Level.GetRoomOfPlayer(), Frustum, vCameraPosition);
  Level.Render(WithDisplayLists, kFrameTime, kTotalTime);
}

}  // namespace qorvex
