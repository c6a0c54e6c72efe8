#pragma once
// Texture-pool packages for tests, built through the package engine.
#include <string>
#include <vector>

#include "core/texture_pool_entry.h"
#include "support/package_fixture.h"

namespace qorvex::test {

// A file in the folder of texture `texture` ("textures\<texture>").
PackedFile TextureFile(const std::string& texture, const std::string& name, const std::string& content);
// Opens pool on an in-memory package of files (the pool owns the stream).
void OpenPoolFromFiles(TLevel_TexturePoolEntry& pool, const std::vector<PackedFile>& files);
// A small BMP picture of one colour, as file content.
std::string SolidBmp(int width, int height, uint8_t r, uint8_t g, uint8_t b);

}  // namespace qorvex::test
