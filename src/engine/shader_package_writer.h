#pragma once
// The writing side of the shader package (shader_list.h, shader.h): entries and whole packages,
// for the content builder, the test fixtures and the fuzz seeds. The programs only read shaders.
#include <string>
#include <vector>

namespace qorvex {

struct TShaderSource {
  std::string Name;
  std::string VertexSource;
  std::string FragmentSource;
};

// One entry: version 1, then name, vertex and fragment source as int32-counted strings.
std::string ShaderEntryBytes(const TShaderSource& Shader);

// One file of the package's shader folder, its content given as bytes (also malformed ones).
struct TShaderPackageFile {
  std::string Name;
  std::string Content;
};

// The bytes of a package whose folder "Shaders" holds Files in the order given.
std::string ShaderPackageBytes(const std::vector<TShaderPackageFile>& Files);
// A package file (system path, replaced only once complete) holding one entry per shader, each
// as a file named after its shader, in the order given. Raises EStreamError when it cannot be
// written or two shaders share a name.
void SaveShaderPackage(const std::string& FileName, const std::vector<TShaderSource>& Shaders);

}  // namespace qorvex
