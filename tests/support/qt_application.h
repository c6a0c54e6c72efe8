#pragma once
// The one QApplication of a test program, on the offscreen platform (no display needed). Made
// on the first call and kept to the end of the process: Qt wants it to outlive every widget.
class QApplication;

namespace qorvex::test {

QApplication& QtTestApplication();

}  // namespace qorvex::test
