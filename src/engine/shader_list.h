#pragma once
// The process-wide list of GLSL shaders, looked up by name by the surfaces that link one.
// It owns its shaders. The viewer and the server create the one instance, ShaderList, at
// process start (InstallShaderListFactory); the gallery builder has none.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/process_startup.h"

namespace qorvex {

class TEngine_Shader {
 public:
  explicit TEngine_Shader(std::string name) : Name(std::move(name)) {}
  std::string Name;
};

class TEngine_ShaderList {
 public:
  // The shader whose name equals name (byte for byte); nil when there is none.
  TEngine_Shader* FindShader(std::string_view name) const;

 private:
  std::vector<std::unique_ptr<TEngine_Shader>> shaders_;
};

extern std::unique_ptr<TEngine_ShaderList> ShaderList;

// Lets startup create and free ShaderList.
void InstallShaderListFactory(TProcessStartup& startup);

}  // namespace qorvex
