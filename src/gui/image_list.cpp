/*
 * Keeps the entries of an image box in index order and, beside them, the owned textures to be
 * freed. Both Add overloads end in Append, so an entry points to its texture in the same way
 * whoever owns it.
 */
#include "gui/image_list.h"

#include <utility>

namespace qorvex {

namespace {

int32_t EntrySize(int32_t Asked, int32_t Own) {
  const int32_t Size = Asked == -1 ? Own : Asked;
  return Size > 0 ? Size : 256;
}

}  // namespace

int32_t TDGL_Framework_ImageList::Add(std::unique_ptr<TglBitmap2D> Texture, int32_t Width, int32_t Height) {
  if (Texture == nullptr) return -1;
  // Taken before the move empties Texture; the bitmap stays at this address even when
  // OwnedTextures_ grows.
  TglBitmap2D& Added = *Texture;
  OwnedTextures_.push_back(std::move(Texture));
  return Append(Added, Width, Height, true);
}

int32_t TDGL_Framework_ImageList::Add(TglBitmap2D& Texture, int32_t Width, int32_t Height) {
  return Append(Texture, Width, Height, false);
}

int32_t TDGL_Framework_ImageList::Append(TglBitmap2D& Texture, int32_t Width, int32_t Height, bool Owned) {
  Entries_.push_back({EntrySize(Width, Texture.Width()), EntrySize(Height, Texture.Height()), Owned, &Texture});
  return Count() - 1;
}

void TDGL_Framework_ImageList::Clear() {
  Entries_.clear();
  OwnedTextures_.clear();
}

const TDGL_Framework_ImageListEntry* TDGL_Framework_ImageList::GetEntry(int32_t Index) const {
  // The pointer holds only until the next Add or Clear.
  return Index >= 0 && Index < Count() ? &Entries_[static_cast<size_t>(Index)] : nullptr;
}

}  // namespace qorvex
