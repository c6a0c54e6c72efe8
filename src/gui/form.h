#pragma once
// TDGL_Framework_Form: a panel. A disabled form is darkened by DisabledColor over its children.
#include "gui/gui_object.h"

namespace qorvex {

class TDGL_Framework_Form : public TDGL_Framework_GUIObject {
 public:
  // Color (0, 0, 0, 1).
  explicit TDGL_Framework_Form(TDGL_Framework_GUIObject* Parent);

  // The base drawing; then, when Visible and not Enabled, an untextured quad over the whole form
  // in DisabledColor, blended (blending is put back off when it was off).
  void DoRender(double DeltaTime, double TotalTime) override;

  TVec4f DisabledColor{0, 0, 0, 0.5f};
};

}  // namespace qorvex
