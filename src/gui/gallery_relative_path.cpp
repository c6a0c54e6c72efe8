/*
 * Cuts the gallery folder off a file name and takes the category from the subfolders that remain.
 */
#include "gui/gallery_relative_path.h"

#include <algorithm>

#include "platform/text_encoding.h"

namespace qorvex {

std::string GalleryRelativePath(std::string_view FileName, std::string_view GalleriesFolder,
                                std::string_view UserGalleriesFolder) {
  const bool InUserFolder = FileName.size() >= UserGalleriesFolder.size() &&
                            SameText1252(FileName.substr(0, UserGalleriesFolder.size()), UserGalleriesFolder);
  // Outside the user folder the name is cut by the length of GalleriesFolder without comparing the
  // two. The minimum keeps substr from throwing on a shorter name.
  const size_t Skip = InUserFolder ? UserGalleriesFolder.size() : std::min(GalleriesFolder.size(), FileName.size());
  return std::string(FileName.substr(Skip));
}

std::string GalleryCategory(std::string_view FileName, std::string_view GalleriesFolder,
                            std::string_view UserGalleriesFolder) {
  std::string Relative = GalleryRelativePath(FileName, GalleriesFolder, UserGalleriesFolder);
  const size_t Separator = Relative.rfind('\\');
  // "Cats\Big\a.txt" gives "Cats\Big"; a file directly in the folder gives an empty category.
  Relative.resize(Separator == std::string::npos ? 0 : Separator);
  return Relative;
}

}  // namespace qorvex
