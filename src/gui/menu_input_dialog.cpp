/*
 * Asks for one line of text and leaves the answer in the edit field for the callbacks to read.
 * BuildPage makes the hidden controls, Show fills them and gives the field the keyboard focus, and
 * Enter, Ok or Cancel hides the form and runs one callback. The form can be moved to another root
 * after it is built, so Show looks up the root each time.
 */
#include "gui/menu_input_dialog.h"

#include <utility>

#include "core/language_texts.h"
#include "gui/gui_root_component.h"
#include "gui/menu_dialog_support.h"
#include "platform/virtual_keys.h"
#include "sound/default_playlists.h"

namespace qorvex {
namespace {

// The root at the top of Control's tree; nil when that is no root component.
TDGL_Framework_GUIRootComponent* RootOf(TDGL_Framework_GUIObject& Control) {
  // Climbs until a control has no parent, so the answer follows the form when it is moved.
  TDGL_Framework_GUIObject* Top = &Control;
  while (Top->Parent() != nullptr) Top = Top->Parent();
  return dynamic_cast<TDGL_Framework_GUIRootComponent*>(Top);
}

}  // namespace

void TMenuManager_InputDialog::BuildPage() {
  Form = CreateForm(Qor_Text_Menu_Dialogs_Input_Title, &Qor_Text_Menu_Dialogs_Input_Title, 400, 145);
  if (Form == nullptr) return;
  CaptionLabel = CreateLabel("", *Form, 20, 30, 360, 40, nullptr, false);
  Edit = CreateEdit("", *Form, 20, 80, 360, 20, nullptr);
  // Enter answers as Ok does; the edit types no control character, so the key goes no further.
  Edit->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_RETURN) OkClick(OkButton);
  };
  OkButton = CreateButton(Qor_Text_Menu_Dialogs_Input_Ok, *Form, 170, 110, 100, 20, &Qor_Text_Menu_Dialogs_Input_Ok);
  OkButton->OnClick = [this](TObject* Sender) { OkClick(Sender); };
  CancelButton = CreateButton(Qor_Text_Menu_Dialogs_Input_Cancel, *Form, 280, 110, 100, 20,
                              &Qor_Text_Menu_Dialogs_Input_Cancel);
  CancelButton->OnClick = [this](TObject* Sender) { CancelClick(Sender); };
  Form->Visible = false;
}

void TMenuManager_InputDialog::CenterPage(float RenderWidth, float RenderHeight) {
  if (Form != nullptr) CenterForm(*Form, RenderWidth, RenderHeight);
}

void TMenuManager_InputDialog::Show(const std::string& Caption, const std::string& Text, bool Password,
                                    TNotifyEvent NewOnOk, TNotifyEvent NewOnCancel) {
  if (Form == nullptr) return;
  CaptionLabel->SetCaption(Caption);
  Edit->SetCaption(Text);
  // Set in both cases: the field is reused, and a password question would otherwise leave its mask
  // on for the next one.
  Edit->PasswordChar = Password ? '*' : '\0';
  OnOk = std::move(NewOnOk);
  OnCancel = std::move(NewOnCancel);
  Form->Visible = true;
  Form->Enabled = true;
  // Clearing comes first: if the form still lies in the menus root, both lines act on the same
  // root, and the other order would take the focus from the edit field again.
  if (auto* MenusRoot = dynamic_cast<TDGL_Framework_GUIRootComponent*>(Root)) MenusRoot->ClearFocus();
  if (TDGL_Framework_GUIRootComponent* FormRoot = RootOf(*Form)) FormRoot->SetFocusedControl(Edit);
}

void TMenuManager_InputDialog::OkClick(TObject*) { CloseDialog(*Form, OnOk, OkButton); }

void TMenuManager_InputDialog::CancelClick(TObject*) {
  PlayMenuSound(default_playlists::kDefClose);
  CloseDialog(*Form, OnCancel, CancelButton);
}

}  // namespace qorvex
