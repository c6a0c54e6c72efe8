#pragma once
// TQtTrayBackend: the tray icon's backend on QSystemTrayIcon and a QTimer. Qt reports
// activations, not mouse messages: Trigger becomes a left button up, DoubleClick a left double
// click, Context a right button up, MiddleClick a middle button up, each at QCursor::pos() with
// the keyboard's modifiers. Only made when the desktop has a tray (IsTrayAvailable).
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "serverui/tray_icon.h"

class QSystemTrayIcon;

namespace qorvex {

bool IsTrayAvailable();

class TQtTrayBackend : public TTrayBackend {
 public:
  TQtTrayBackend();
  ~TQtTrayBackend() override;

  // Where the icon's messages go (the tray icon's HandleTrayMessage).
  std::function<void(TTrayMessage Message, int X, int Y, TShiftState Shift)> OnMessage;

  bool AddIcon(const TTrayIconData& Data) override;
  bool ModifyIcon(const TTrayIconData& Data) override;
  bool DeleteIcon() override;
  void StartTimer(int Interval, std::function<void()> Tick) override;
  void StopTimer() override;

 private:
  void Show(const TTrayIconData& Data);

  std::unique_ptr<QSystemTrayIcon> icon_;
  QTimer timer_;
  std::function<void()> tick_;
};

}  // namespace qorvex
