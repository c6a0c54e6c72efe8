#pragma once
// TDGL_Framework_ListColumn: one column of a list view: its header caption, the alignment of its
// texts and its width (Width, 50 at creation). Columns are made without parent and owned by their
// list view, which draws them; they are never drawn as controls.
#include <cstdint>
#include <string>

#include "gui/gui_object.h"

namespace qorvex {

class TDGL_Framework_ListColumn : public TDGL_Framework_GUIObject {
  QORVEX_SCRIPT_CLASS("TQor_GUI_ListColumn", &TDGL_Framework_GUIObject::StaticScriptClass())

 public:
  explicit TDGL_Framework_ListColumn(TDGL_Framework_GUIObject* Parent) : TDGL_Framework_GUIObject(Parent) {
    Width = 50;
  }

  std::string Caption = "Column";
  // 0 left, 1 right, 2 centred; any other value draws left-aligned.
  uint8_t TextAlign = 0;
};

}  // namespace qorvex
