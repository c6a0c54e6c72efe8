// make_demo_map: writes the demo map and its texture packages below a program folder.
//   make_demo_map SCRIPT_FOLDER PROGRAM_FOLDER [INTRO_SCRIPT_FOLDER]
// Writes Data/Textures/DemoTextures.qtp (the surface textures), Data/Textures/EditorTextures.qtp
// (the editor icons), Data/Maps/DemoMap.qMp and Data/Maps/XIntro.qMp, the same map under the
// name "Intro" with level type -1, so that no map list offers it. The map's level scripts are
// the script units below SCRIPT_FOLDER; the intro's are the same with the units below
// INTRO_SCRIPT_FOLDER added or put in place of those at the same path. Every date written is one fixed date-time, so two runs
// write the same bytes and the map's CRC-32 is the same on every machine. Each file is written
// through a temporary file renamed when complete. Exit code 0 on success; 1 with a one-line
// message on standard error; 2 for wrong arguments.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "builder/gallery_picture.h"
#include "builder/texture_package_file.h"
#include "core/local_clock.h"
#include "demo_level.h"
#include "demo_pictures.h"
#include "level/map_package_writer.h"
#include "platform/picture_writer.h"
#include "script/script_folder.h"

namespace qorvex::demo_map {
namespace {

namespace fs = std::filesystem;

// 2026-01-01 12:00 as days since 1899-12-30.
constexpr double kBuildDate = 46023.5;
double BuildDate() { return kBuildDate; }

void Check(const std::string& Error) {
  if (!Error.empty()) throw std::runtime_error(Error);
}

std::string ReadBytes(const fs::path& File) {
  std::ifstream In(File, std::ios::binary);
  if (!In) throw std::runtime_error("cannot read " + File.string());
  return std::string(std::istreambuf_iterator<char>(In), {});
}

// A package written by Write into a scratch file beside Folder's files, as bytes.
template <class Writer>
std::string PackageBytes(const fs::path& Folder, const std::string& Name, Writer Write) {
  const fs::path Scratch = Folder / ("." + Name + ".scratch");
  std::string Bytes;
  try {
    Write(Scratch.string());
    Bytes = ReadBytes(Scratch);
  } catch (...) {
    ::unlink(Scratch.c_str());
    throw;
  }
  ::unlink(Scratch.c_str());
  return Bytes;
}

std::string LightmapPackage(const fs::path& Folder, const std::string& Room) {
  return PackageBytes(Folder, "lightmaps" + Room, [&Room](const std::string& Target) {
    Check(WriteTexturePackage(Target, "Lightmaps" + Room, {{kFloorLightmap, WriteBmp(FloorLight()), ".bmp"}}));
  });
}

// "levelpreview": a gallery of the floor plan with the map's name as its comment.
std::string PreviewGallery(const fs::path& Folder, const std::string& MapName) {
  return PackageBytes(Folder, "preview", [&MapName](const std::string& Target) {
    const std::string Working = Target + ".work";
    TGalleryWriter Gallery;
    if (!Gallery.CreatePool(Working)) throw std::runtime_error("cannot create " + Working);
    const bool Written = Gallery.SetPoolName(MapName) && !AddGalleryPicture(Gallery, FloorPlan(), MapName).empty() &&
                         Gallery.SaveAs(Target);
    Gallery.Close(false, true);
    ::unlink(Working.c_str());
    if (!Written) throw std::runtime_error("cannot write the preview of " + MapName);
  });
}

void WriteMap(TLevel& Level, const TMapPackageExtras& Extras, const fs::path& Target) {
  if (!SaveMapPackage(Level, Extras, Target.string())) throw std::runtime_error("cannot write " + Target.string());
}

void Generate(const fs::path& ScriptFolder, const fs::path& ProgramFolder,
              const fs::path& IntroScriptFolder) {
  SetLocalClock(BuildDate);
  // Both maps are built before anything is written, so a script error writes nothing. The intro
  // differs only in its header and its own scripts.
  TLevel Level, Intro;
  BuildDemoLevel(Level, ScriptFolder);
  BuildDemoLevel(Intro, ScriptFolder);
  if (!IntroScriptFolder.empty()) OverlayScriptFolder(IntroScriptFolder, Intro.ScriptTree->RootEntry());
  Intro.Name = "Intro";
  Intro.LevelType = -1;

  const fs::path Textures = ProgramFolder / "Data" / "Textures", Maps = ProgramFolder / "Data" / "Maps";
  fs::create_directories(Textures);
  fs::create_directories(Maps);

  std::vector<TPackageTexture> Flat;
  for (const FlatTexture& Texture : kFlatTextures) Flat.push_back({Texture.Name, WriteBmp(FlatPicture(Texture.Colour)), ".bmp"});
  Check(WriteTexturePackage((Textures / "DemoTextures.qtp").string(), kTexturePackage, Flat));
  std::vector<TPackageTexture> Icons;
  for (const char* Icon : kEditorIcons) Icons.push_back({Icon, WriteTga(EditorIcon(Icon)), ".tga"});
  Check(WriteTexturePackage((Textures / "EditorTextures.qtp").string(), kEditorTexturePoolName, Icons));

  TMapPackageExtras Extras;
  for (const char* Room : kRoomNames) Extras.Lightmaps.emplace_back(Room, LightmapPackage(Maps, Room));
  Extras.Preview = PreviewGallery(Maps, Level.Name);
  Extras.IngameMenus = DemoIngameMenus();
  WriteMap(Level, Extras, Maps / "DemoMap.qMp");
  WriteMap(Intro, Extras, Maps / "XIntro.qMp");
}

}  // namespace
}  // namespace qorvex::demo_map

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: make_demo_map SCRIPT_FOLDER PROGRAM_FOLDER [INTRO_SCRIPT_FOLDER]\n");
    return 2;
  }
  try {
    const std::filesystem::path IntroScripts = argc == 4 ? argv[3] : "";
    for (const std::filesystem::path& Folder : {std::filesystem::path(argv[1]), IntroScripts}) {
      if (!Folder.empty() && !std::filesystem::is_directory(Folder)) {
        throw std::runtime_error("no script folder " + Folder.string());
      }
    }
    qorvex::demo_map::Generate(argv[1], argv[2], IntroScripts);
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "make_demo_map: %s\n", Error.what());
    return 1;
  }
  return 0;
}
