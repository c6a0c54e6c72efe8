#pragma once
// TEngine_Shader: one GLSL program of the shader package, built on first use.
//
// Entry format (one file of the package's "Shaders\" folder, little-endian):
//   int32 version (1), name, vertex source, fragment source   (strings: int32 count, bytes)
// An entry shorter than four bytes or of another version gives a shader with empty name and
// sources; a string whose count cannot be read, or exceeds the bytes left, reads as empty.
// Sources are kept as lines (split at CR, LF or CR LF) and joined with line breaks to compile.
//
// Building. Bind builds once: both shaders are compiled, then linked; the compile and link logs
// are kept in BuildLog. A shader whose build failed is written once to standard error (name and
// log on one line) and is never rebuilt; its Bind makes program 0 current, so the surface draws
// with the fixed-function pipeline, and its setters write nothing. After a good build only
// Program is non-zero (the shader objects are deleted once attached).
//
// Ownership: the shader owns Variables and its GL objects; Lights is borrowed. GL objects are
// deleted only while a context is current: at process end the window's context is gone and
// they went with it. Main thread only; Bind and Build need the render context current.
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/stream.h"
#include "engine/shader_variables.h"
#include "level/surface_shader.h"

namespace qorvex {

inline constexpr int32_t kShaderEntryVersion = 1;
// The shader package and the folder of its entries (shader_list.h).
inline constexpr std::string_view kShaderPackageFileName = "Shaders.qSh";
inline constexpr std::string_view kShaderPackageFolder = "Shaders";

class TEngine_Shader : public TSurfaceShader {
 public:
  // Create: empty sources, variables owned by the shader.
  TEngine_Shader();
  // Destroy.
  ~TEngine_Shader() override;
  TEngine_Shader(const TEngine_Shader&) = delete;
  TEngine_Shader& operator=(const TEngine_Shader&) = delete;

  // Reads one entry (format above) from Stream's position, replacing name and sources.
  void LoadFromStream(TStream& Stream);
  // Compiles and links (deleting the objects of an earlier build); false when either failed.
  bool Build();
  void Bind() override;
  void Unbind() override;
  // True once a build linked the program.
  bool IsLinked() const { return Linked_; }

  // The surface calls, handed to Variables.
  void SetLightRoot(TLevel_RootObject* Root) override { Lights = Root; }
  void SetLights() override;
  void SetRenderValues(const TVec3d& CameraPosition, const TVec3d& CameraView, double DeltaTime,
                       double TotalTime) override;
  void SetObjectFlags(bool DoLighting, bool DoTexture1, bool DoTexture2, bool DoLightmap) override;
  void SetUserValues(int32_t Int1, int32_t Int2, double Float1, double Float2, double Float3, double Float4,
                     int32_t Int3, int32_t Int4, const TVec4d& Vec1, const TVec4d& Vec2, const TVec4d& Vec3,
                     const TVec4d& Vec4) override;
  void SetReflection(int32_t Type) override;
  void SetGeometryVectors(const TVec4d& Normal, const TVec4d& Tangent, const TVec4d& BiNormal) override;
  void SetTextureUnits(int32_t Texture1, int32_t Texture1Height, int32_t Texture1Normal, int32_t Texture1Reflect,
                       int32_t Texture1Reflect2, int32_t Texture2, int32_t Texture2Height, int32_t Texture2Normal,
                       int32_t Lightmap) override;
  void SetMatrix(std::string_view UniformName, const TMatrix4f& Matrix) override;
  bool HasTexture1Height() const override;
  bool HasTexture1Normal() const override;
  bool HasTexture1Reflect() const override;
  bool HasTexture1Reflect2() const override;
  bool HasReflecMatrix() const override;

  std::string Name;
  std::vector<std::string> VertexSource;
  std::vector<std::string> FragmentSource;
  const std::unique_ptr<TEngine_ShaderVariables> Variables;
  TLevel_RootObject* Lights = nullptr;  // the current view's light root, not owned
  GLuint VertexShader = 0;
  GLuint FragmentShader = 0;
  GLuint Program = 0;
  std::string BuildLog;  // compile and link messages of the last build

 private:
  // Deletes the GL objects that exist (only with a context current) and forgets them.
  void DeleteObjects();

  bool Linked_ = false;
};

// The lines of Text, split at CR, LF or CR LF; a break at the very end starts no further line.
std::vector<std::string> SplitSourceLines(std::string_view Text);

// True when the context offers GLSL: GL 2.0 or later with the four shader extensions (answered
// from the capabilities record, so a test override reaches it).
bool IsGLSLSupported();

}  // namespace qorvex
