#pragma once
// Model fixtures: small MD3 meshes and model packages written through the model writer, and
// pictures for skins.
#include <cstdint>
#include <string>
#include <vector>

#include "core/file_engine.h"
#include "engine/md3_writer.h"

namespace qorvex::test {

// A flat rectangle in the z = 0 plane facing +z, two triangles; one frame per rectangle given
// as (left, bottom, right, top).
struct Rect {
  float left, bottom, right, top;
};
TMD3MeshSurface RectSurface(const std::string& name, const std::vector<Rect>& frames);

// One frame of tags named tag_0, tag_1, ... with identity axes at the given origins.
std::vector<TMD3Tag> IdentityTags(const std::vector<TVec3f>& origins);

// A mesh of 2 frames, 2 tags and 2 surfaces with varied positions, normals and coordinates.
TMD3Mesh SampleMesh();

// A 4 x 4 TGA picture of one colour (exact colours, unlike JPEG).
std::string SolidTga(uint8_t r, uint8_t g, uint8_t b);

// Opens Package on the bytes of a package held in memory.
void OpenPackageBytes(TFileEngine& Package, const std::string& Bytes);

// The built demo model in the program's models folder.
std::string DemoModelPath();

}  // namespace qorvex::test
