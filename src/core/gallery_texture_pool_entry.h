#pragma once
// TLevel_GalleryTexturePoolEntry: a texture pool opened as a gallery ("Picture Set", ".qtp"):
// every picture folder may also hold its comment ("DESCRIPTION", trimmed when read) and the size
// of the picture before it was scaled for the gallery ("IMAGEDIMENSION": int32 width, int32
// height; 2 x 2 when missing). See texture_pool_layout.h for the whole layout.
//
// Descriptions holds one line per picture, "<texture name>=<comment>", in picture order. It is
// rebuilt on every open (an open that fails gives an empty list) and kept until the next one;
// closing the pool leaves it. A gallery object belongs to one thread; list threads open their
// own.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/point.h"
#include "core/texture_pool_entry.h"

namespace qorvex {

class TLevel_GalleryTexturePoolEntry : public TLevel_TexturePoolEntry {
 public:
  std::vector<std::string> Descriptions;

  // The inherited open, then ReadDescriptions, also when opening failed.
  bool OpenFile(const std::string& fileName, int ShareMode = fmShareDenyNone) override;
  void OpenStream(std::unique_ptr<TStream> Stream) override;

  // Rebuilds Descriptions from the package: for each texture name, the trimmed "DESCRIPTION" of
  // its folder (of the root when the folder does not exist), empty when there is none.
  void ReadDescriptions();
  // The comment ReadDescriptions gives the picture Name: the trimmed "DESCRIPTION" of its folder
  // (of the root when the folder does not exist); empty when missing or unreadable.
  std::string ReadComment(const std::string& Name) const;
  // The comment of the first line whose part before the first "=" equals Name without regard to
  // case (Windows-1252 letters); empty when there is none.
  std::string GetDescription(const std::string& Name) const;
  // (2, 2), overwritten by up to the first 8 bytes of the picture folder's "IMAGEDIMENSION" in the
  // order width, height (a shorter file replaces only the bytes it has). The pool must be open.
  TPoint GetImageDimension(const std::string& Name) const;
};

}  // namespace qorvex
