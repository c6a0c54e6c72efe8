/*
 * Serializes shaders into entries and packs them into one shader folder, in memory or on disk.
 * SaveShaderPackage chains the other two functions: each shader becomes an entry, then all entries
 * become the package.
 */
#include "engine/shader_package_writer.h"

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "engine/md3_writer.h"
#include "engine/shader.h"
#include "platform/disk_path.h"

namespace qorvex {

std::string ShaderEntryBytes(const TShaderSource& Shader) {
  TMemoryStream bytes;
  TStreamWriter writer(bytes);
  // This field order is the file format: TEngine_Shader::LoadFromStream must change together with
  // it.
  writer.WriteInt32(kShaderEntryVersion);
  writer.WriteString(Shader.Name);
  writer.WriteString(Shader.VertexSource);
  writer.WriteString(Shader.FragmentSource);
  return std::string(bytes.Bytes());
}

std::string ShaderPackageBytes(const std::vector<TShaderPackageFile>& Files) {
  // The model package writer builds any package of files one folder deep.
  std::vector<TModelPackageFile> files;
  for (const TShaderPackageFile& file : Files) {
    files.push_back({std::string(kShaderPackageFolder), file.Name, file.Content});
  }
  return WriteModelPackage(files);
}

void SaveShaderPackage(const std::string& FileName, const std::vector<TShaderSource>& Shaders) {
  std::vector<TShaderPackageFile> files;
  for (const TShaderSource& shader : Shaders) files.push_back({shader.Name, ShaderEntryBytes(shader)});
  // The package is complete in memory before saving starts, so an exception while building it
  // leaves an existing file alone.
  TMemoryStream(ShaderPackageBytes(files)).SaveToFile(DiskPath(FileName).string());
}

}  // namespace qorvex
