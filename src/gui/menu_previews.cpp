#include "gui/menu_previews.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/gallery_texture_pool_entry.h"
#include "core/random_generator.h"
#include "gui/image_box.h"
#include "level/level.h"
#include "platform/disk_path.h"
#include "platform/text_encoding.h"

namespace qorvex {
namespace {

constexpr char kNoLevelPreview[] = "no_levelpreview";
constexpr char kNoLevelNotFound[] = "no_levelnotfound";

struct TextOrder {
  bool operator()(const std::string& A, const std::string& B) const { return TextBefore1252(A, B); }
};
using TNameSet = std::set<std::string, TextOrder>;

// Loads Name of Pool into a new texture and adds it to Box at Size; nothing when the picture is
// missing or does not decode.
void AddPicture(TDGL_Framework_ImageBox& Box, TLevel_TexturePoolEntry& Pool, const std::string& Name, TPoint Size) {
  std::unique_ptr<TglBitmap2D> Texture;
  try {
    Pool.LoadTextureToBitmap(Name, Texture, true);
  } catch (const std::exception&) {
    return;
  }
  if (Texture == nullptr) return;
  if (Size.X == 2 && Size.Y == 2) Size = {kUnknownPictureSide, kUnknownPictureSide};
  Box.Images.Add(std::move(Texture), Size.X, Size.Y);
}

// Adds the skin texture Name of SkinPool (borrowed) to Box; nothing without it.
void AddSkinPicture(TDGL_Framework_ImageBox& Box, TLevel_TexturePoolEntry* SkinPool, const char* Name) {
  TglBitmap2D* Texture = nullptr;
  if (SkinPool != nullptr && SkinPool->BindTexture(Name, Texture, true, GL_TEXTURE_2D) && Texture != nullptr) {
    Box.Images.Add(*Texture, -1, -1);
  }
}

}  // namespace

std::vector<std::string> ChooseGalleryPreviewNames(const std::vector<std::string>& Names, TRandomGenerator& Random) {
  TNameSet Chosen;
  if (Names.size() <= kGalleryPreviewPictures) {
    Chosen.insert(Names.begin(), Names.end());
  } else {
    // A package may repeat a name: the draw ends once every distinct name is in.
    const size_t Wanted = std::min(kGalleryPreviewPictures, TNameSet(Names.begin(), Names.end()).size());
    while (Chosen.size() < Wanted) Chosen.insert(Names[Random.NextBelow(static_cast<uint32_t>(Names.size()))]);
  }
  return {Chosen.begin(), Chosen.end()};
}

void ShowGalleryPreview(TDGL_Framework_ImageBox& Box, const std::string& FileName, TRandomGenerator& Random) {
  Box.Reset();
  if (FileName.empty()) return;
  TLevel_GalleryTexturePoolEntry Pool;
  // A damaged gallery shows no part of itself; its row says why.
  if (!Pool.OpenFile(DiskPath(FileName).string(), fmShareDenyNone) || Pool.Package.IsDamaged()) return;
  for (const std::string& Name : ChooseGalleryPreviewNames(Pool.TextureNames, Random)) {
    AddPicture(Box, Pool, Name, Pool.GetImageDimension(Name));
  }
}

void ShowLevelPreview(TDGL_Framework_ImageBox& Box, const std::string& FileName, TLevel_TexturePoolEntry* SkinPool) {
  Box.Reset();
  if (FileName.empty()) return;
  try {
    TLevel Level;
    Level.LoadPreview(DiskPath(FileName).string());
    if (TLevel_GalleryTexturePoolEntry* Preview = Level.Preview.get()) {
      const size_t Count = std::min(Preview->TextureNames.size(), kMaxLevelPreviewPictures);
      for (size_t Index = 0; Index < Count; ++Index) {
        const std::string& Name = Preview->TextureNames[Index];
        AddPicture(Box, *Preview, Name, Preview->GetImageDimension(Name));
      }
      Preview->Close(false, true);
    }
  } catch (const std::exception&) {
    // An unreadable map shows no preview pictures.
  }
  if (Box.Images.Count() == 0) AddSkinPicture(Box, SkinPool, kNoLevelPreview);
}

void ShowMissingLevelPreview(TDGL_Framework_ImageBox& Box, TLevel_TexturePoolEntry* SkinPool) {
  Box.Reset();
  AddSkinPicture(Box, SkinPool, kNoLevelNotFound);
}

}  // namespace qorvex
