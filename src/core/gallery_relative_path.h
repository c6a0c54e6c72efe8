#pragma once
// Where a gallery file stands below its base folder: the engine keeps a gallery by this relative
// path, and the single-player list groups galleries by its folder part (the category).
#include <string>
#include <string_view>

namespace qorvex {

// FileName without PictureSetFolder when it begins with that folder (Windows-1252 letters
// compared without regard to case), else without as many leading characters as GalleryFolder
// has. Both folders end with "\".
std::string GalleryRelativePath(std::string_view FileName, std::string_view GalleryFolder,
                                std::string_view PictureSetFolder);
// The folder part of the relative path without its trailing "\"; empty for a file directly in
// a base folder.
std::string GalleryCategory(std::string_view FileName, std::string_view GalleryFolder,
                            std::string_view PictureSetFolder);

}  // namespace qorvex
