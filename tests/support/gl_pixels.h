#pragma once
// Reading back what a GL test drew or uploaded: frame-buffer pixels and texture levels as RGBA8,
// rows in GL order (first row at the bottom for the frame buffer, the first uploaded row for a
// texture).
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace qorvex::test {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgba& c);

// The pure colours drawing tests paint and expect, opaque; kCleared is what a test clears to.
inline constexpr Rgba kRed{255, 0, 0, 255};
inline constexpr Rgba kGreen{0, 255, 0, 255};
inline constexpr Rgba kBlue{0, 0, 255, 255};
inline constexpr Rgba kWhite{255, 255, 255, 255};
inline constexpr Rgba kBlack{0, 0, 0, 255};
inline constexpr Rgba kCleared{0, 0, 0, 0};

// True when every channel differs by at most tolerance.
bool NearRgba(const Rgba& a, const Rgba& b, int tolerance);

Rgba ReadFramePixel(int x, int y);

struct TextureImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4
  Rgba At(int x, int y) const;
};
// Whether the texture holds the quarters of test::QuarteredPicture, each sampled at its middle
// within tolerance: its columns in their order and its rows together (the first uploaded row may
// be the picture's top or its bottom: which one is the picture layer's to say).
::testing::AssertionResult HoldsQuarters(const TextureImage& texture, int tolerance);

// Level `level` of the 2D texture `name` (bound for the call, binding restored afterwards).
TextureImage ReadTexture(GLuint name, int level = 0);
// One integer texture parameter or level parameter of the 2D texture `name`.
GLint TextureParameter(GLuint name, GLenum parameter);
GLint TextureLevelParameter(GLuint name, GLenum parameter, int level = 0);

}  // namespace qorvex::test
