// Writes seed MD3 files for fuzz_md3_model into the folder given as the first argument: meshes
// from the model writer (no frames, one frame, frames with tags and two surfaces) and the parts
// of the built demo model when the build has made it (bin/Data/Models/Monkey.qMd beside the
// fuzz folder).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/memory_stream.h"
#include "core/stream.h"
#include "engine/md3_writer.h"

namespace qorvex::fuzz_seeds::md3_model {

namespace {

using namespace qorvex;

TMD3MeshSurface Fan(const std::string& name, int frames, int corners) {
  TMD3MeshSurface surface;
  surface.Name = name;
  surface.Shaders = {name};
  for (int i = 0; i < corners; ++i) surface.TexCoords.push_back({i * 0.25f, 1 - i * 0.125f});
  for (int i = 1; i + 1 < corners; ++i) surface.Triangles.push_back({0, i, i + 1});
  for (int frame = 0; frame < frames; ++frame) {
    std::vector<TVec3f> positions, normals;
    for (int i = 0; i < corners; ++i) {
      const float a = 0.8f * i + frame;
      positions.push_back({10 * std::cos(a), 10 * std::sin(a), frame * 2.0f});
      normals.push_back({std::cos(a), std::sin(a), 0});
    }
    surface.Positions.push_back(positions);
    surface.Normals.push_back(normals);
  }
  return surface;
}

TMD3Mesh Mesh(int frames, int tags, int surfaces) {
  TMD3Mesh mesh;
  mesh.Name = "seed";
  mesh.NumFrames = frames;
  mesh.NumTags = tags;
  for (int i = 0; i < frames * tags; ++i) {
    TMD3Tag tag;
    tag.Name = i % tags == 0 ? "tag_torso" : "tag_head";
    tag.Origin = {static_cast<float>(i), 0, 1};
    tag.Axis = {TVec3f{1, 0, 0}, TVec3f{0, 1, 0}, TVec3f{0, 0, 1}};
    mesh.Tags.push_back(tag);
  }
  for (int s = 0; s < surfaces; ++s) mesh.Surfaces.push_back(Fan("s" + std::to_string(s), frames, 3 + s));
  return mesh;
}

void Save(const std::string& path, const std::string& bytes) { TMemoryStream(bytes).SaveToFile(path); }

}  // namespace

int Main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds md3_model FOLDER\n");
    return 1;
  }
  const std::string folder = argv[1];
  Save(folder + "/empty.md3", WriteMD3(Mesh(0, 0, 0)));
  Save(folder + "/still.md3", WriteMD3(Mesh(1, 1, 1)));
  Save(folder + "/animated.md3", WriteMD3(Mesh(2, 2, 2)));
  const auto demo = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "bin/Data/Models/Monkey.qMd";
  for (const TModelPackageFile& file : ReadModelPackage(demo.string())) {
    if (file.Folder == "model") Save(folder + "/demo_" + file.Name, file.Content);
  }
  return 0;
}

}  // namespace qorvex::fuzz_seeds::md3_model
