/*
 * Drives a TBitmapListDrawer for the tests: the constructor opens a new set in the temporary
 * working file, AddPictures generates PNG files and hands over their folder, and Grab with
 * CountColour turns the drawn strip into pixel counts.
 */
#include "strip_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/resample_filter.h"
#include "qt_application.h"

namespace qorvex::test {

StripFixture::StripFixture() : strip(std::make_unique<TBitmapListDrawer>()) {
  strip->resize(800, 600);
  EXPECT_TRUE(strip->NewSet(working));
}

void StripFixture::AddPictures(int count, int width, int height) {
  // The counter gives each call a folder of its own, so a later batch does not add the earlier
  // pictures again.
  const std::filesystem::path folder = dir.path() / ("batch" + std::to_string(++batches_));
  std::filesystem::create_directory(folder);
  for (int i = 0; i < count; ++i) {
    // The padding keeps names in number order below 100: p02 sorts before p10.
    const std::string name = (i < 10 ? "p0" : "p") + std::to_string(i) + ".png";
    WritePictureFile(folder / name, width, height);
  }
  ASSERT_EQ(strip->AddPictureFiles({folder}, kResizeModeStretch, kFilterLanczos3), count);
}

QImage StripFixture::Grab() {
  strip->Redraw();
  return strip->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int StripFixture::CountColour(const QImage& image, const QRect& area, QRgb rgb, int tolerance) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (std::abs(qRed(p) - qRed(rgb)) <= tolerance && std::abs(qGreen(p) - qGreen(rgb)) <= tolerance &&
          std::abs(qBlue(p) - qBlue(rgb)) <= tolerance) {
        ++count;
      }
    }
  }
  return count;
}

}  // namespace qorvex::test
