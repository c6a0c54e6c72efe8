/*
 * Builds the two previews without keeping files open for the map: a map file is read once into a
 * text and a picture, while a gallery stays open in pool_ so its pictures can be stepped through.
 * Choose, Next and Prev each settle index_ first and then call Load, which decodes that one
 * picture and works out its display size. A picture that fails to decode leaves the rest of the
 * preview usable.
 */
#include "serverui/server_previews.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "core/folders.h"
#include "core/integer_rounding.h"
#include "core/random_generator.h"
#include "level/level.h"
#include "platform/disk_path.h"

namespace qorvex {

namespace {

// The header's value that map lists show as the frame count.
constexpr size_t kFrameCountParam = 2;

}  // namespace

TMapPreview LoadMapPreview(const std::string& MapFile) {
  TMapPreview Preview;
  TLevel Level;
  // A header that loads but reports damage counts as refused too, so the caller gets an empty text
  // and no picture.
  if (!Level.LoadHeader(MapFile) || !Level.HeaderDamage.empty()) return Preview;
  Preview.Text = Level.Name + " [" + std::to_string(Level.LevelParams[kFrameCountParam]) +
                 " frames]\nAuthor: " + Level.Author + "\n\n" + Level.Description;
  Level.LoadPreview(MapFile);
  try {
    // Text is already filled in here, so a picture that throws costs only the picture.
    if (Level.Preview) Level.Preview->LoadPictureByIndex(Preview.FirstPicture, 0);
  } catch (const std::exception&) {
    Preview.FirstPicture = {};  // a damaged picture is no picture
  }
  return Preview;
}

// 1024 x 768 becomes 512 x 384, since 768 / 1024 * 512 = 384; 300 x 200 already fits and is
// returned unchanged.
TPreviewSize GalleryPreviewSize(int Width, int Height) {
  if (Width <= kGalleryPreviewSide && Height <= kGalleryPreviewSide) return {Width, Height};
  const auto Scaled = [](int Shorter, int Longer) {
    const float Side = static_cast<float>(Shorter) / static_cast<float>(Longer) *
                       static_cast<float>(kGalleryPreviewSide);
    // For 2048 x 1 the shorter side is 0.25, which rounds to 0 and is raised to 1.
    return std::max(1, static_cast<int>(RoundToInt64(Side)));  // a sliver stays visible
  };
  if (Width >= Height) return {kGalleryPreviewSide, Scaled(Height, Width)};
  return {Scaled(Width, Height), kGalleryPreviewSide};
}

void TGalleryPreview::Choose(const std::string& FileName) {
  pool_.Close(false, true);
  picture_ = {};
  shownSize_ = {};
  index_ = 0;
  if (FileName.empty()) return;
  // The program's folder is tried first and the search stops at the first match, so it hides a
  // user gallery of the same name.
  for (const std::string* Folder : {&GalleriesFolder, &UserGalleriesFolder}) {
    const std::filesystem::path File = DiskPath(*Folder + FileName);
    std::error_code Error;
    if (std::filesystem::is_regular_file(File, Error)) {
      pool_.OpenFile(File.string());
      break;
    }
  }
  if (Count() == 0) return;
  index_ = static_cast<int>(RandomGenerator.NextBelow(static_cast<uint32_t>(Count())));
  Load();
}

// A gallery without pictures has nothing to step through (the wrap would divide by 0).
void TGalleryPreview::Next() {
  if (Count() == 0) return;
  index_ = (index_ + 1) % Count();
  Load();
}

void TGalleryPreview::Prev() {
  if (Count() == 0) return;
  // Adding Count() before subtracting keeps the dividend from going negative: from index 0 of 5,
  // (0 + 5 - 1) % 5 gives 4.
  index_ = (index_ + Count() - 1) % Count();
  Load();
}

std::string TGalleryPreview::StatusText() const {
  if (Count() == 0) return {};
  return "Image " + std::to_string(index_ + 1) + " of " + std::to_string(Count());
}

// Needs index_ within 0 to Count() - 1, because it also indexes TextureNames. On a failed decode
// the picture stays empty and the shown size 0 x 0, but index_ and the status text still count it.
void TGalleryPreview::Load() {
  picture_ = {};
  shownSize_ = {};
  try {
    pool_.LoadPictureByIndex(picture_, index_);
  } catch (const std::exception&) {
    picture_ = {};
  }
  if (picture_.empty()) return;
  const TPoint Stored = pool_.GetImageDimension(pool_.TextureNames[static_cast<size_t>(index_)]);
  // A stored size that is no size (a damaged gallery) shows the picture as decoded.
  shownSize_ = Stored.X > 0 && Stored.Y > 0 ? GalleryPreviewSize(Stored.X, Stored.Y)
                                            : GalleryPreviewSize(picture_.width, picture_.height);
}

}  // namespace qorvex
