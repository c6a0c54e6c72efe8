#pragma once
// TTrayIcon: the server's icon in the desktop's notification area, without Qt. It turns the
// icon's mouse messages into events, restores the window or pops up a menu on a chosen message,
// animates the icon from an icon list and carries the hint.
//
// It talks to two sides: a TTrayBackend that adds, modifies and deletes the icon and runs the
// animation timer (Qt's QSystemTrayIcon and QTimer in the program, a fake in tests; none without
// a tray host), and a TTrayIconOwner, the window, that hides, shows and pops up menus. The
// backend reports the icon's mouse messages to HandleTrayMessage.
//
// The icon list and the menu are borrowed: each is a TTrayComponent, which tells the tray icon
// when it is freed, so the tray icon never keeps a dangling one. Main thread only.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/picture.h"

namespace qorvex {

enum class TTrayIconMessage : uint8_t {
  imClick,
  imDoubleClick,
  imMouseDown,
  imMouseUp,
  imLeftClickUp,
  imLeftDoubleClick,
  imRightClickUp,
  imRightDoubleClick,
  imNone,
};

// What reaches the icon: its mouse messages and the session's end.
enum class TTrayMessage : uint8_t {
  MouseMove,
  LeftDown,
  LeftUp,
  LeftDoubleClick,
  RightDown,
  RightUp,
  RightDoubleClick,
  MiddleDown,
  MiddleUp,
  MiddleDoubleClick,
  QueryEndSession,
  EndSession,
};

enum class TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

// Shift state: a set of these bits.
enum TShiftFlag : uint8_t {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
};
using TShiftState = uint8_t;

class ETrayIconError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr char kCannotCreateTrayIconText[] = "Cannot Create System Shell Notification Icon";
inline constexpr char kCannotRemoveTrayIconText[] = "Cannot Remove System Shell Notification Icon";
// A hint is taken only when shorter than this, in Windows-1252 bytes.
inline constexpr std::size_t kTrayHintLimit = 64;

class TTrayIcon;

// Something the tray icon borrows: freeing it makes the tray icon forget it.
class TTrayComponent {
 public:
  TTrayComponent() = default;
  TTrayComponent(const TTrayComponent&) = delete;
  TTrayComponent& operator=(const TTrayComponent&) = delete;
  virtual ~TTrayComponent();

