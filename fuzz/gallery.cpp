// Opens arbitrary bytes as a gallery and reads every picture's comment and size, as the viewer
// and the menu's gallery list do: no crash, no hang, one comment line per picture. Damaged
// names, comments and sizes never raise.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/gallery_texture_pool_entry.h"
#include "core/memory_stream.h"

namespace qorvex::fuzz_target::gallery {

int TestOneInput(const uint8_t* data, size_t size) {
  using namespace qorvex;
  TLevel_GalleryTexturePoolEntry gallery;
  gallery.Package.MemoryExtractLimit = 1 << 20;
  gallery.OpenStream(std::make_unique<TMemoryStream>(data, static_cast<int64_t>(size)));
  if (gallery.Descriptions.size() != gallery.TextureNames.size()) __builtin_trap();
  for (const std::string& name : gallery.TextureNames) {
    gallery.GetDescription(name);
    gallery.GetImageDimension(name);
  }
  gallery.GetDescription("image1");
  return 0;
}

}  // namespace qorvex::fuzz_target::gallery
