/*
 * Copies what GL has drawn into a picture, and encodes pictures into image files. The two
 * functions share only the Picture type: an empty picture from ReadFramePicture makes
 * SaveFramePicture return false.
 */
#include "platform/window_picture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <exception>
#include <string_view>
#include <vector>

#include "platform/disk_path.h"
#include "platform/picture_writer.h"
#include "platform/replace_file.h"

namespace qorvex {
namespace {
constexpr int kJpegQuality = 100;
}

Picture ReadFramePicture(int32_t Width, int32_t Height) {
  Picture picture;
  if (Width <= 0 || Height <= 0) return picture;
  picture.width = Width;
  picture.height = Height;
  picture.format = PixelFormat::Rgb8;
  picture.pixels.resize(PictureByteSize(picture.format, Width, Height));

  GLint packAlignment = 4;
  GLint readBuffer = GL_BACK;
  GLint drawBuffer = GL_BACK;
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
  // The flip below counts Width * 3 bytes to a row, without padding. At width 5 that is 15 bytes,
  // which an alignment of 4 would stretch to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(static_cast<GLenum>(drawBuffer));
  glReadPixels(0, 0, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, picture.pixels.data());
  // Both settings go back to the values queried above, so later reads by other code are not
  // affected.
  glReadBuffer(static_cast<GLenum>(readBuffer));
  glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);

  // GL gives the bottom row first.
  const size_t rowBytes = static_cast<size_t>(Width) * 3;
  // Swaps rows from the outside in; with height 5 it swaps 0 with 4 and 1 with 3, and row 2 stays.
  for (int32_t top = 0, bottom = Height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(picture.pixels.begin() + static_cast<std::ptrdiff_t>(top * rowBytes),
                     picture.pixels.begin() + static_cast<std::ptrdiff_t>((top + 1) * rowBytes),
                     picture.pixels.begin() + static_cast<std::ptrdiff_t>(bottom * rowBytes));
  }
  return picture;
}

bool SaveFramePicture(const Picture& picture, const std::string& FileName, int32_t Format) {
  if (picture.empty() || (Format != 0 && Format != 1)) return false;
  try {
    // Encoding ends before the file is touched, so an exception from an encoder leaves the target
    // alone.
    const std::vector<uint8_t> bytes =
        Format == 1 ? WriteJpeg(picture, kJpegQuality) : WriteBmp(picture);
    return ReplaceFileWith(
        DiskPath(FileName),
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace qorvex
