#pragma once
// Software decoding of DXT1/DXT3/DXT5 blocks to Rgba8, for drivers without S3TC and for callers
// that need the pixels of a compressed picture.
#include "platform/picture.h"

namespace qorvex {

// `picture` must be block compressed; gives the same size as Rgba8.
Picture DecompressDxt(const Picture& picture);

}  // namespace qorvex
