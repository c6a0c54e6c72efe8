/*
 * Gathers the published camera and projection globals into a view, and keeps a pointer to the view
 * being drawn. TDrawingViewScope sets that pointer and puts the earlier one back when destroyed;
 * DrawingView copies the view it points to.
 */
#include "core/render_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/engine_options.h"

namespace qorvex {

namespace {

const TRenderView* ActiveDrawingView = nullptr;

}  // namespace

TRenderView PublishedRenderView() {
  TRenderView View;
  View.Position = vCameraPosition;
  View.Angles = vCameraView;
  View.Matrix = CameraMatrix;
  View.Frustum = CurrentFrustum;
  View.ViewportWidth = iViewPortWidth;
  View.ViewportHeight = iViewPortHeight;
  View.FieldOfView = EngineOptions.dFieldOfView;
  View.Aspect = static_cast<double>(iViewPortWidth) / std::max(iViewPortHeight, 1);
  View.Near = dMinZBuffer;
  View.Far = dMaxZBuffer;
  return View;
}

TRenderView DrawingView() {
  return ActiveDrawingView != nullptr ? *ActiveDrawingView : PublishedRenderView();
}

std::optional<double> ProjectionTop(const TRenderView& View) {
  // Dividing by 360 halves the angle as it turns degrees into radians: 90 degrees gives tan(pi /
  // 4) = 1, so Top equals Near.
  const double Top = View.Near * std::tan(View.FieldOfView * std::numbers::pi / 360.0);
  if (Top > 0 && View.Aspect > 0 && View.Far > View.Near && std::isfinite(Top) && std::isfinite(View.Far))
    return Top;
  return std::nullopt;
}

TDrawingViewScope::TDrawingViewScope(const TRenderView& View) : outer_(ActiveDrawingView) {
  // Only the address is kept, so View must outlive the scope.
  ActiveDrawingView = &View;
}

TDrawingViewScope::~TDrawingViewScope() { ActiveDrawingView = outer_; }

}  // namespace qorvex
