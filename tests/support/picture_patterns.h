#pragma once
// Generated pictures for tests: every pixel differs from its neighbours, so a flipped, shifted or
// mirrored decode shows up.
#include "platform/picture.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qorvex::test {

// (The picture type is named in full: the menus' preview fixture has a test::Picture of its own.)

// Red grows with x, green with y, blue mixes both, alpha (Rgba8) falls with x; Luminance8 takes
// the red ramp.
qorvex::Picture PatternPicture(int width, int height, PixelFormat format);
// A picture of one colour.
qorvex::Picture SolidPicture(int width, int height, PixelFormat format, uint8_t r, uint8_t g, uint8_t b,
                             uint8_t a = 255);

// The colours of QuarteredPicture, red, green, blue: top left, top right, bottom left, bottom
// right.
inline constexpr uint8_t kQuarterColours[4][3] = {{220, 30, 30}, {30, 200, 30}, {30, 30, 220}, {230, 220, 30}};
// An Rgb8 picture of four quarters in kQuarterColours (the top row first); with odd sides the
// lower and right quarters take the extra row and column.
qorvex::Picture QuarteredPicture(int width, int height);

// A block-compressed picture filled with deterministic noise: varied end points, both DXT1 colour
// modes, every index.
qorvex::Picture NoisyDxtPicture(PixelFormat format, int width, int height);

// A small valid PNG file: a kind of picture the texture layer must refuse.
std::vector<uint8_t> PngFile();

// The bytes of a picture file as a string, for stream and file fixtures.
std::string AsString(std::span<const uint8_t> bytes);
std::span<const uint8_t> AsBytes(const std::string& text);

}  // namespace qorvex::test
