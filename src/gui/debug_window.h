#pragma once
// TMenuManager_DebugWindow: the developer overlay's window, a hidden form "Debug Information"
// with a three-column list (name and two values). The menu manager creates it with the other
// pages and builds it in BuildPages; the game layer's overlay empties the list, adds its rows and
// draws the window once a frame through the manager. The form stays hidden except while
// RenderDebugWindow draws it, so it never shows with the menus.
#include <optional>
#include <string>

#include "core/vector_math.h"
#include "gui/menu_manager_base.h"

namespace qorvex {

class TMenuManager_DebugWindow : public TMenuManager_Base {
 public:
  using TMenuManager_Base::TMenuManager_Base;

  // The form (450 x 330 at (0, 0), hidden, translucent black) with the list and its columns
  // "Name", "Value 1" and "Value 2".
  void BuildPage();
  // Empties the list.
  void ClearRows();
  // A row: its caption in the first column, Value1 and Value2 in the others; with Color, the
  // whole row is drawn in that colour at full opacity.
  void AddRow(const std::string& Caption, const std::string& Value1, const std::string& Value2,
              std::optional<TVec3f> Color = std::nullopt);
  // Shows the form, draws it and hides it again. The caller sets up the overlay state.
  void RenderDebugWindow(double DeltaTime, double TotalTime);

  // Children of the menus root, which the GUI tree owns; nil before BuildPage.
  TDGL_Framework_Form* Form = nullptr;
  TDGL_Framework_ListView* ListView = nullptr;
};

}  // namespace qorvex
