#pragma once
// One playlist package: its own package engine (closed until a user opens the file) and its
// playlists, owned, found by exact name. The viewer and the server
// create two process-wide managers at start: MenuSoundsPlaylists (the menu sounds package) and
// GameMusicPlaylists (the user's game music); their package files are opened later by their
// users. InstallPlaylistFactories lets startup create them with PlaylistPool.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_engine.h"
#include "core/process_startup.h"
#include "sound/playlist.h"

namespace qorvex {

class TQorSound_PlaylistManager {
 public:
  // The package's name: its file name without folder and extension; empty while none is open.
  const std::string& Name() const { return name_; }
  bool IsOpen() const { return package_.Stream != nullptr; }
  const std::string& FileName() const { return package_.FileName; }
  // The playlist of exactly that name; nil when there is none.
  TQorSound_PlayList* FindByName(std::string_view playListName) const;

 private:
  TFileEngine package_;
  std::string name_;
  std::vector<std::unique_ptr<TQorSound_PlayList>> playLists_;
};

extern std::unique_ptr<TQorSound_PlaylistManager> MenuSoundsPlaylists;
extern std::unique_ptr<TQorSound_PlaylistManager> GameMusicPlaylists;

// Factories of PlaylistPool, MenuSoundsPlaylists and GameMusicPlaylists.
void InstallPlaylistFactories(TProcessStartup& startup);

}  // namespace qorvex
