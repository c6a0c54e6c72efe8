#include "engine/shader_list.h"

namespace qorvex {

std::unique_ptr<TEngine_ShaderList> ShaderList;

TEngine_Shader* TEngine_ShaderList::FindShader(std::string_view name) const {
  for (const auto& shader : shaders_) {
    if (shader->Name == name) return shader.get();
  }
  return nullptr;
}

void InstallShaderListFactory(TProcessStartup& startup) {
  startup.SetFactory(TProcessSingleton::ShaderList, OwnedSingleton(ShaderList));
}

}  // namespace qorvex
