#pragma once
// The previews of "Game Options", without Qt: the chosen map's header text and first preview
// picture, and the chosen gallery's pictures one at a time.
//
// Both read files the operator may have been sent: a header the reader refuses or a damaged
// package gives an empty text; a picture that does not decode is no picture.
#include <string>

#include "core/gallery_texture_pool_entry.h"
#include "platform/picture.h"

namespace qorvex {

// A gallery picture shown at most this long on its longer side.
inline constexpr int kGalleryPreviewSide = 512;

struct TMapPreview {
  // Name + " [" + frame count + " frames]", a line break, "Author: " + author, an empty line,
  // the description; empty when the header is refused.
  std::string Text;
  Picture FirstPicture;  // empty without a preview
};

// MapFile: a disk path.
TMapPreview LoadMapPreview(const std::string& MapFile);

struct TPreviewSize {
  int Width = 0;
  int Height = 0;
};

// The stored size limited to kGalleryPreviewSide on the longer side; the shorter side becomes
// Round(shorter / longer * 512), in single precision as the system computes it, at least 1.
TPreviewSize GalleryPreviewSize(int Width, int Height);

class TGalleryPreview {
 public:
  // Opens the gallery FileName (relative to the program gallery folder, else to the user
  // picture-set folder) and shows a random picture of it (the process's generator); an empty or
  // unknown name shows nothing.
  void Choose(const std::string& FileName);
  // Step by one and wrap around; nothing for a gallery without pictures.
  void Next();
  void Prev();

  int Index() const { return index_; }
  int Count() const { return pool_.TextureCount(); }
  // "Image " + (index + 1) + " of " + count; empty without pictures.
  std::string StatusText() const;
  // The picture at Index as decoded (empty when it does not decode), and the size it is shown
  // at: its stored size (the size before the gallery scaled it to power-of-two sides), limited.
  const Picture& Shown() const { return picture_; }
  TPreviewSize ShownSize() const { return shownSize_; }

 private:
  void Load();

  TLevel_GalleryTexturePoolEntry pool_;
  int index_ = 0;
  Picture picture_;
  TPreviewSize shownSize_;
};

}  // namespace qorvex
