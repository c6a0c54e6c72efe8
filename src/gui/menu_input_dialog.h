#pragma once
// TMenuManager_InputDialog: asks for one line of text (optionally as a password). The menu
// manager builds it into the menus root and then moves its form into its dialogs root, where it
// is drawn over every page; UpdateLayout centres it with CenterPage. The dialog is not modal:
// the caller disables its own page and enables it again in the callbacks, in which it reads the
// edit field's caption.
#include <string>

#include "gui/gui_events.h"
#include "gui/menu_manager_base.h"

namespace qorvex {

class TMenuManager_InputDialog : public TMenuManager_Base {
 public:
  using TMenuManager_Base::TMenuManager_Base;

  // The form (400 x 145) in Root with the caption label, the edit field and the two buttons;
  // hidden afterwards.
  void BuildPage();
  void CenterPage(float RenderWidth, float RenderHeight);
  // Caption, text and password mode; stores the callbacks; shows and enables the form. The edit
  // field is focused in the root its form lies in, and the menus root (Root) loses its focus:
  // the manager passes every key to both roots, so one control focused in each would type twice.
  void Show(const std::string& Caption, const std::string& Text, bool Password, TNotifyEvent OnOk,
            TNotifyEvent OnCancel);
  // Hide, then OnOk with the Ok button.
  void OkClick(TObject* Sender);
  // "Menu_Def_Close", hide, then OnCancel with the Cancel button.
  void CancelClick(TObject* Sender);

  // Children of the form, which the GUI tree owns; nil before BuildPage.
  TDGL_Framework_Form* Form = nullptr;
  TDGL_Framework_Label* CaptionLabel = nullptr;
  TDGL_Framework_Edit* Edit = nullptr;
  TDGL_Framework_Button* OkButton = nullptr;
  TDGL_Framework_Button* CancelButton = nullptr;
  TNotifyEvent OnOk;
  TNotifyEvent OnCancel;
};

}  // namespace qorvex
