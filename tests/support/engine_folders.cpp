/*
 * Points the engine's global folder settings at this object's own folders, creating each on disk
 * first.
 */
#include "support/engine_folders.h"

#include "core/folders.h"
#include "platform/disk_path.h"

namespace qorvex::test {

namespace {

std::string SystemFolder(const std::filesystem::path& Folder) {
  std::filesystem::create_directories(Folder);
  return SystemPath(Folder) + "\\";
}

}  // namespace

EngineFolders::EngineFolders() {
  // Must come before the assignments, which overwrite the values being saved.
  saved_.Save(ShadersFolder, TexturesFolder, UserTexturesFolder, SoundsFolder, ConfigFolder);
  ShadersFolder = SystemFolder(Shaders());
  TexturesFolder = SystemFolder(Textures());
  UserTexturesFolder = SystemFolder(UserTextures());
  SoundsFolder = SystemFolder(Sounds());
  ConfigFolder = SystemFolder(Config());
}

}  // namespace qorvex::test
