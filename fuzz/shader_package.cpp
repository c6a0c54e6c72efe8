// Loads arbitrary bytes as the shader package, as the viewer's start-up does: no crash, no
// allocation beyond the entry limit (run with -malloc_limit_mb), and a list in which every named
// shader is found by its name and nothing is built.
#include <cstddef>
#include <cstdint>

#include "core/memory_stream.h"
#include "engine/shader_list.h"

namespace qorvex::fuzz_target::shader_package {

int TestOneInput(const uint8_t* data, size_t size) {
  using namespace qorvex;
  TMemoryStream stream(data, static_cast<int64_t>(size));
  TEngine_ShaderList list;
  list.LoadFromStream(stream);
  for (int i = 0; i < list.Count(); ++i) {
    const TEngine_Shader* shader = list.GetShader(i);
    if (shader == nullptr || shader->Program != 0 || shader->IsLinked()) __builtin_trap();
    const int first = list.IndexOfName(shader->Name);
    if (first < 0 || first > i || list.FindShader(shader->Name) != list.GetShader(first)) __builtin_trap();
    if (shader->Name.empty() && !(shader->VertexSource.empty() && shader->FragmentSource.empty())) __builtin_trap();
  }
  if (list.GetShader(list.Count()) != nullptr) __builtin_trap();
  return 0;
}

}  // namespace qorvex::fuzz_target::shader_package
