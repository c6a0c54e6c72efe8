#pragma once
// The size of a mirror's reflection textures: the map's requested size, held to what the
// window can show and OpenGL can hold; and a part of such a texture.
#include <cstdint>

namespace qorvex {

struct TReflectionTextureSize {
  int32_t Width = 0;
  int32_t Height = 0;
  bool operator==(const TReflectionTextureSize&) const = default;
};

// A rectangle of a reflection texture's texels.
struct TTexelArea {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  bool operator==(const TTexelArea&) const = default;
  bool Contains(const TTexelArea& Other) const {
    return Other.X >= X && Other.Y >= Y && Other.X + Other.Width <= X + Width && Other.Y + Other.Height <= Y + Height;
  }
};

// Each side: the field raised to 2, then lowered to the viewport side when that is above 0 and
// to MaxTextureSize. Neither side of the result exceeds 32767, so W x H x 3 fits an int32.
TReflectionTextureSize ReflectionTextureSize(int16_t FieldWidth, int16_t FieldHeight, int32_t ViewPortWidth,
                                             int32_t ViewPortHeight, int32_t MaxTextureSize);

}  // namespace qorvex
