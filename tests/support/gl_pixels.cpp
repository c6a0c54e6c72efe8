/*
 * Reads back what GL drew or stored and compares it with tolerance. Frame pixels come straight
 * from the current read buffer; texture queries bind the named texture through
 * ScopedTextureBinding for the length of the call. ReadTexture fills a TextureImage, whose At
 * supplies the texels that HoldsQuarters checks with NearRgba.
 */
#include "support/gl_pixels.h"

#include "platform/scoped_texture_binding.h"
#include "support/picture_patterns.h"

namespace qorvex::test {

std::ostream& operator<<(std::ostream& out, const Rgba& c) {
  return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

// Subtracts the smaller channel from the larger, so the difference is never negative; tolerance 0
// asks for equal colours. Alpha counts like the other channels.
bool NearRgba(const Rgba& a, const Rgba& b, int tolerance) {
  auto near = [tolerance](uint8_t x, uint8_t y) { return x > y ? x - y <= tolerance : y - x <= tolerance; };
  return near(a.r, b.r) && near(a.g, b.g) && near(a.b, b.b) && near(a.a, b.a);
}

// Writes four bytes from r onwards, so Rgba must keep r, g, b, a adjacent and in this order.
Rgba ReadFramePixel(int x, int y) {
  Rgba pixel;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel.r);
  return pixel;
}

// The caller keeps x and y inside the image. With width 4, texel (1, 2) starts at byte (2 * 4 + 1)
// * 4 = 36.
Rgba TextureImage::At(int x, int y) const {
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return Rgba{p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult HoldsQuarters(const TextureImage& texture, int tolerance) {
  const auto quarter = [](int i) {
    return Rgba{kQuarterColours[i][0], kQuarterColours[i][1], kQuarterColours[i][2], 255};
  };
  const int left = texture.width / 4, right = texture.width * 3 / 4;
  const int first = texture.height / 4, last = texture.height * 3 / 4;
  // The texel at a quarter of the height decides which way up the rows are read. If quarter 0 is
  // in neither row, the last row is taken as top and the first sample below fails. Columns are
  // never swapped, so a mirrored picture fails. A 64 x 64 texture is sampled at 16 and 48.
  const bool topFirst = NearRgba(texture.At(left, first), quarter(0), tolerance);
  const int top = topFirst ? first : last, bottom = topFirst ? last : first;
  const struct {
    int x, y, quarter;
  } samples[] = {{left, top, 0}, {right, top, 1}, {left, bottom, 2}, {right, bottom, 3}};
  for (const auto& sample : samples) {
    const Rgba texel = texture.At(sample.x, sample.y);
    if (!NearRgba(texel, quarter(sample.quarter), tolerance)) {
      return ::testing::AssertionFailure() << "quarter " << sample.quarter << " of the " << texture.width << " x "
                                           << texture.height << " texture holds " << texel;
    }
  }
  return ::testing::AssertionSuccess();
}

TextureImage ReadTexture(GLuint name, int level) {
  ScopedTextureBinding binding(name);
  TextureImage image;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &image.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &image.height);
  image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // A level without an image reports size 0 and comes back empty, with no read.
  if (!image.rgba.empty()) glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  return image;
}

GLint TextureParameter(GLuint name, GLenum parameter) {
  ScopedTextureBinding binding(name);
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
  return value;
}

GLint TextureLevelParameter(GLuint name, GLenum parameter, int level) {
  ScopedTextureBinding binding(name);
  GLint value = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, parameter, &value);
  return value;
}

}  // namespace qorvex::test
