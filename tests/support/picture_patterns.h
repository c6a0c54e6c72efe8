#pragma once
// Generated pictures for tests: every pixel differs from its neighbours, so a flipped, shifted or
// mirrored decode shows up.
#include "platform/picture.h"

#include <array>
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

// The colours of a quartered picture's quarters in reading order: top left, top right, bottom
// left, bottom right. Far apart, so that each survives JPEG and a lit, fogged wall.
inline constexpr std::array<std::array<uint8_t, 3>, 4> kQuarterColours = {
    {{220, 30, 30}, {30, 200, 40}, {40, 50, 220}, {230, 220, 40}}};
// An Rgb8 picture in four quarters of kQuarterColours (the left and top halves take the middle
// column and row of an odd side).
Picture QuarteredPicture(int width, int height);

// A block-compressed picture filled with deterministic noise: varied end points, both DXT1 colour
// modes, every index.
qorvex::Picture NoisyDxtPicture(PixelFormat format, int width, int height);

// A small valid PNG file: a kind of picture the texture layer must refuse.
std::vector<uint8_t> PngFile();

// The bytes of a picture file as a string, for stream and file fixtures.
std::string AsString(std::span<const uint8_t> bytes);
std::span<const uint8_t> AsBytes(const std::string& text);

}  // namespace qorvex::test
