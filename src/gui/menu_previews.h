#pragma once
// The menus' previews into an image box: a few pictures of a gallery, and the preview pictures a
// map carries. Both clear the box first; the box owns the textures they load. Main thread, with
// the render context current.
#include <cstddef>
#include <string>
#include <vector>

namespace qorvex {

class TDGL_Framework_ImageBox;
class TLevel_TexturePoolEntry;
class TRandomGenerator;

// Pictures a gallery preview shows at most.
inline constexpr size_t kGalleryPreviewPictures = 4;
// Pictures a level preview shows at most (each may be a texture of 4096 x 4096).
inline constexpr size_t kMaxLevelPreviewPictures = 16;
// A picture whose gallery stores no dimensions (2 x 2) is laid out at this size.
inline constexpr int kUnknownPictureSide = 512;

// The names a gallery preview of a pool with Names shows, in name order: all of them below 5,
// else 4 drawn from Random among all entries, or every distinct name when there are fewer.
std::vector<std::string> ChooseGalleryPreviewNames(const std::vector<std::string>& Names, TRandomGenerator& Random);
// The gallery FileName (system path form): all its pictures when it holds fewer than 5, else 4
// drawn from Random among all entries (fewer when the gallery has fewer distinct names), shown in
// name order. An empty name, or a gallery that does not open or is damaged, leaves the box empty.
void ShowGalleryPreview(TDGL_Framework_ImageBox& Box, const std::string& FileName, TRandomGenerator& Random);
// The first kMaxLevelPreviewPictures pictures of the preview pool of the map FileName (system
// path form); when none shows, the skin texture "no_levelpreview" of SkinPool (borrowed), when it
// has one.
void ShowLevelPreview(TDGL_Framework_ImageBox& Box, const std::string& FileName, TLevel_TexturePoolEntry* SkinPool);
// The box cleared, then the skin texture "no_levelnotfound" of SkinPool (borrowed), when it has
// one: the preview of a map that is not on the disk.
void ShowMissingLevelPreview(TDGL_Framework_ImageBox& Box, TLevel_TexturePoolEntry* SkinPool);

}  // namespace qorvex
