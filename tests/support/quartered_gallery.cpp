/*
 * Writes galleries of four-coloured pictures and checks where those colours land in a rendered or
 * decoded frame. The expected place comes from projecting the picture's corner points to a pixel
 * box. The seen place comes from classifying each pixel by hue and gathering a count and bounding
 * box per quarter. Both sides count rows from the top, with right and bottom exclusive, so the
 * final check can compare them directly. Reading from the frame buffer needs a current GL context.
 */
#include "support/quartered_gallery.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "builder/gallery_picture.h"
#include "builder/gallery_writer.h"
#include "platform/gl_projection.h"
#include "support/picture_patterns.h"

namespace qorvex::test {

namespace {

// Brightest channel below which a pixel counts as no quarter's; how far (of 255) each channel
// may lie from the quarter's colour scaled to the same brightest channel.
constexpr int kDarkest = 40;
constexpr int kHueTolerance = 60;
// Share of a quarter's expected area that must show its colour: edges blur by a pixel.
constexpr double kMinimumFill = 0.7;

}  // namespace

// Each step of the writer is checked and turned into an exception, so a test cannot go on with a
// half-made gallery.
void WriteQuarteredGallery(const std::string& fileName, const std::string& name,
                           const std::vector<PictureSize>& sizes) {
  TGalleryWriter gallery;
  if (!gallery.CreatePool(fileName)) throw std::runtime_error("cannot create " + fileName);
  for (size_t i = 0; i < sizes.size(); ++i) {
    const std::string comment = "Quarters " + std::to_string(sizes[i].width) + " x " + std::to_string(sizes[i].height);
    if (AddGalleryPicture(gallery, QuarteredPicture(sizes[i].width, sizes[i].height), comment).empty())
      throw std::runtime_error("cannot add picture " + std::to_string(i) + " to " + fileName);
  }
  if (!gallery.SetPoolName(name) || !gallery.Compact()) throw std::runtime_error("cannot save " + fileName);
}

PixelBox BoxOnScreen(const std::vector<TVec3d>& points, const TMatrix4f& view, double fieldOfView, int width,
                     int height) {
  TGLMatrix4d projection{};
  PerspectiveMatrix(fieldOfView, static_cast<double>(width) / height, 0.1, 100, projection);
  TMatrix4d modelView{};
  std::copy(view.begin(), view.end(), modelView.begin());
  // The box starts inside out so that the first projected point sets all four sides. If no point
  // can be projected it stays that way, with left greater than right.
  PixelBox box{1e9, 1e9, -1e9, -1e9};
  for (const TVec3d& point : points) {
    TVec3d window{};
    if (!ProjectToWindow(point, modelView, projection, {0, 0, width, height}, window)) continue;
    box.left = std::min(box.left, window.x);
    box.right = std::max(box.right, window.x);
    // Window heights count from the bottom edge and rows from the top: in a frame 480 high, y 400
    // becomes row 80.
    box.top = std::min(box.top, height - window.y);
    box.bottom = std::max(box.bottom, height - window.y);
  }
  return box;
}

int QuarterOf(const Rgba& c) {
  // By hue, not brightness: the wall's light and the fog scale the colours.
  const int top = std::max({c.r, c.g, c.b});
  // Besides dropping pixels too dark to have a clear hue, this keeps top above zero for the scaled
  // comparison below.
  if (top < kDarkest) return -1;
  for (size_t q = 0; q < kQuarterColours.size(); ++q) {
    const auto& k = kQuarterColours[q];
    const int keyTop = std::max({k[0], k[1], k[2]});
    // Cross-multiplying compares the two colours at equal brightness without dividing. Against a
    // key of (255, 0, 0), a pixel (100, 20, 0) has top 100 and may differ by 60 * 100 * 255 / 255
    // = 6000; its green differs by 20 * 255 = 5100 and passes, while a green of 24 gives 6120 and
    // fails.
    if (std::abs(c.r * keyTop - k[0] * top) <= kHueTolerance * top * keyTop / 255 &&
        std::abs(c.g * keyTop - k[1] * top) <= kHueTolerance * top * keyTop / 255 &&
        std::abs(c.b * keyTop - k[2] * top) <= kHueTolerance * top * keyTop / 255) {
      return static_cast<int>(q);
    }
  }
  return -1;
}

// Classifies the whole frame first, because the second pass looks at the neighbours of each pixel.
QuarterRegions FindQuarters(int width, int height, const std::function<Rgba(int x, int row)>& pixel) {
  std::vector<int> quarter(static_cast<size_t>(width) * height);
  for (int row = 0; row < height; ++row)
    for (int x = 0; x < width; ++x) quarter[static_cast<size_t>(row) * width + x] = QuarterOf(pixel(x, row));
  auto at = [&](int x, int row) {
    // Outside the frame there is no quarter, so a pixel on the border needs its inner neighbour to
    // match.
    return x < 0 || row < 0 || x >= width || row >= height ? -1 : quarter[static_cast<size_t>(row) * width + x];
  };
  QuarterRegions found;
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      const int q = at(x, row);
      // Not a line one pixel thin: where two quarters meet, filtering mixes their colours, and
      // red beside green makes a seam of yellow.
      if (q < 0 || (at(x - 1, row) != q && at(x + 1, row) != q) || (at(x, row - 1) != q && at(x, row + 1) != q))
        continue;
      QuarterRegion& r = found[static_cast<size_t>(q)];
      ++r.count;
      r.left = std::min(r.left, x);
      // One past the pixel, to keep the side exclusive: columns 3 to 7 give left 3 and right 8.
      r.right = std::max(r.right, x + 1);
      r.top = std::min(r.top, row);
      r.bottom = std::max(r.bottom, row + 1);
    }
  }
  return found;
}

