/*
 * Shows a message or a question in one form and reports the answer through two stored callbacks.
 * BuildPage makes the hidden controls; ShowQuestion and ShowMessage store the callbacks and fill
 * the same controls through ShowText, and a click hides the form before its callback runs. Because
 * both kinds share the controls, ShowText sets the places and the visibility of both buttons again
 * each time.
 */
#include "gui/menu_confirm_dialog.h"

#include <utility>

#include "core/language_texts.h"
#include "gui/menu_dialog_support.h"
#include "sound/default_playlists.h"
#include "gui/text_align.h"

namespace qorvex {
namespace {

constexpr float kQuestionOkLeft = 105;
constexpr float kCancelLeft = 215;
constexpr float kMessageOkLeft = 160;

}  // namespace

void TMenuManager_ConfirmDialog::BuildPage() {
  Form = CreateForm(Qor_Text_Menu_Dialogs_Confirm_Title, &Qor_Text_Menu_Dialogs_Confirm_Title, 400, 195);
  if (Form == nullptr) return;
  Form->Color = {0, 0, 0, 0.95f};
  TextBox = CreateTextbox("", *Form, 20, 30, 380, 110, nullptr);
  TextBox->ScrollBar->Visible = false;
  TDGL_Framework_ScrollBox& Box = *TextBox->Box;
  Box.SetWordWrap(true);
  Box.TextAlign = kAlignCentre;
  Box.TextColor = {1, 0.5f, 0.5f, 1};
  Box.TextureName.clear();
  Box.TextureEngine = nullptr;
  Box.Color = {0, 0, 0, 0};
  Box.FadeEdges = false;
  OkButton = CreateButton(Qor_Text_Menu_Dialogs_Confirm_Ok, *Form, kQuestionOkLeft, 150, 100, 20,
                          &Qor_Text_Menu_Dialogs_Confirm_Ok);
  OkButton->OnClick = [this](TObject* Sender) { OkClick(Sender); };
  CancelButton = CreateButton(Qor_Text_Menu_Dialogs_Confirm_Cancel, *Form, kCancelLeft, 150, 100, 20,
                              &Qor_Text_Menu_Dialogs_Confirm_Cancel);
  CancelButton->OnClick = [this](TObject* Sender) { CancelClick(Sender); };
  Form->Visible = false;
}

void TMenuManager_ConfirmDialog::CenterPage(float RenderWidth, float RenderHeight) {
  if (Form != nullptr) CenterForm(*Form, RenderWidth, RenderHeight);
}

void TMenuManager_ConfirmDialog::ShowText(const std::string& Text, float OkLeft, bool WithCancel) {
  FillTextbox(*TextBox, Text);
  OkButton->Left = OkLeft;
  OkButton->Visible = true;
  CancelButton->Left = kCancelLeft;
  CancelButton->Visible = WithCancel;
  Form->Visible = true;
  Form->Enabled = true;
}

void TMenuManager_ConfirmDialog::ShowQuestion(const std::string& Text, TNotifyEvent NewOnOk,
                                              TNotifyEvent NewOnCancel) {
  // Without a form there are no buttons or text box either; the callbacks are then dropped and not
  // called.
  if (Form == nullptr) return;
  OnOk = std::move(NewOnOk);
  OnCancel = std::move(NewOnCancel);
  ShowText(Text, kQuestionOkLeft, true);
}

void TMenuManager_ConfirmDialog::ShowMessage(const std::string& Text, TNotifyEvent OnClose) {
  if (Form == nullptr) return;
  // Copied here and moved on the next line; the other order would leave Ok with an empty callback.
  OnOk = OnClose;
  OnCancel = std::move(OnClose);
  ShowText(Text, kMessageOkLeft, false);
}

// The argument is ignored, so code can answer the dialog without a click, but the form must have
// been built.
void TMenuManager_ConfirmDialog::OkClick(TObject*) { CloseDialog(*Form, OnOk, OkButton); }

void TMenuManager_ConfirmDialog::CancelClick(TObject*) {
  PlayMenuSound(default_playlists::kDefClose);
  CloseDialog(*Form, OnCancel, CancelButton);
}

}  // namespace qorvex
