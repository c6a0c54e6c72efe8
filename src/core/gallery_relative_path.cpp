/*
 * Cuts a base folder off a file name by length, then cuts what remains at its last backslash to
 * get the category.
 */
#include "core/gallery_relative_path.h"

#include <algorithm>

#include "platform/text_encoding.h"

namespace qorvex {

std::string GalleryRelativePath(std::string_view FileName, std::string_view GalleryFolder,
                                std::string_view PictureSetFolder) {
  const bool InUserFolder = FileName.size() >= PictureSetFolder.size() &&
                            SameText1252(FileName.substr(0, PictureSetFolder.size()), PictureSetFolder);
  // Only the length of GalleryFolder counts here; the min keeps substr from throwing when the name
  // is shorter.
  const size_t Skip = InUserFolder ? PictureSetFolder.size() : std::min(GalleryFolder.size(), FileName.size());
  return std::string(FileName.substr(Skip));
}

std::string GalleryCategory(std::string_view FileName, std::string_view GalleryFolder,
                            std::string_view PictureSetFolder) {
  std::string Relative = GalleryRelativePath(FileName, GalleryFolder, PictureSetFolder);
  const size_t Separator = Relative.rfind('\\');
  // "Sea\Old\a.qtp" leaves "Sea\Old"; without a backslash nothing is left.
  Relative.resize(Separator == std::string::npos ? 0 : Separator);
  return Relative;
}

}  // namespace qorvex
