// Fuzz target for the picture readers (DDS, TGA, JPEG, BMP) and what the texture layer does with
// a decoded picture before upload: DXT decoding and quality scaling.
#include "platform/dxt_decoder.h"
#include "platform/picture_reader.h"
#include "platform/picture_scale.h"

#include <cstddef>
#include <cstdint>

namespace qorvex::fuzz_target::picture {

int TestOneInput(const uint8_t* data, size_t size) {
  try {
    qorvex::Picture picture = qorvex::ReadPicture({data, size});
    if (qorvex::IsBlockCompressed(picture.format)) picture = qorvex::DecompressDxt(picture);
    // Scaling cost grows with the picture; small ones cover the code.
    if (int64_t{picture.width} * picture.height <= 256 * 256) qorvex::ApplyQuality(picture, 0.3f, 64);
  } catch (const qorvex::EPictureError&) {
  }
  return 0;
}

}  // namespace qorvex::fuzz_target::picture
