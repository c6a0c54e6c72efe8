/*
 * Keeps the tray icon's state here and mirrors it to the backend. Mouse messages enter at
 * HandleTrayMessage, pass through Act, which may restore the window or open the menu, and reach
 * the matching event handler if one is set. Changes to icon or hint go out through Update, which
 * does nothing while the icon is not visible. UpdateTimer is the one place that starts the
 * animation timer, whose ticks come back as NextIcon.
 */
#include "serverui/tray_icon.h"

#include <algorithm>

namespace qorvex {

TTrayComponent::~TTrayComponent() {
  // Forget erases from users_: walk a copy.
  const std::vector<TTrayIcon*> Users = users_;
  for (TTrayIcon* User : Users) User->Forget(this);
}

TTrayIcon::TTrayIcon(TTrayBackend* Backend, TTrayIconOwner& Owner, TNotifyEvent OnCreate)
    : backend_(Backend), owner_(Owner) {
  // A virtual call made in a constructor runs this class's own version, not an override.
  TakeApplicationIcon();
  if (OnCreate) OnCreate(*this);
}

TTrayIcon::~TTrayIcon() {
  // Raised first, while the icon, menu and list are still in place for the handler.
  if (OnDestroy) OnDestroy(*this);
  // The timer's callback holds this, so it must not outlive the object. A running timer or a
  // visible icon implies a backend, so no null check is needed.
  if (timerRunning_) backend_->StopTimer();
  if (visible_) backend_->DeleteIcon();
  // Leaving both users_ lists keeps a component freed later from calling Forget on a dead tray
  // icon.
  Borrow(icons_, nullptr);
  Borrow(popupMenu_, nullptr);
}

void TTrayIcon::Borrow(TTrayComponent* Old, TTrayComponent* New) {
  if (Old != nullptr) std::erase(Old->users_, this);
  if (New != nullptr) New->users_.push_back(this);
}

void TTrayIcon::Forget(TTrayComponent* Component) {
  std::erase(Component->users_, this);
  if (Component == icons_) {
    // Cleared before UpdateTimer, which would otherwise ask for the Count() of a list that is
    // already being destroyed.
    icons_ = nullptr;
    UpdateTimer();
  }
  if (Component == popupMenu_) popupMenu_ = nullptr;
}

// The icon goes out as a pointer to icon_, not as a copy, so it is good only as long as this
// object lives.
TTrayIconData TTrayIcon::Data() const { return {&icon_, hasTip_, hasTip_ ? hint_ : std::string()}; }

// The state changes only after the backend agrees, so a throw leaves visible_ and Hide as they
// were. Setting the current value returns early and cannot throw, even without a backend.
void TTrayIcon::SetVisible(bool Value) {
  if (Value == visible_) return;
  if (Value) {
    if (backend_ == nullptr || !backend_->AddIcon(Data())) {
      throw ETrayIconError(kCannotCreateTrayIconText);
    }
  } else if (backend_ == nullptr || !backend_->DeleteIcon()) {
    throw ETrayIconError(kCannotRemoveTrayIconText);
  }
  visible_ = Value;
  Hide = Value;
}

void TTrayIcon::SetHint(const std::string& Value) {
  // A hint of 63 bytes is taken; one of 64 is ignored whole rather than cut, and the old hint
  // stays.
  if (Value == hint_ || Value.size() >= kTrayHintLimit) return;
  hint_ = Value;
  hasTip_ = !hint_.empty();
  Update();
}

void TTrayIcon::SetPopupMenu(TTrayPopupMenu* Menu) {
  if (Menu == popupMenu_) return;
  Borrow(popupMenu_, Menu);
  popupMenu_ = Menu;
}

// The current icon stays until SetIconIndex, a timer tick or Loaded takes one from the new list.
void TTrayIcon::SetIcons(TTrayIconList* List) {
  if (List == icons_) return;
  Borrow(icons_, List);
  icons_ = List;
  UpdateTimer();
}

void TTrayIcon::SetIconIndex(int Value) {
  // The index is stored even when no image matches it, so it can be set before the list is; the
  // current icon then stays.
  iconIndex_ = Value;
  if (icons_ != nullptr && Value >= 0 && Value < icons_->Count()) {
    icon_ = icons_->Images[static_cast<size_t>(Value)];
  }
  Update();
}

void TTrayIcon::SetAnimateInterval(int Milliseconds) {
  animateInterval_ = Milliseconds;
  // Stopped first because UpdateTimer returns early when the timer already runs, which would leave
  // the old interval in force. An interval of 0 or less keeps it stopped.
  if (timerRunning_) {
    backend_->StopTimer();
    timerRunning_ = false;
  }
  UpdateTimer();
}

void TTrayIcon::SetAnimate(bool Value) {
  if (icons_ == nullptr && !loading_) return;
  animate_ = Value;
  UpdateTimer();
}

void TTrayIcon::UpdateTimer() {
  if (backend_ == nullptr) return;
  const bool Run = animate_ && icons_ != nullptr && icons_->Count() > 0 && animateInterval_ > 0;
  // The backend hears only about changes, so this may be called after any change of state.
  if (Run == timerRunning_) return;
  timerRunning_ = Run;
  if (Run) {
    backend_->StartTimer(animateInterval_, [this] { NextIcon(); });
  } else {
    backend_->StopTimer();
  }
}

void TTrayIcon::Loaded() {
  loading_ = false;
  if (icons_ != nullptr) {
    UpdateTimer();
    // Takes up an index that was stored before the list arrived; it also calls Update.
    SetIconIndex(iconIndex_);
    return;
  }
  animate_ = false;
  UpdateTimer();
  TakeApplicationIcon();
  Update();
}

void TTrayIcon::Update() {
  if (visible_ && backend_ != nullptr) backend_->ModifyIcon(Data());
}

void TTrayIcon::TakeApplicationIcon() { icon_ = owner_.ApplicationIcon(); }

void TTrayIcon::NextIcon() {
  // Images is public and can be emptied while the timer runs, without UpdateTimer being told.
  if (icons_ == nullptr || icons_->Count() == 0) return;
  // With 3 images, index 2 goes to 0, and so does a stored index beyond the list, such as 7.
  SetIconIndex(iconIndex_ + 1 < icons_->Count() ? iconIndex_ + 1 : 0);
  if (OnAnimate) OnAnimate(*this);
}

void TTrayIcon::Minimize() {
  owner_.MinimizeApplication();
  if (OnMinimize) OnMinimize(*this);
}

void TTrayIcon::Restore() {
  owner_.RestoreApplication();
  if (OnRestore) OnRestore(*this);
}

void TTrayIcon::ShowPopup() {
  if (popupMenu_ == nullptr) return;
  if (popupMenu_->OnPopup) popupMenu_->OnPopup();
  owner_.PopupMenu(*popupMenu_, cursorX_, cursorY_);
}

void TTrayIcon::Act(TTrayIconMessage Message) {
  // The two tests are independent: one message may both restore the window and open the menu.
  if (RestoreOn == Message) Restore();
  if (PopupMenuOn == Message) ShowPopup();
}

void TTrayIcon::Click() {
  Act(TTrayIconMessage::imClick);
  if (OnClick) OnClick(*this);
}

void TTrayIcon::DblClick() {
  Act(TTrayIconMessage::imDoubleClick);
  if (OnDblClick) OnDblClick(*this);
}

void TTrayIcon::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(*this, Shift, X, Y);
}

