// Writes seed playlist packages for fuzz_playlist_package into the folder given as the first
// argument: playlists with sounds in "Sounds", an entry whose sound is missing, a package
// without "Sounds", and a truncated copy.
#include <cstdio>
#include <string>

#include "core/memory_stream.h"
#include "sound/playlist_manager.h"

namespace qorvex::fuzz_seeds::playlist_package {

using namespace qorvex;

namespace {

bool Write(const std::string& fileName, bool withSounds) {
  TQorSound_PlaylistManager manager;
  manager.Sleep = [](int) {};
  if (!manager.NewPackage(fileName)) return false;
  if (withSounds) {
    TMemoryStream tone(std::string_view("RIFF\x24\0\0\0WAVEfmt ", 16));
    TMemoryStream noise(std::string_view("OggS\0\x02\0\0", 8));
    if (!manager.AddSound("Tone.wav", tone, ccMax) || !manager.AddSound("Noise.ogg", noise, ccStored))
      return false;
  }
  TQorSound_PlayList* music = manager.AddPlayList("PlayList_Menu_Music", false);
  music->AddEntry("VFS:\\\\Tone.wav", "Tone");
  music->AddEntry("VFS:\\\\Folder\\Noise.ogg", "Noise");
  music->AddEntry("VFS:\\\\Missing.wav", "Missing");
  music->EndAction = 1;
  TQorSound_PlayList* steps = manager.AddPlayList("Game_Step_Wood", false);
  steps->AddEntry("Data\\Sounds\\step.wav", "Step")->MinDistance = 2;
  steps->Mode3D = 1;
  steps->Kind = 1;
  steps->RandomOrder = true;
  return manager.SaveAll();
}

}  // namespace

int Main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  if (!Write(folder + "/sounds.qPl", true) || !Write(folder + "/nosounds.qPl", false)) return 1;
  TMemoryStream full;
  full.LoadFromFile(folder + "/sounds.qPl");
  TMemoryStream(full.Bytes().substr(0, full.Bytes().size() * 2 / 3)).SaveToFile(folder + "/truncated.qPl");
  return 0;
}

}  // namespace qorvex::fuzz_seeds::playlist_package
