#pragma once
// Galleries of quartered pictures (picture_patterns.h) and what a frame shows of them: a gallery
// written as the gallery builder writes one, and the regions of a frame in each quarter's colour,
// to tell whether a hung picture shows upright, unmirrored, whole and in its place.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "core/vector_math.h"
#include "platform/picture.h"
#include "support/gl_pixels.h"

namespace qorvex::test {

struct PictureSize {
  int width, height;
};

// Writes a gallery named Name with one quartered picture per size, in that order, through the
// builder's writer (scaled to power-of-two sides, JPEG, the size before scaling, a comment).
// Raises std::runtime_error when it cannot be written.
void WriteQuarteredGallery(const std::string& fileName, const std::string& name,
                           const std::vector<PictureSize>& sizes);

// A rectangle of a frame in pixels, x to the right and rows downwards from the top row; right
// and bottom are the first column and row past it.
struct PixelBox {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// The box around Points as a Width x Height frame shows them, seen through View (a camera matrix)
// with a perspective of vertical field FieldOfView (degrees) and the frame's proportions.
PixelBox BoxOnScreen(const std::vector<TVec3d>& points, const TMatrix4f& view, double fieldOfView, int width,
                     int height);

// The pixels of each quarter's colour in a frame: how many, and their bounding box.
struct QuarterRegion {
  int count = 0;
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
};
using QuarterRegions = std::array<QuarterRegion, 4>;

// The quarter whose colour c shows, however lit (each channel in proportion), or -1.
int QuarterOf(const Rgba& c);
// Pixel(x, row) gives the frame's colours, rows from the top.
QuarterRegions FindQuarters(int width, int height, const std::function<Rgba(int x, int row)>& pixel);
// The current frame buffer's lower-left width x height pixels.
QuarterRegions FindQuartersInFrame(int width, int height);
// A decoded frame (rows top-down).
QuarterRegions FindQuartersInPicture(const Picture& frame);

// Whether each quarter fills the matching quarter of Expected, its box within tolerance pixels
// on every side and most of that quarter in its colour.
testing::AssertionResult ShowsQuarteredPicture(const QuarterRegions& found, const PixelBox& expected,
                                               double tolerance);

}  // namespace qorvex::test
