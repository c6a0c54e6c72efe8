// TLevel_Cube's drawing: the faces between the render scripts, and the red outline.
#include <epoxy/gl.h>

#include "core/render_view.h"
#include "core/script_event.h"
#include "level/composite_object.h"
#include "level/cube.h"
#include "level/plane.h"

namespace qorvex {

// The frustum is tested after the first script, so whatever that script changes already counts for
// it. Both scripts and the outline run even when the faces are culled.
void TLevel_Cube::DoRender(double DeltaTime, double TotalTime) {
  RunScriptEvent(this, BeforeRenderScript);
  if (IsInFrustum(DrawingView().Frustum)) TLevel_Object::DoRender(DeltaTime, TotalTime);
  if (BoundsVisible != 0) DrawBoundingBox();
  RunScriptEvent(this, AfterRenderScript);
}

void TLevel_Cube::DrawBoundingBox() {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glColor3d(1, 0, 0);
  // The width has to be set outside glBegin and glEnd, where OpenGL refuses it.
  glLineWidth(3.0f);
  glBegin(GL_LINES);
  for (int Index = 0; Index < kBoxFaceCount; ++Index) {
    const auto* Plane = Face<TLevel_Plane>(Index);
    if (Plane == nullptr) continue;
    // Corner 1-2, 2-3, 3-4 and 1-4.
    constexpr int kEdges[4][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}};
    // GL_LINES takes vertices in pairs, so a face sends 4 edges x 2 ends = 8.
    for (const auto& Edge : kEdges) {
      for (int End : Edge) {
        const TVec3d& V = Plane->Vertices[static_cast<size_t>(End)];
        glVertex3d(V.x, V.y, V.z);
      }
    }
  }
  glEnd();
  glLineWidth(1.0f);
  glPopMatrix();
}

}  // namespace qorvex
