/*
 * Moves the global script tree between memory and a package file. Loading empties the tree, opens
 * the package, finds the script folder and passes its data file through a memory stream into the
 * tree; saving takes the same path backwards. A missing piece or a stream error on loading leaves
 * the tree empty, while a failed package step on saving gives false.
 */
#include "script/global_scripts.h"

#include <filesystem>

#include "core/file_engine.h"
#include "core/file_stream.h"
#include "core/memory_stream.h"
#include "platform/disk_path.h"

namespace qorvex {

void TQorScript_GlobalScripts::LoadFromFile(const std::string& FileName) {
  Tree.Clear();
  const std::filesystem::path Path = DiskPath(FileName);
  std::error_code Error;
  if (!std::filesystem::is_regular_file(Path, Error)) return;
  try {
    TFileStream File(Path.string(), TFileMode::fmOpenRead);
    // Declared after File, so it is destroyed first and does not outlive the stream it reads.
    TFileEngine Engine;
    Engine.OpenPackageStream(&File, false);
    Engine.SetCurrentFolder(Engine.FindFolderByPath(std::string(kGlobalScriptsFolder)));
    TFolderListEntry* Folder = Engine.GetCurrentFolder();
    // Ending up at the root is taken to mean that the folder was not found.
    if (Folder == Engine.RootFolder.get()) return;
    if (Folder->FindFile(std::string(kScriptTreeFileName)) == nullptr) return;
    TMemoryStream Data;
    if (!Folder->ExtractFileByName(std::string(kScriptTreeFileName), &Data)) return;
    Data.SetPosition(0);
    Tree.LoadFromStream(Data);
  } catch (const EStreamError&) {
    // An unreadable package or a damaged compressed entry (EZlibError) leaves the tree empty.
    Tree.Clear();
  }
}

bool TQorScript_GlobalScripts::SaveToFile(const std::string& FileName, int32_t Version) const {
  TMemoryStream Data;
  Tree.RootEntry().SaveToStream(Data, Version);
  Data.SetPosition(0);
  TFileEngine Engine;
  if (!Engine.CreatePackage(DiskPath(FileName).string())) return false;
  TFolderListEntry* Folder = nullptr;
  // The chain stops at the first false, so Folder is used only after AddFolder has succeeded.
  return Engine.RootFolder->AddFolder(std::string(kGlobalScriptsFolder), 0.0, Folder) &&
         Folder->AddFileFromStream(&Data, std::string(kScriptTreeFileName), 0.0, ccDefault) &&
         Engine.Compact();
}

}  // namespace qorvex
