// How polygons and planes reach their drawing each frame: TLevel_Polygon::DoRender and
// TLevel_Plane::DoRender.
#include <epoxy/gl.h>

#include "level/plane.h"
#include "level/polygon.h"
#include "level/surface_shader.h"

namespace qorvex {

void TLevel_Polygon::DoRender(double DeltaTime, double TotalTime) {
  TLevel_SimpleObject::DoRender(DeltaTime, TotalTime);
  if (LinkedShaderObject != nullptr) LinkedShaderObject->SetReflection(ReflectionType);
  if (OnRender) OnRender(*this, DeltaTime, TotalTime);
  if (BoundsVisible != 0) DrawOutline();
}

void TLevel_Plane::DoRender(double DeltaTime, double TotalTime) {
  TLevel_Polygon::DoRender(DeltaTime, TotalTime);
  Render(GL_TRIANGLE_FAN, Textured, -1, -1);
}

}  // namespace qorvex
