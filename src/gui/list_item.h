#pragma once
// TDGL_Framework_ListItem: one row of a list view: its caption (first column), the texts of the
// further columns and how the row is drawn. Items are made without parent and owned by their list
// view, which draws them; they are never drawn as controls.
#include <cstdint>
#include <string>

#include "gui/gui_object.h"
#include "gui/list_sub_items.h"

namespace qorvex {

class TDGL_Framework_ListItem : public TDGL_Framework_GUIObject {
  QORVEX_SCRIPT_CLASS("TQor_GUI_ListItem", &TDGL_Framework_GUIObject::StaticScriptClass())

 public:
  explicit TDGL_Framework_ListItem(TDGL_Framework_GUIObject* Parent) : TDGL_Framework_GUIObject(Parent) {}

  // Columns 2, 3, ...
  TDGL_Framework_ListSubItems SubItems;
  std::string Caption = "Item";
  // The text colour of the whole row.
  bool UseCustomColor = false;
  TVec4f CustomColor;
  // The caption's alignment (0 left, 1 right, 2 centred, others left) in place of its column's.
  bool UseCustomAlign = false;
  uint8_t CustomAlign = 0;
  // 0 normal; 1 always drawn highlighted; -1 never highlighted.
  int16_t HighlightMode = 0;
  // The selection mark in multi-select mode.
  bool Selected = false;
};

}  // namespace qorvex
