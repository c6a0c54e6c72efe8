// Writes arbitrary bytes as a playlist package file, loads it through the playlist manager and
// extracts the sound of every entry, as a stream opening its "VFS:\\" entries would.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/file_stream.h"
#include "sound/playlist_manager.h"

namespace qorvex::fuzz_target::playlist_package {

namespace {

// The package file of this process, removed when it ends.
struct PackageFile {
  std::string path = "/tmp/fuzz_playlist_package_" + std::to_string(getpid()) + ".qPl";
  ~PackageFile() { unlink(path.c_str()); }
};

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
  using namespace qorvex;
  static const PackageFile file;
  const std::string& path = file.path;
  {
    // A plain overwrite: the atomic save's flush to disk would slow every run.
    TFileStream out(path, TFileMode::fmCreate);
    out.WriteBuffer(data, static_cast<int64_t>(size));
  }
  TQorSound_PlaylistManager manager;
  manager.Package.MemoryExtractLimit = 1 << 20;
  manager.LoadFromFile(path);
  for (const auto& playList : manager.Playlists) {
    for (const auto& entry : playList->Entries) manager.LoadEntryToMemory(*playList, *entry);
  }
  return 0;
}

}  // namespace qorvex::fuzz_target::playlist_package
