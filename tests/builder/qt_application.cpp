/*
 * Registers a global GoogleTest environment while statics are initialised, so QtTestApplication
 * runs before the first test, and gives the tests helpers that write gradient pictures and deliver
 * queued Qt events.
 */
#include "qt_application.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "support/qt_application.h"

namespace qorvex::test {

namespace {

class QtEnvironment : public testing::Environment {
 public:
  void SetUp() override { QtTestApplication(); }
};

// GoogleTest takes ownership of the environment and deletes it, so nothing here may free it.
[[maybe_unused]] testing::Environment* const kQtEnvironment = testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

void WritePictureFile(const std::filesystem::path& file, int width, int height) {
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 90));
  }
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()))) << file;
}

void ProcessEvents() { QCoreApplication::processEvents(); }

}  // namespace qorvex::test
