#pragma once
// TextureSwitchCount: binds through TglBitmap2D::Bind that changed the texture bound to the
// active unit's target. The texture layer counts them because it alone sees every bind of a
// texture object; the developer statistics (core/engine_options.h) show and reset the count.
// Main thread only.
#include <cstdint>

namespace qorvex {

extern int32_t TextureSwitchCount;

}  // namespace qorvex
