#pragma once
// TBitmapList: the ordered, owned entries of the picture strip. The strip keeps two lists index
// for index: the pictures (size of the file as loaded, comment, name in the package; the encoded
// picture only until its preview exists) and their previews (the preview JPEG, its size and
// where it was last drawn).
#include <QByteArray>
#include <QRect>
#include <memory>
#include <string>
#include <vector>

namespace qorvex {

struct TBitmapListEntry {
  QByteArray Bitmap;  // encoded picture (JPEG); empty once no longer needed
  int Width = 0;
  int Height = 0;
  std::string Comment;      // Windows-1252
  std::string TextureName;  // "Image<n>"
  bool Selected = false;
  QRect HitRect;  // upper (picture) half of the preview as last drawn
};

class TBitmapList {
 public:
  // Appends an entry holding a copy of bitmap; comment and name empty, not selected.
  TBitmapListEntry* Add(const QByteArray& bitmap, int width, int height);
  void Clear() { entries_.clear(); }
  void Delete(int index);
  int Count() const { return static_cast<int>(entries_.size()); }
  // nil when index is out of range.
  TBitmapListEntry* Get(int index) const;
  // The first selected entry; -1 when none is.
  int SelectedIndex() const;
  // Selects index, the last entry for an index past the end, the first for a negative one;
  // every other entry is deselected.
  void Select(int index);

 private:
  std::vector<std::unique_ptr<TBitmapListEntry>> entries_;
};

}  // namespace qorvex
