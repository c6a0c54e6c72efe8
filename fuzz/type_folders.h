// The program and user folders of the five file types (maps, textures, models, galleries,
// sounds) placed below one temporary root for the fuzz targets that serve and store files, and
// the listing of everything below that root, to check what a run created or removed.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "core/folders.h"
#include "platform/disk_path.h"

namespace qorvex::fuzz {

inline std::string* const kProgramTypeFolders[] = {&MapsFolder, &TexturesFolder, &ModelsFolder,
                                                   &GalleriesFolder, &SoundsFolder};
inline std::string* const kUserTypeFolders[] = {&UserMapsFolder, &UserTexturesFolder,
                                                &UserModelsFolder, &UserGalleriesFolder,
                                                &UserSoundsFolder};

// Root becomes the program folder; type T's folders are Root/program/T and Root/user/T (not
// created here).
inline void PlaceTypeFolders(const std::filesystem::path& Root) {
  UseApplicationFolder = false;
  ProgramFolder = SystemPath(Root) + "\\";
  for (int Type = 0; Type < 5; ++Type) {
    *kProgramTypeFolders[Type] = SystemPath(Root / "program" / std::to_string(Type)) + "\\";
    *kUserTypeFolders[Type] = SystemPath(Root / "user" / std::to_string(Type)) + "\\";
  }
}

// Every file below Root (folders not listed).
inline std::set<std::filesystem::path> FilesBelow(const std::filesystem::path& Root) {
  std::set<std::filesystem::path> Files;
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(Root)) {
    if (!Entry.is_directory()) Files.insert(Entry.path());
  }
  return Files;
}

}  // namespace qorvex::fuzz
