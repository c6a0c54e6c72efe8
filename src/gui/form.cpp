/*
 * Draws a panel through the base class and tints it while it is shown but disabled. The tint comes
 * second because it has to lie over the children.
 */
#include "gui/form.h"

#include <epoxy/gl.h>

#include "gui/gui_blend_scope.h"

namespace qorvex {

TDGL_Framework_Form::TDGL_Framework_Form(TDGL_Framework_GUIObject* Parent)
    : TDGL_Framework_GUIObject(Parent) {
  Color = {0, 0, 0, 1};
}

void TDGL_Framework_Form::DoRender(double DeltaTime, double TotalTime) {
  TDGL_Framework_GUIObject::DoRender(DeltaTime, TotalTime);
  if (!Visible || Enabled) return;
  const TGuiBlendScope Blending;
  // With texturing left on, the bound texture would colour the flat quad.
  glDisable(GL_TEXTURE_2D);
  const TGuiRect R = GetAbsoluteRect();
  glColor4f(DisabledColor.x, DisabledColor.y, DisabledColor.z, DisabledColor.w);
  glBegin(GL_QUADS);
  glVertex3f(R.Left, R.Top, 0);
  glVertex3f(R.Left, R.Bottom, 0);
  glVertex3f(R.Right, R.Bottom, 0);
  glVertex3f(R.Right, R.Top, 0);
  glEnd();
}

}  // namespace qorvex
