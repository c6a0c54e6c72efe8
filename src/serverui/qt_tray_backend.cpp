/*
 * Adapts Qt's tray icon and timer to the backend interface the tray icon code drives. Activations
 * flow out through OnMessage, while icon data flows in through AddIcon and ModifyIcon, which share
 * Show. One timer serves one callback at a time, held in tick_ between StartTimer and StopTimer.
 */
#include "serverui/qt_tray_backend.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "qtui/dialog_parts.h"
#include "qtui/picture_image.h"

namespace qorvex {

namespace {

// Flags combine by OR: Ctrl+Shift gives ssShift | ssCtrl, and no modifier gives 0.
TShiftState KeyboardShift() {
  const Qt::KeyboardModifiers Keys = QGuiApplication::keyboardModifiers();
  TShiftState Shift = 0;
  if (Keys & Qt::ShiftModifier) Shift |= ssShift;
  if (Keys & Qt::AltModifier) Shift |= ssAlt;
  if (Keys & Qt::ControlModifier) Shift |= ssCtrl;
  return Shift;
}

}  // namespace

bool IsTrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

TQtTrayBackend::TQtTrayBackend() : icon_(std::make_unique<QSystemTrayIcon>()) {
  QObject::connect(icon_.get(), &QSystemTrayIcon::activated,
                   [this](QSystemTrayIcon::ActivationReason Reason) {
                     TTrayMessage Message;
                     switch (Reason) {
                       case QSystemTrayIcon::Trigger:
                         Message = TTrayMessage::LeftUp;
                         break;
                       case QSystemTrayIcon::DoubleClick:
                         Message = TTrayMessage::LeftDoubleClick;
                         break;
                       case QSystemTrayIcon::Context:
                         Message = TTrayMessage::RightUp;
                         break;
                       case QSystemTrayIcon::MiddleClick:
                         Message = TTrayMessage::MiddleUp;
                         break;
                       // Other reasons have no matching message, so they return before OnMessage
                       // is reached.
                       default:
                         return;
                     }
                     const QPoint Cursor = QCursor::pos();
                     if (OnMessage) OnMessage(Message, Cursor.x(), Cursor.y(), KeyboardShift());
                   });
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    if (tick_) tick_();
  });
}

// Defined here because the header only forward-declares QSystemTrayIcon, and unique_ptr needs the
// complete type to delete it.
TQtTrayBackend::~TQtTrayBackend() = default;

void TQtTrayBackend::Show(const TTrayIconData& Data) {
  // A null or empty picture keeps the previous icon, whereas the tooltip is always replaced and is
  // cleared when HasTip is false.
  if (Data.Icon != nullptr && !Data.Icon->empty()) {
    icon_->setIcon(QIcon(QPixmap::fromImage(ImageOfPicture(*Data.Icon))));
  }
  icon_->setToolTip(Data.HasTip ? QtText(Data.Tip) : QString());
}

bool TQtTrayBackend::AddIcon(const TTrayIconData& Data) {
  if (!IsTrayAvailable()) return false;
  Show(Data);
  icon_->show();
  // Success means Qt reports the icon visible after show(), not merely that a tray exists.
  return icon_->isVisible();
}

bool TQtTrayBackend::ModifyIcon(const TTrayIconData& Data) {
  Show(Data);
  return true;
}

bool TQtTrayBackend::DeleteIcon() {
  icon_->hide();
  return true;
}

// Interval is in milliseconds. Calling this while the timer runs replaces the callback and
// restarts the interval; ticks repeat until StopTimer.
void TQtTrayBackend::StartTimer(int Interval, std::function<void()> Tick) {
  tick_ = std::move(Tick);
  timer_.start(Interval);
}

void TQtTrayBackend::StopTimer() {
  timer_.stop();
  tick_ = nullptr;
}

}  // namespace qorvex
