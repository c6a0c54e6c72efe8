// TLevel_Sheet's drawing: the plane through the tree, and its outline.
#include "level/plane.h"
#include "level/sheet.h"

namespace qorvex {

void TLevel_Sheet::DoRender(double DeltaTime, double TotalTime) {
  TLevel_Object::DoRender(DeltaTime, TotalTime);
  if (BoundsVisible != 0) DrawSheetOutline();
}

void TLevel_Sheet::DrawSheetOutline() {
  if (TLevel_Plane* Plane = GetPlane()) Plane->DrawOutline();
}

}  // namespace qorvex
