/*
 * Both sides go through one helper independently, so the aspect ratio of the request may change.
 */
#include "level/reflection_texture_size.h"

#include <algorithm>

namespace qorvex {

namespace {

int32_t ClampedSide(int16_t Field, int32_t ViewPort, int32_t MaxTextureSize) {
  // The upper limits come after this floor and win over it: field 0 with viewport 1 gives 1.
  int32_t Side = std::max<int32_t>(Field, 2);
  if (ViewPort > 0) Side = std::min(Side, ViewPort);
  return std::min(Side, MaxTextureSize);
}

}  // namespace

TReflectionTextureSize ReflectionTextureSize(int16_t FieldWidth, int16_t FieldHeight, int32_t ViewPortWidth,
                                             int32_t ViewPortHeight, int32_t MaxTextureSize) {
  return {ClampedSide(FieldWidth, ViewPortWidth, MaxTextureSize),
          ClampedSide(FieldHeight, ViewPortHeight, MaxTextureSize)};
}

}  // namespace qorvex
