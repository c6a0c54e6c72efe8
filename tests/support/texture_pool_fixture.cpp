/*
 * Makes the parts of a texture package held in memory: files placed in a texture's folder, a pool
 * opened on the built package, and one-colour BMP pictures as content.
 */
#include "core/memory_stream.h"
#include "support/texture_pool_fixture.h"

#include "platform/picture_writer.h"
#include "support/picture_patterns.h"

namespace qorvex::test {

PackedFile TextureFile(const std::string& texture, const std::string& name, const std::string& content) {
  // The folder is a backslash path inside the package, not a path on disk.
  return PackedFile{"textures\\" + texture, name, content, ccStored};
}

void OpenPoolFromFiles(TLevel_TexturePoolEntry& pool, const std::vector<PackedFile>& files) {
  pool.OpenStream(std::make_unique<TMemoryStream>(BuildPackage(files)));
}

std::string SolidBmp(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  return AsString(WriteBmp(SolidPicture(width, height, PixelFormat::Rgb8, r, g, b)));
}

}  // namespace qorvex::test
