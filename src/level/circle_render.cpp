// TLevel_Circle's drawing: the fan through the polygon's render event, and the rim outline.
#include <epoxy/gl.h>

#include "level/circle.h"
#include "level/polygon.h"

namespace qorvex {

void TLevel_Circle::DoRender(double DeltaTime, double TotalTime) {
  TLevel_Polygon* Polygon = GetPolygon();
  TLevel_Object::DoRender(DeltaTime, TotalTime);
  if (BoundsVisible != 0 && Polygon != nullptr) Polygon->Render(GL_POLYGON, false, -1, -1);
}

void TLevel_Circle::CircleRenderHandler(TLevel_Polygon& Sender, double /*DeltaTime*/,
                                        double /*TotalTime*/) {
  Sender.Render(GL_TRIANGLE_FAN, true, -1, -1);
}

}  // namespace qorvex