 private:
  friend class TTrayIcon;
  std::vector<TTrayIcon*> users_;
};

// The icons an animation steps through.
class TTrayIconList : public TTrayComponent {
 public:
  std::vector<Picture> Images;
  int Count() const { return static_cast<int>(Images.size()); }
};

struct TTrayMenuItem {
  std::string Caption;  // "-" for a separator
  bool Visible = true;
  std::function<void()> OnClick;
};

class TTrayPopupMenu : public TTrayComponent {
 public:
  std::vector<TTrayMenuItem> Items;
  // Runs as the menu opens, before it is shown (visibility rules).
  std::function<void()> OnPopup;
};

// What the notification area shows: the current icon and, with the tip flag, the hint.
struct TTrayIconData {
  const Picture* Icon = nullptr;
  bool HasTip = false;
  std::string Tip;
};

class TTrayBackend {
 public:
  virtual ~TTrayBackend() = default;
  // Each false when the desktop refuses.
  virtual bool AddIcon(const TTrayIconData& Data) = 0;
  virtual bool ModifyIcon(const TTrayIconData& Data) = 0;
  virtual bool DeleteIcon() = 0;
  // The animation timer: Tick every Interval milliseconds while running.
  virtual void StartTimer(int Interval, std::function<void()> Tick) = 0;
  virtual void StopTimer() = 0;
};

// The window's side.
class TTrayIconOwner {
 public:
  virtual ~TTrayIconOwner() = default;
  // Hides the window (and the application with it).
  virtual void MinimizeApplication() = 0;
  // Shows the window restored, raises and activates it.
  virtual void RestoreApplication() = 0;
  virtual void PopupMenu(TTrayPopupMenu& Menu, int X, int Y) = 0;
  // A copy of the application's icon.
  virtual Picture ApplicationIcon() const = 0;
};

class TTrayIcon {
 public:
  using TNotifyEvent = std::function<void(TTrayIcon& Sender)>;
  using TMouseEvent =
      std::function<void(TTrayIcon& Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
  using TMouseMoveEvent = std::function<void(TTrayIcon& Sender, TShiftState Shift, int X, int Y)>;

  // Backend: nil without a tray host (then Visible fails). Both must outlive the tray icon.
  // Takes the application's icon, then raises OnCreate (the event of construction).
  TTrayIcon(TTrayBackend* Backend, TTrayIconOwner& Owner, TNotifyEvent OnCreate = {});
  virtual ~TTrayIcon();
  TTrayIcon(const TTrayIcon&) = delete;
  TTrayIcon& operator=(const TTrayIcon&) = delete;

  bool Visible() const { return visible_; }
  // True adds the icon (ETrayIconError kCannotCreateTrayIconText when refused) and sets Hide;
  // false deletes it (kCannotRemoveTrayIconText) and clears Hide.
  virtual void SetVisible(bool Value);
  const std::string& Hint() const { return hint_; }
  // Taken when it differs and is shorter than kTrayHintLimit bytes; the tip flag follows whether
  // it is empty; then Update.
  void SetHint(const std::string& Value);
  bool HasTip() const { return hasTip_; }
  TTrayPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TTrayPopupMenu* Menu);
  // Kept for the window's use; no effect of its own.
  bool Hide = false;
  TTrayIconMessage RestoreOn = TTrayIconMessage::imDoubleClick;
  TTrayIconMessage PopupMenuOn = TTrayIconMessage::imNone;
  TTrayIconList* Icons() const { return icons_; }
  void SetIcons(TTrayIconList* List);
  int IconIndex() const { return iconIndex_; }
  virtual void SetIconIndex(int Value);
  int AnimateInterval() const { return animateInterval_; }
  void SetAnimateInterval(int Milliseconds);
  bool Animate() const { return animate_; }
  // Stored only with Icons (or while loading); with Icons it switches the timer.
  void SetAnimate(bool Value);
  // The backend object; nil without a tray host.
  TTrayBackend* Handle() const { return backend_; }
  const Picture& CurrentIcon() const { return icon_; }

  TNotifyEvent OnMinimize, OnRestore, OnClick, OnAnimate, OnDestroy, OnActivate, OnDeactivate;
  TNotifyEvent OnMouseEnter, OnMouseExit;  // raised by nothing: the desktop does not report them
  TNotifyEvent OnDblClick;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseDown, OnMouseUp;

  // The icon's messages (in place of the hidden window's procedure); X, Y the cursor.
  virtual void HandleTrayMessage(TTrayMessage Message, int X, int Y, TShiftState Shift);
  virtual void Click();
  virtual void DblClick();
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  // The next icon of the list (after the last the first), Update, OnAnimate.
  virtual void NextIcon();
  virtual void Minimize();
  virtual void Restore();
  // The current icon and hint to the backend while visible.
  virtual void Update();
  // Pops PopupMenu up at the cursor of the last message (OnPopup first).
  virtual void ShowPopup();
  // The application's icon becomes current.
  virtual void TakeApplicationIcon();

  // Loading from a form: BeginLoading lets Animate be stored without Icons; Loaded applies the
  // after-load rules (with Icons the timer follows Animate and the icon at IconIndex is taken;
  // without, Animate is cleared and the application's icon taken; then Update).
  void BeginLoading() { loading_ = true; }
  void Loaded();

 private:
  friend class TTrayComponent;
  void Forget(TTrayComponent* Component);
  void Borrow(TTrayComponent* Old, TTrayComponent* New);
  // RestoreOn and PopupMenuOn for Message.
  void Act(TTrayIconMessage Message);
  void UpdateTimer();
  TTrayIconData Data() const;

  TTrayBackend* backend_;
  TTrayIconOwner& owner_;
  bool visible_ = false;
  std::string hint_;
  bool hasTip_ = false;
  TTrayPopupMenu* popupMenu_ = nullptr;
  TTrayIconList* icons_ = nullptr;
  int iconIndex_ = 0;
  int animateInterval_ = 1000;
  bool animate_ = false;
  bool loading_ = false;
  bool timerRunning_ = false;
  Picture icon_;
  int cursorX_ = 0, cursorY_ = 0;
};

}  // namespace qorvex