QuarterRegions FindQuartersInFrame(int width, int height) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return FindQuarters(width, height, [&](int x, int row) {
    // glReadPixels delivers the bottom row first, so row 0 of a frame 480 high is read from buffer
    // row 479.
    const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - row) * width + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
  });
}

QuarterRegions FindQuartersInPicture(const Picture& frame) {
  const size_t channels = FormatUnitBytes(frame.format);
  return FindQuarters(frame.width, frame.height, [&](int x, int row) {
    // Rows are taken as unpadded, and the first three bytes of a pixel as red, green and blue.
    const uint8_t* p = &frame.pixels[(static_cast<size_t>(row) * frame.width + x) * channels];
    return Rgba{p[0], p[1], p[2], 255};
  });
}

testing::AssertionResult ShowsQuarteredPicture(const QuarterRegions& found, const PixelBox& expected,
                                               double tolerance) {
  static const char* const kNames[4] = {"top left", "top right", "bottom left", "bottom right"};
  const double midX = (expected.left + expected.right) / 2, midY = (expected.top + expected.bottom) / 2;
  std::ostringstream failures;
  for (size_t q = 0; q < found.size(); ++q) {
    // Even indices are the left half and indices below 2 the top half, so quarter 2 runs from left
    // to midX and from midY to bottom.
    const PixelBox want{q % 2 == 0 ? expected.left : midX, q < 2 ? expected.top : midY,
                        q % 2 == 0 ? midX : expected.right, q < 2 ? midY : expected.bottom};
    const QuarterRegion& got = found[q];
    const double area = (want.right - want.left) * (want.bottom - want.top);
    const bool placed = got.count > 0 && std::abs(got.left - want.left) <= tolerance &&
                        std::abs(got.right - want.right) <= tolerance && std::abs(got.top - want.top) <= tolerance &&
                        std::abs(got.bottom - want.bottom) <= tolerance;
    // The box alone could be stretched by a few stray pixels, so the count matters too: a quarter
    // of 100 x 80 pixels needs at least 5600 in its colour.
    if (!placed || got.count < kMinimumFill * area) {
      failures << "\n  " << kNames[q] << " quarter: " << got.count << " pixels in x " << got.left << ".." << got.right
               << ", rows " << got.top << ".." << got.bottom << "; expected x " << want.left << ".." << want.right
               << ", rows " << want.top << ".." << want.bottom << " (" << area << " pixels)";
    }
  }
  // Failures are gathered over all quarters before reporting, so one message shows the whole
  // misplacement.
  const std::string text = failures.str();
  if (text.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the picture is not shown in its place:" << text;
}

}  // namespace qorvex::test
