#pragma once
// TDGL_Framework_ImageList: the pictures of an image box, in order, each a 2D texture with the
// size the box lays it out by.
//
// Ownership: an owned texture (a preview the pages loaded) belongs to the list and is freed by
// Clear; a borrowed one (a skin texture, such as the menus' "no_levelpreview") belongs to its
// texture list, which the menus keep for longer than any image box shows it.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gl_bitmap_2d.h"

namespace qorvex {

struct TDGL_Framework_ImageListEntry {
  int32_t Width = 0;
  int32_t Height = 0;
  bool Owned = false;
  // Owned: held by the list until Clear. Borrowed: a skin texture, which the menus' texture list
  // keeps for longer than any image box shows it.
  TglBitmap2D* Texture = nullptr;
};

class TDGL_Framework_ImageList {
 public:
  TDGL_Framework_ImageList() = default;
  TDGL_Framework_ImageList(const TDGL_Framework_ImageList&) = delete;
  TDGL_Framework_ImageList& operator=(const TDGL_Framework_ImageList&) = delete;
  ~TDGL_Framework_ImageList() { Clear(); }

  // Appends an owned texture and returns its index. A Width or Height of -1 takes the texture's
  // own size; a size not above 0 then becomes 256. Nil adds nothing and gives -1.
  int32_t Add(std::unique_ptr<TglBitmap2D> Texture, int32_t Width, int32_t Height);
  // The same for a borrowed texture, which must outlive its entry.
  int32_t Add(TglBitmap2D& Texture, int32_t Width, int32_t Height);
  // Frees the owned textures and empties the list.
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(Entries_.size()); }
  // Nil when out of range.
  const TDGL_Framework_ImageListEntry* GetEntry(int32_t Index) const;

 private:
  int32_t Append(TglBitmap2D& Texture, int32_t Width, int32_t Height, bool Owned);

  std::vector<TDGL_Framework_ImageListEntry> Entries_;
  std::vector<std::unique_ptr<TglBitmap2D>> OwnedTextures_;
};

}  // namespace qorvex
