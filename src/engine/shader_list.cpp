/*
 * Loads shaders from a package and finds them again by index or name. A file is first read whole
 * into memory, then opened as a package, and each entry is extracted into its own stream and
 * parsed by the shader that was appended for it. A failure while reading the file keeps the old
 * list; a later one leaves an empty list or an empty shader.
 */
#include "engine/shader_list.h"

#include "core/file_engine.h"
#include "core/memory_stream.h"
#include "platform/disk_path.h"

namespace qorvex {

std::unique_ptr<TEngine_ShaderList> ShaderList;

TEngine_Shader* TEngine_ShaderList::Add() {
  shaders_.push_back(std::make_unique<TEngine_Shader>());
  return shaders_.back().get();
}

void TEngine_ShaderList::Clear() { shaders_.clear(); }

int TEngine_ShaderList::IndexOfName(std::string_view Name) const {
  for (size_t i = 0; i < shaders_.size(); ++i) {
    if (shaders_[i]->Name == Name) return static_cast<int>(i);
  }
  return -1;
}

TEngine_Shader* TEngine_ShaderList::GetShader(int Index) const {
  return Index >= 0 && Index < Count() ? shaders_[static_cast<size_t>(Index)].get() : nullptr;
}

// An unknown name becomes index -1, which GetShader answers with nil.
TEngine_Shader* TEngine_ShaderList::FindShader(std::string_view Name) const { return GetShader(IndexOfName(Name)); }

void TEngine_ShaderList::LoadFromFile(const std::string& FileName) {
  TMemoryStream bytes;
  try {
    bytes.LoadFromFile(DiskPath(FileName).string());
  } catch (const EStreamError&) {
    return;
  }
  LoadFromStream(bytes);
}

void TEngine_ShaderList::LoadFromStream(TStream& Stream) {
  // Frees the present shaders before the package is even opened, so pointers handed out earlier
  // are invalid whatever the outcome.
  Clear();
  TFileEngine package;
  package.MemoryExtractLimit = kShaderEntryExtractLimit;
  try {
    if (!package.OpenPackageStream(&Stream, false)) return;
  } catch (const EStreamError&) {
    return;  // a directory that cannot be read: no package
  }
  const TFolderListEntry* folder = package.RootFolder->FindFolder(std::string(kShaderPackageFolder));
  if (folder == nullptr) return;
  for (int i = 0; i < folder->Files.Count(); ++i) {
    // Added before extraction, so a damaged entry still takes its place and shader i stays file i
    // of the folder.
    TEngine_Shader* shader = Add();
    TMemoryStream entry;
    try {
      if (!folder->ExtractFileByIndex(i, &entry)) continue;
    } catch (const EStreamError&) {
      continue;  // damaged compressed data (EZlibError) or a short read
    }
    // The shader reads from the current position, so the stream is rewound to the start of the
    // entry.
    entry.SetPosition(0);
    shader->LoadFromStream(entry);
  }
}

void InstallShaderListFactory(TProcessStartup& startup) {
  startup.SetFactory(TProcessSingleton::ShaderList, {[] {
                                                       ShaderList = std::make_unique<TEngine_ShaderList>();
                                                       SetSurfaceShaderSource(ShaderList.get());
                                                     },
                                                     [] {
                                                       // A source set by someone else is left in place.
                                                       // This has to come before the reset, or the source
                                                       // would point at a freed list.
                                                       if (SurfaceShaderSource() == ShaderList.get())
                                                         SetSurfaceShaderSource(nullptr);
                                                       ShaderList.reset();
                                                     }});
}

}  // namespace qorvex
