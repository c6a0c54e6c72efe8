#pragma once
// Playlist packages for the sound tests, written through TQorSound_PlaylistManager: playlists of
// (file name, entry name) pairs and sounds in the package's "Sounds" folder.
#include <string>
#include <utility>
#include <vector>

#include "sound/playlist_manager.h"

namespace qorvex::test {

struct FixturePlayList {
  std::string name;
  // (FileName, Name) of each entry.
  std::vector<std::pair<std::string, std::string>> entries;
  uint8_t kind = 0;  // a stream, whose length the tests can read
};

struct FixtureSound {
  std::string fileName;
  std::string bytes;
};

// Writes the package to fileName (replacing it), every playlist stored as its root file.
void WritePlaylistPackage(const std::string& fileName, const std::vector<FixturePlayList>& playLists,
                          const std::vector<FixtureSound>& sounds = {});

// A mono WAV tone of that frequency and length.
std::string ToneBytes(double frequency, double seconds);

}  // namespace qorvex::test
