// Reads arbitrary bytes as an MD3 file, then blends frame pairs in and out of range and reads
// tags, as drawing does: no crash, no read outside the arrays, and a model that loads keeps
// every triangle index inside its vertices.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/memory_stream.h"
#include "core/stream.h"
#include "engine/md3_model.h"

namespace qorvex::fuzz_target::md3_model {

int TestOneInput(const uint8_t* data, size_t size) {
  using namespace qorvex;
  TMemoryStream stream(data, static_cast<int64_t>(size));
  TMD3Model model;
  if (!model.LoadFromStream(stream)) {
    if (!model.IsEmpty() || model.TagCount() != 0) __builtin_trap();
    return 0;
  }
  const int32_t last = model.LastFrame;
  const int32_t pairs[][2] = {{0, 0}, {0, last}, {last, last + 1}, {-1, 1},
                              {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}};
  TMD3BlendedVertices vertices;
  for (const TMD3Surface& surface : model.Surfaces) {
    for (const auto& pair : pairs) {
      BlendMD3Frames(surface, pair[0], pair[1], 0.5f, vertices);
      if (vertices.Positions.size() != vertices.Normals.size()) __builtin_trap();
      if (model.Frames.empty()) continue;
      if (vertices.Positions.size() != static_cast<size_t>(surface.NumVerts)) __builtin_trap();
      for (const TMD3Triangle& triangle : surface.Triangles) {
        for (int32_t index : triangle) {
          if (index < 0 || static_cast<size_t>(index) >= vertices.Positions.size()) __builtin_trap();
        }
      }
    }
  }
  for (const auto& pair : pairs) {
    model.CurrentFrame = pair[0];
    for (int tag = -1; tag <= model.TagCount(); ++tag) model.CurrentTag(tag);
  }
  model.AttachModel("tag_torso", &model);
  model.Fps = 7;
  model.Advance(1.0);
  return 0;
}

}  // namespace qorvex::fuzz_target::md3_model
