#pragma once
// TEngine_ShaderList: the process-wide list of GLSL shaders, loaded from the shader package
// "Shaders.qSh" and looked up by name by surfaces and post filters.
//
// Package: a package (core/file_engine.h) whose root holds the folder "Shaders"; each file of
// that folder is one shader entry (shader.h), read in the folder's file order. Loading replaces
// the list; a package without that folder gives an empty list. Each entry is extracted into
// memory with a limit of kShaderEntryExtractLimit bytes; an entry above it, or one that cannot
// be extracted, reads as a shader without name and sources, as a short entry does.
//
// It owns its shaders. The viewer and the server create the one instance, ShaderList, at process
// start (InstallShaderListFactory), which is then also the level's surface shader source; the
// gallery builder has none. Names compare byte for byte.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/process_startup.h"
#include "core/stream.h"
#include "engine/shader.h"
#include "level/surface_shader.h"

namespace qorvex {

inline constexpr int64_t kShaderEntryExtractLimit = int64_t{16} << 20;

class TEngine_ShaderList : public TSurfaceShaderSource {
 public:
  // Appends and returns a new empty shader.
  TEngine_Shader* Add();
  void Clear();
  int Count() const { return static_cast<int>(shaders_.size()); }
  // The index of the first shader named Name (case counts); -1 when none.
  int IndexOfName(std::string_view Name) const;
  // Nil when Index is out of range.
  TEngine_Shader* GetShader(int Index) const;
  // The first shader named Name; nil when none.
  TEngine_Shader* FindShader(std::string_view Name) const override;

  // Reads the whole file (a path in the system's form) and loads it; a file that cannot be read
  // leaves the list as it was.
  void LoadFromFile(const std::string& FileName);
  // Loads the package held by Stream from its position, replacing the list.
  void LoadFromStream(TStream& Stream);

 private:
  std::vector<std::unique_ptr<TEngine_Shader>> shaders_;
};

extern std::unique_ptr<TEngine_ShaderList> ShaderList;

// Lets startup create and free ShaderList; the new list becomes the surface shader source and
// is removed as that before it is freed.
void InstallShaderListFactory(TProcessStartup& startup);

}  // namespace qorvex
