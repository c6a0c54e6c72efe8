/*
 * Keeps a scroll box and its bar in step. Line changes reach UpdateScrollBar, bar moves reach
 * ScrollBarChanged, and wheel turns over either the box or the text box go to the bar. The two
 * positions run opposite ways: as the bar's grows from 0, ScrollPos falls from two line heights.
 */
#include "gui/text_box.h"

#include <algorithm>

#include "gui/text_layout.h"

namespace qorvex {

TDGL_Framework_Textbox::TDGL_Framework_Textbox(TDGL_Framework_GUIObject* Parent)
    : TDGL_Framework_GUIObject(Parent),
      Box(NewGuiChild<TDGL_Framework_ScrollBox>(*this)),
      ScrollBar(NewGuiChild<TDGL_Framework_ScrollBar>(*this)) {
  Color = {0, 0, 0, 0};
  Box->AutoScroll = false;
  Box->FadeEdges = true;
  Box->ScrollPos = 2 * Box->LineHeight;
  ScrollBar->SetVertical(true);
  ScrollBar->Top = 0;
  ScrollBar->Width = 16;
  ScrollBar->Step = Box->LineHeight;

  Box->OnLinesChanged = [this](TObject*) { UpdateScrollBar(); };
  Box->OnMouseWheel = [this](TObject*, TShiftState, int32_t WheelDelta, TPoint, bool& Handled) {
    ScrollBar->HandleWheel(WheelDelta, Handled);
  };
  ScrollBar->OnChange = [this] { ScrollBarChanged(); };
}

void TDGL_Framework_Textbox::SetAutoHideScrollBar(bool Value) {
  if (Value == AutoHideScrollBar) return;
  AutoHideScrollBar = Value;
  UpdateScrollBar();
}

void TDGL_Framework_Textbox::AddLine(const std::string& Text, bool ScrollToEnd) {
  if ((Box->WordWrap || Box->UseMarkup) && !IsBlankText(Text)) {
    Box->AddLine(Text);
  } else {
    Box->Lines.Add(Text);
  }
  if (!ScrollToEnd) return;
  ScrollBar->Position = ScrollBar->Max;
  // Called by hand, since assigning Position does not notify.
  ScrollBarChanged();
}

void TDGL_Framework_Textbox::UpdateScrollBar() {
  const float LineHeight = Box->LineHeight;
  const float TextHeight = static_cast<float>(Box->LineCount) * LineHeight;
  const bool Needed = TextHeight + 2 * LineHeight >= Height;
  ScrollBar->Enabled = Needed;
  if (AutoHideScrollBar) ScrollBar->Visible = Needed;
  ScrollBar->Max = TextHeight - Height + 3 * LineHeight;
  if (!(ScrollBar->Max > 0)) {
    ScrollBar->Max = 1;
    ScrollBar->Enabled = false;
  }
  const float Track = ScrollBar->Height - ScrollBar->UpButton->Height - ScrollBar->DownButton->Height - 5;
  // A Track of 113 and a Max of 195 give a thumb of 15.5. The outer min keeps the thumb inside a
  // track shorter than 15.
  ScrollBar->Thumb->Height = std::min(std::max(15.0f, Track - ScrollBar->Max / 2), Track);
}

void TDGL_Framework_Textbox::Arrange() {
  Box->Left = 0;
  Box->Top = 0;
  Box->Width = Width - ScrollBar->Width - 1;
  Box->Height = Height;
  ScrollBar->Left = Width - ScrollBar->Width;
  ScrollBar->Top = 0;
  ScrollBar->Height = Height;
}

void TDGL_Framework_Textbox::ScrollBarChanged() {
  const float Start = 2 * Box->LineHeight;
  Box->ScrollPos = ScrollBar->Enabled ? Start - ScrollBar->Position : Start;
}

void TDGL_Framework_Textbox::MouseWheel(TShiftState Shift, int32_t WheelDelta, float X, float Y,
                                        bool& Handled) {
  TDGL_Framework_GUIObject::MouseWheel(Shift, WheelDelta, X, Y, Handled);
  // Handlers run by the base call may free this text box, so the bar is used only if it still
  // exists.
  if (!Freed()) ScrollBar->HandleWheel(WheelDelta, Handled);
}

void TDGL_Framework_Textbox::DoRender(double DeltaTime, double TotalTime) {
  // Placed before the base drawing so the children are drawn at the current Width and Height.
  Arrange();
  TDGL_Framework_GUIObject::DoRender(DeltaTime, TotalTime);
}

}  // namespace qorvex
