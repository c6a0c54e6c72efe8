// The binding unit of the GUI toolkit: "Qor_GUI" (gui_unit.cpp), and the limits it sets on what
// scripts make and store in controls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scriptbindings/binding_unit.h"

namespace qorvex {

// Most sub-items a script gives one list item, and most columns it gives one list view.
inline constexpr int32_t kMaxScriptListSubItems = 256;
inline constexpr int32_t kMaxScriptListColumns = 256;
// Largest text, and most lines, "TQor_GUI_Memo.SetText" takes.
inline constexpr size_t kMaxScriptMemoText = size_t{1} << 20;
inline constexpr size_t kMaxScriptMemoLines = 65536;

// "Qor_GUI": the menu pages, the creators of controls, and the controls' script classes
// TQor_GUI_Object, TQor_GUI_Label (with TQor_GUI_Button, TQor_GUI_CheckBox,
// TQor_GUI_ProgressBar, TQor_GUI_Edit), TQor_GUI_Memo, TQor_GUI_ListView, TQor_GUI_ListItem and
// TQor_GUI_ListColumn.
const TScriptBindingUnit& GuiBindingUnit();

}  // namespace qorvex
