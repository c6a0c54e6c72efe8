#include "serverui/server_application.h"

#include <QApplication>
#include <utility>

#include "qtui/qt_setup_config_form.h"
#include "qtui/readable_palette.h"
#include "qtui/terminate_signal.h"
#include "serverui/main_form.h"

namespace qorvex {

int RunQorvexServer(int argc, char** argv) {
  CatchTerminateSignals();
  QApplication Application(argc, argv);
  UseReadableApplicationPalette();
  // Hiding to the tray or closing a menu is no end: only the window's accepted close is.
  QApplication::setQuitOnLastWindowClosed(false);
  InstallQtSetupConfigForm();
  server::TMainFormOptions Options;
  Options.EchoLog = true;
  server::TMainForm Window(std::move(Options));
  CloseOnTerminateSignal(&Window, [&Window] { Window.Host().EndSession(); });
  Window.show();
  return QApplication::exec();
}

}  // namespace qorvex
