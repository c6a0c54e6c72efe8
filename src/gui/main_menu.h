#pragma once
// TMenuManager_MainMenu: the button column at the bottom-left corner of the menu screen. It leads
// to the other pages (the menu manager wires those buttons), writes a diagnostic report and asks
// before quitting. The form has neither frame nor caption and is invisible itself: only the
// buttons' captions show until the mouse moves over one.
#include "gui/menu_manager_base.h"

namespace qorvex {

class TErrorReportFacts;

class TMenuManager_MainMenu : public TMenuManager_Base {
 public:
  using TMenuManager_Base::TMenuManager_Base;

  // The form (205 x 200, or 225 high with "-developer") and its buttons, from Top 40 one each
  // 25 pixels; "Script Test" only with "-developer".
  void BuildPage();
  // Left 40, 40 pixels above the bottom of a render area Height high (-1: iViewPortHeight).
  // Width is not used.
  void Place(float Width, float Height);
  // Shows the quit question (the menus root and the form disabled until it is answered), or
  // closes it when it (or any confirm dialog) shows.
  void ToggleQuitDialog();
  // "Create report": writes the report into the configuration folder and tells its file name;
  // while a confirm dialog shows, closes that instead.
  void CreateReport(TObject* Sender);
  // The report message's Ok: the menus root and the form enabled again.
  void ReportClosed(TObject* Sender);
  // "Close": "Menu_Def_Warning", then ToggleQuitDialog.
  void CloseClick(TObject* Sender);

  // Children of the form, which the GUI tree owns; nil before BuildPage (ScriptTestButton also
  // without "-developer").
  TDGL_Framework_Form* Form = nullptr;
  TDGL_Framework_Button* SinglePlayerButton = nullptr;
  TDGL_Framework_Button* JoinGameButton = nullptr;
  TDGL_Framework_Button* ScriptTestButton = nullptr;
  TDGL_Framework_Button* ReportButton = nullptr;
  TDGL_Framework_Button* OptionsButton = nullptr;
  TDGL_Framework_Button* CreditsButton = nullptr;
  TDGL_Framework_Button* CloseButton = nullptr;
  // Where the report's facts come from (not owned); nil: the running system.
  TErrorReportFacts* ReportFacts = nullptr;

 private:
  // Hides the confirm dialog and enables the menus root and the form.
  void CloseConfirmDialog();
  // Enables the menus root and the form.
  void EnablePage();
};

}  // namespace qorvex
