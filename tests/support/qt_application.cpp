#include "support/qt_application.h"

#include <QApplication>
#include <cstdlib>

namespace qorvex::test {

QApplication& QtTestApplication() {
  static QApplication* application = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "qorvex_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *application;
}

}  // namespace qorvex::test
