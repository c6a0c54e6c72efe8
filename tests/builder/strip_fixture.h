#pragma once
// A picture strip of 800 x 600 with a new set in a temporary working file, and generated picture
// files to add to it.
#include <QImage>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "builder/bitmap_list_drawer.h"
#include "support/temp_dir.h"

namespace qorvex::test {

class StripFixture {
 public:
  StripFixture();

  // Writes count pictures "p<nn>.png" of width x height into a new folder and adds them.
  void AddPictures(int count, int width = 48, int height = 32);
  // The strip as drawn now.
  QImage Grab();
  // Pixels of area whose colour is near rgb.
  static int CountColour(const QImage& image, const QRect& area, QRgb rgb, int tolerance = 40);

  TempDir dir;
  std::string working = dir.file("tmp0001.dat");
  std::unique_ptr<TBitmapListDrawer> strip;

 private:
  int batches_ = 0;
};

}  // namespace qorvex::test
