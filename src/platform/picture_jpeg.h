#pragma once
// JPEG reader on libjpeg-turbo. Gives Luminance8 for grey pictures and Rgb8 for everything else
// (CMYK and YCCK pictures are converted, Adobe's inverted CMYK included). libjpeg's fatal errors
// become EPictureError; its warnings (corrupt or cut-off scan data) are silent, and the picture
// decodes as far as the data goes, as libjpeg fills the rest. Progressive pictures with an
// unreasonable number of scans are refused, since each scan costs a pass over the whole picture.
#include "platform/picture.h"

#include <cstdint>
#include <span>

namespace qorvex {

bool LooksLikeJpeg(std::span<const uint8_t> bytes);
Picture ReadJpeg(std::span<const uint8_t> bytes);

}  // namespace qorvex
