/*
 * Shows a caption and a percentage bar in a form that is built hidden. Show and Hide both reset
 * the bar, so a new run does not start at the old value. The setters only change the controls and
 * report whether a redraw is due; drawing is left to the caller.
 */
#include "gui/menu_progress_dialog.h"

#include <algorithm>
#include <cmath>

#include "core/language_texts.h"
#include "gui/menu_dialog_support.h"
#include "gui/text_align.h"

namespace qorvex {
void TMenuManager_ProgressDialog::BuildPage() {
  Form = CreateForm(Qor_Text_Menu_Dialogs_Progress, &Qor_Text_Menu_Dialogs_Progress, 400, 125);
  if (Form == nullptr) return;
  Form->Color = {0, 0, 0, 0.95f};
  CaptionLabel = CreateLabel("", *Form, 20, 30, 360, 40, nullptr, false);
  CaptionLabel->TextAlign = kAlignCentre;
  ProgressBar = CreateProgressBar(*Form, nullptr, 20, 80, 360, 20, 0, 100);
  Form->Visible = false;
}

void TMenuManager_ProgressDialog::CenterPage(float RenderWidth, float RenderHeight) {
  if (Form != nullptr) CenterForm(*Form, RenderWidth, RenderHeight);
}

void TMenuManager_ProgressDialog::Show(const std::string& Caption) {
  if (Form == nullptr) return;
  Form->Visible = true;
  ProgressBar->Progress = 0;
  CaptionLabel->SetCaption(Caption);
}

void TMenuManager_ProgressDialog::Hide() {
  if (Form == nullptr) return;
  Form->Visible = false;
  ProgressBar->Progress = 0;
}

bool TMenuManager_ProgressDialog::SetProgress(const std::string& Caption, float Percent) {
  if (Form == nullptr) return false;
  // A NaN (a caller's 0 / 0) would differ from every progress and so force a frame each call.
  if (std::isnan(Percent)) Percent = 0;
  bool Changed = false;
  if (Percent != ProgressBar->Progress) {
    // The bar stays within its range: at 40, a Percent of 150 stores 100 and reports a change.
    ProgressBar->Progress = std::clamp(Percent, 0.0f, 100.0f);
    Changed = true;
  }
  // SetCaption returns true in every case, so this assignment cannot lose a change found above.
  if (!Caption.empty()) Changed = SetCaption(Caption);
  return Changed;
}

bool TMenuManager_ProgressDialog::SetCaption(const std::string& Caption) {
  if (CaptionLabel != nullptr) CaptionLabel->SetCaption(Caption);
  return true;
}

}  // namespace qorvex
