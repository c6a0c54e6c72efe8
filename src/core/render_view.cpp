#include "core/render_view.h"

#include <algorithm>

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

TDrawingViewScope::TDrawingViewScope(const TRenderView& View) : outer_(ActiveDrawingView) {
  ActiveDrawingView = &View;
}

TDrawingViewScope::~TDrawingViewScope() { ActiveDrawingView = outer_; }

}  // namespace qorvex
