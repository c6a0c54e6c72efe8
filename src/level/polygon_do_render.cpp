// How polygons and planes reach their drawing each frame: TLevel_Polygon::DoRender and
// TLevel_Plane::DoRender.
#include <epoxy/gl.h>

#include <string>

#include "core/frustum.h"
#include "level/plane.h"
#include "level/polygon.h"
#include "level/surface_shader.h"

namespace qorvex {

// Runs a polygon's per-frame steps and, for planes, decides whether the triangle fan is sent at
// all. DoRenderSeen calls the polygon step first, so OnRender and the outline still run for a
// plane that is then skipped. Skipping needs a frustum; DoRender passes none.
void TLevel_Polygon::DoRender(double DeltaTime, double TotalTime) {
  TLevel_SimpleObject::DoRender(DeltaTime, TotalTime);
  if (LinkedShaderObject != nullptr) LinkedShaderObject->SetReflection(ReflectionType);
  if (OnRender) OnRender(*this, DeltaTime, TotalTime);
  if (BoundsVisible != 0) DrawOutline();
}

// Render runs these scripts while drawing, so skipping a surface that has one would lose its
// effects.
bool TLevel_Polygon::DrawRunsNoScript() const {
  for (const std::string* Script :
       {&BeforeTexture1Script, &AfterTexture1Script, &BeforeHeightMapScript, &AfterHeightMapScript,
        &BeforeNormalMapScript, &AfterNormalMapScript, &BeforeReflectionScript, &AfterReflectionScript,
        &Texture2Script, &BeforeLightmapScript, &AfterLightmapScript}) {
    if (!Script->empty()) return false;
  }
  return true;
}

bool TLevel_Polygon::DrawMissesView(const TFrustum& Seen) const {
  // The empty test also guards front() below. Mirrors and shader surfaces always count as in view.
  if (Vertices.empty() || IsMirror() || LinkedShaderObject != nullptr || !DrawRunsNoScript()) return false;
  TVec3d Least = Vertices.front(), Most = Least;
  for (const TVec3d& V : Vertices) {
    Least = Vec3dMin(Least, V);
    Most = Vec3dMax(Most, V);
  }
  return !Seen.IsExtentVisible(Least, Most);
}

void TLevel_Plane::DoRender(double DeltaTime, double TotalTime) { DoRenderSeen(DeltaTime, TotalTime, nullptr); }

void TLevel_Plane::DoRenderSeen(double DeltaTime, double TotalTime, const TFrustum* Seen) {
  TLevel_Polygon::DoRender(DeltaTime, TotalTime);
  // Tested after the polygon step, because OnRender receives the polygon and may change it.
  if (Seen != nullptr && DrawMissesView(*Seen)) return;
  Render(GL_TRIANGLE_FAN, Textured, -1, -1);
}

}  // namespace qorvex
