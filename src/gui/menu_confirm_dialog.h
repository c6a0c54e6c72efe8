#pragma once
// TMenuManager_ConfirmDialog: a message with Ok, or a question with Ok and Cancel. Built into
// the menus root and moved into the manager's dialogs root like every dialog; CenterPage centres
// it. Not modal: the caller disables its page and enables it again in the callbacks.
#include <string>

#include "gui/gui_events.h"
#include "gui/menu_manager_base.h"

namespace qorvex {

class TMenuManager_ConfirmDialog : public TMenuManager_Base {
 public:
  using TMenuManager_Base::TMenuManager_Base;

  // The form (400 x 195) in Root with the text box and the two buttons; hidden afterwards. The
  // text box's inner box has no texture list, so a later skin change leaves it untextured.
  void BuildPage();
  void CenterPage(float RenderWidth, float RenderHeight);
  // The box's lines := Text (split at its line breaks); Ok at (105, 150), Cancel at (215, 150),
  // both visible; the callbacks stored; the form shown and enabled.
  void ShowQuestion(const std::string& Text, TNotifyEvent OnOk, TNotifyEvent OnCancel);
  // As ShowQuestion with Cancel hidden, Ok at Left 160 and OnClose for both callbacks.
  void ShowMessage(const std::string& Text, TNotifyEvent OnClose);
  // Hide, then OnOk with the Ok button.
  void OkClick(TObject* Sender);
  // "Menu_Def_Close", hide, then OnCancel with the Cancel button.
  void CancelClick(TObject* Sender);

  // Children of the form, which the GUI tree owns; nil before BuildPage.
  TDGL_Framework_Form* Form = nullptr;
  TDGL_Framework_Textbox* TextBox = nullptr;
  TDGL_Framework_Button* OkButton = nullptr;
  TDGL_Framework_Button* CancelButton = nullptr;
  TNotifyEvent OnOk;
  TNotifyEvent OnCancel;

 private:
  // The text, the buttons' places and the form, for both kinds.
  void ShowText(const std::string& Text, float OkLeft, bool WithCancel);
};

}  // namespace qorvex
