/*
 * Sets up signal handling, palette and setup form before the window exists, then runs the event
 * loop; the window, declared after the application, is destroyed before it.
 */
#include "builder/builder_application.h"

#include <QApplication>

#include "builder/main_form.h"
#include "qtui/qt_setup_config_form.h"
#include "qtui/readable_palette.h"
#include "qtui/terminate_signal.h"

namespace qorvex {

int RunPicturePacker(int argc, char** argv) {
  CatchTerminateSignals();
  QApplication application(argc, argv);
  UseReadableApplicationPalette();
  InstallQtSetupConfigForm();
  TMainForm window;
  CloseOnTerminateSignal(&window);
  window.show();
  return QApplication::exec();
}

}  // namespace qorvex