void TTrayIcon::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  Act(TTrayIconMessage::imMouseDown);
  if (OnMouseDown) OnMouseDown(*this, Button, Shift, X, Y);
}

void TTrayIcon::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  Act(TTrayIconMessage::imMouseUp);
  if (OnMouseUp) OnMouseUp(*this, Button, Shift, X, Y);
}

void TTrayIcon::HandleTrayMessage(TTrayMessage Message, int X, int Y, TShiftState Shift) {
  // Stored before the dispatch, since ShowPopup places the menu at these coordinates.
  cursorX_ = X;
  cursorY_ = Y;
  switch (Message) {
    case TTrayMessage::MouseMove:
      MouseMove(Shift, X, Y);
      break;
    case TTrayMessage::LeftDown:
      MouseDown(TMouseButton::mbLeft, Shift | ssLeft, X, Y);
      break;
    case TTrayMessage::LeftUp:
      // A left release reaches Act as imClick only when OnClick is set, then as imMouseUp, and
      // last as imLeftClickUp.
      if (OnClick) Click();
      MouseUp(TMouseButton::mbLeft, Shift, X, Y);
      Act(TTrayIconMessage::imLeftClickUp);
      break;
    case TTrayMessage::LeftDoubleClick:
      DblClick();
      Act(TTrayIconMessage::imLeftDoubleClick);
      break;
    case TTrayMessage::RightDown:
      MouseDown(TMouseButton::mbRight, Shift | ssRight, X, Y);
      break;
    case TTrayMessage::RightUp:
      MouseUp(TMouseButton::mbRight, Shift, X, Y);
      Act(TTrayIconMessage::imRightClickUp);
      break;
    case TTrayMessage::RightDoubleClick:
      DblClick();
      Act(TTrayIconMessage::imRightDoubleClick);
      break;
    case TTrayMessage::MiddleDown:
      MouseDown(TMouseButton::mbMiddle, Shift, X, Y);
      break;
    case TTrayMessage::MiddleUp:
      MouseUp(TMouseButton::mbMiddle, Shift, X, Y);
      break;
    case TTrayMessage::MiddleDoubleClick:
      DblClick();
      break;
    case TTrayMessage::QueryEndSession:
      break;  // the session may end
    case TTrayMessage::EndSession:
      // Unlike SetVisible, a refusal is not reported here; clearing visible_ keeps the destructor
      // from deleting the icon again.
      if (visible_ && backend_ != nullptr) backend_->DeleteIcon();
      visible_ = false;
      break;
  }
}

}  // namespace qorvex
