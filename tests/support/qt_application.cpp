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

// Fontconfig keeps its font cache for the life of the process (Qt's font database never hands
// it back), which LeakSanitizer reports at exit; it is not ours to free. Test programs that use
// Qt link this file, so they take the suppression with it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
