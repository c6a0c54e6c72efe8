#pragma once
// One view of the level: where the camera stands and looks, its matrix and frustum, the viewport
// and the projection. The engine builds one per frame from the values it publishes for scripts
// and option pages (engine_options.h) and hands it to the level's visibility and drawing calls;
// mirrors and snapshot frames build their own. Main thread only.
//
// The level's nodes draw through a virtual DoRender without a view argument, so the level's
// drawing calls make their view the drawing view for their duration (TDrawingViewScope, nested
// scopes restore the outer one). A node drawn outside any such call (a script drawing it) sees
// the published view.
#include <cstdint>
#include <optional>

#include "core/vector_math.h"

namespace qorvex {

class TFrustum;

struct TRenderView {
  TVec3d Position;
  TVec3d Angles;  // pitch, yaw, roll in degrees
  TMatrix4f Matrix{};
  TFrustum* Frustum = nullptr;  // not owned; nil: everything counts as in view
  int32_t ViewportWidth = 0;
  int32_t ViewportHeight = 0;
  double FieldOfView = 0;  // vertical, degrees
  double Aspect = 1;       // width : height of the projection
  double Near = 0;
  double Far = 0;
};

// The view the engine publishes: camera, frustum, viewport and projection values of
// engine_options.h, the projection's ratio that of the viewport (a height of 0 counts as 1).
TRenderView PublishedRenderView();

// The view of the drawing under way, or the published view outside one.
TRenderView DrawingView();

// The half height of View's projection at its near plane (the frustum spans -Top * Aspect to
// Top * Aspect across and -Top to Top up); none for a projection that cannot exist (no field of
// view, no depth range).
std::optional<double> ProjectionTop(const TRenderView& View);

class TDrawingViewScope {
 public:
  explicit TDrawingViewScope(const TRenderView& View);
  ~TDrawingViewScope();
  TDrawingViewScope(const TDrawingViewScope&) = delete;
  TDrawingViewScope& operator=(const TDrawingViewScope&) = delete;

 private:
  const TRenderView* outer_;
};

}  // namespace qorvex
