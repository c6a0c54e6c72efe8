#pragma once
// The sizes pictures take in a gallery: every side a power of two, so that any graphics card can
// use the picture as a texture, and at most 512. Each side is sized on its own; the aspect ratio
// is not kept.
namespace qorvex {

inline constexpr int kTextureSizes[] = {2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096};
inline constexpr int kMaxGallerySide = 512;

// The entry of kTextureSizes nearest to length; of two equally near entries the smaller. With
// roundUp an entry smaller than length becomes the next larger one (never past 4096).
int NearestTextureSize(int length, bool roundUp);
// NearestTextureSize(length, false), at most kMaxGallerySide.
int TextureSide(int length);

}  // namespace qorvex
