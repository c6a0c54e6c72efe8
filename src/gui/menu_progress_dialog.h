#pragma once
// TMenuManager_ProgressDialog: a caption over a progress bar of 0 to 100, shown while the viewer
// loads. Built into the menus root and moved into the manager's dialogs root like every dialog;
// CenterPage centres it. Callers redraw a frame when SetProgress or SetCaption answer True.
#include <string>

#include "gui/menu_manager_base.h"

namespace qorvex {

class TMenuManager_ProgressDialog : public TMenuManager_Base {
 public:
  using TMenuManager_Base::TMenuManager_Base;

  // The form (400 x 125) in Root with the caption label and the bar; hidden afterwards.
  void BuildPage();
  void CenterPage(float RenderWidth, float RenderHeight);
  // Visible, progress 0, the caption.
  void Show(const std::string& Caption);
  // Hidden, progress 0.
  void Hide();
  // True when Percent differs from the bar's progress (the bar then takes it clamped to
  // 0..100; NaN counts as 0) or when Caption is not empty (the caption is then set).
  bool SetProgress(const std::string& Caption, float Percent);
  // Sets the caption; True.
  bool SetCaption(const std::string& Caption);

  // Children of the form, which the GUI tree owns; nil before BuildPage.
  TDGL_Framework_Form* Form = nullptr;
  TDGL_Framework_Label* CaptionLabel = nullptr;
  TDGL_Framework_ProgressBar* ProgressBar = nullptr;
};

}  // namespace qorvex
