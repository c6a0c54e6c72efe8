#pragma once
// Pictures of what a GL context drew: the pixels of the buffer being drawn, and their saving as
// the screenshot formats (0 BMP, 1 JPEG at quality 100).
#include <cstdint>
#include <string>

#include "platform/picture.h"

namespace qorvex {

// The width x height pixels from the lower-left corner of the current draw buffer as an Rgb8
// picture, rows top-down. Needs a current context; an empty picture for a size of 0.
Picture ReadFramePicture(int32_t Width, int32_t Height);

// Encodes picture as Format 0 (BMP) or 1 (JPEG, quality 100) and writes it to FileName (system
// path form) through a temporary file beside it. False on any failure, another format included;
// the target is then left as it was.
bool SaveFramePicture(const Picture& picture, const std::string& FileName, int32_t Format);

}  // namespace qorvex
