#pragma once
// TQorSound_PlaylistManager: one playlist package (".qPl") with its playlists loaded. It creates
// the sound engine's playback streams for its playlists and plays entries by name.
//
// Package layout: one root file per playlist, "PL_File_" + n + ".pls", holding one playlist
// record (playlist.h) stored with code 3; the folder "Sounds" holds the sounds that "VFS:\\"
// entries name (the part of the entry's FileName after the last "\", byte for byte).
//
// The package file stays open (read-write, else read-only) until CloseAll or destruction.
// CloseAll compacts only a package that this manager changed since opening it (SaveAll,
// AddPlayList with Store) and that is open for writing, so shipped and unchanged packages are
// never rewritten. A failed SaveAll puts the root files back as they were, so no compaction
// writes its half-written directory.
//
// Streams made here live in the sound engine and reach the manager through a checked reference
// (TQorSound_PlaylistManagerRef): once the manager is freed, their "VFS:\\" entries fail to open.
//
// Scripts hold a manager as an object of script class "TQorSound_PlaylistManager".
//
// The viewer and the server create two process-wide managers at start: MenuSoundsPlaylists (the
// program's menu sounds and music) and GameMusicPlaylists (the user's game music); the menu
// manager loads their files by the rules of LoadMenuSoundsPlaylists and LoadGameMusicPlaylists.
// InstallPlaylistFactories lets start-up create them with PlaylistPool.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_engine.h"
#include "core/process_startup.h"
#include "core/script_object.h"
#include "sound/playlist.h"

namespace qorvex {

class TQorSound_PlaylistManager;
class TQorSound_SoundEngine;

// A reference to a manager that reads nil once the manager is freed (main thread only).
class TQorSound_PlaylistManagerRef {
 public:
  TQorSound_PlaylistManagerRef() = default;
  TQorSound_PlaylistManager* Get() const;

 private:
  friend class TQorSound_PlaylistManager;
  friend class TLevelSoundLink;  // hands the reference to the level
  explicit TQorSound_PlaylistManagerRef(std::weak_ptr<TQorSound_PlaylistManager* const> manager)
      : manager_(std::move(manager)) {}

  std::weak_ptr<TQorSound_PlaylistManager* const> manager_;
};

class TQorSound_PlaylistManager : public TScriptObject {
  QORVEX_SCRIPT_CLASS("TQorSound_PlaylistManager", nullptr)

 public:
  static constexpr std::string_view kPlayListFilePrefix = "PL_File_";
  static constexpr std::string_view kSoundsFolder = "Sounds";
  // LoadAll skips larger root files: no playlist record comes near it, and a package from a
  // server must not make us inflate a huge file into memory.
  static constexpr int64_t kMaxPlayListFileSize = int64_t{16} << 20;
  static constexpr int kSavePauseMs = 100;

  TQorSound_PlaylistManager();
  // CloseAll, so a change not yet compacted is kept.
  ~TQorSound_PlaylistManager();
  TQorSound_PlaylistManager(const TQorSound_PlaylistManager&) = delete;
  TQorSound_PlaylistManager& operator=(const TQorSound_PlaylistManager&) = delete;

  // CloseAll, FileName and Name set, then a new empty package file of that name (an existing
  // file is replaced), open. False (manager empty and closed) when the file cannot be written.
  bool NewPackage(const std::string& PackageFileName);
  // Nothing (false) for a missing file; else CloseAll, FileName and Name set, open the package
  // and LoadAll. False (empty and closed) when it is no package.
  bool LoadFromFile(const std::string& PackageFileName);
  // Frees the playlists, compacts a changed writable package, closes it.
  void CloseAll();
  // Frees the playlists and reads every root file, in folder order, as a new playlist.
  void LoadAll();
  // Rewrites the root files: every playlist as "PL_File_" + n + ".pls" numbered from 1, pausing
  // after each. False when the package is not writable or a write fails (the root files then
  // stay as they were); the caller compacts only after a true result.
  bool SaveAll();
  // Appends a playlist. With Store: nil when the name exists; its record is written as a new
  // root file and the package compacted; nil (no playlist kept) when that fails.
  TQorSound_PlayList* AddPlayList(std::string_view PlayListName, bool Store);
  // Prefix + n + ".pls" for the smallest n from 1 that names no root file or folder.
  std::string FirstFreeName(std::string_view Prefix) const;
  bool Compact() { return Package.Compact(); }

  int32_t Count() const { return static_cast<int32_t>(Playlists.size()); }
  // Exact names: -1 and nil when absent; nil for an index out of range.
  int32_t IndexOfName(std::string_view PlayListName) const;
  TQorSound_PlayList* FindByName(std::string_view PlayListName) const;
  TQorSound_PlayList* GetPlayList(int32_t Index) const;

  // Stream operations; a nil engine does nothing (false).
  bool HasStream(TQorSound_SoundEngine* Engine, std::string_view StreamName) const;
  // A stream of that playlist's name with a copy of the playlist whose "VFS:\\" entries load
  // from this package; false when the stream exists or the playlist is unknown.
  bool CreateStream(TQorSound_SoundEngine* Engine, std::string_view PlayListName);
  // The same, the stream and its copy named StreamName.
  bool CreateNamedStream(TQorSound_SoundEngine* Engine, std::string_view PlayListName,
                         std::string_view StreamName);
  // Frees the stream; false when there is none.
  bool RemoveStream(TQorSound_SoundEngine* Engine, std::string_view StreamName);
  // Creates the stream when missing, then plays the entry (empty: the first or a random one).
  void Play(TQorSound_SoundEngine* Engine, std::string_view PlayListName, std::string_view EntryName);
  // The engine's PlayNext, only when the stream exists.
  void PlayNext(TQorSound_SoundEngine* Engine, std::string_view PlayListName, bool Random);
  // Creates the stream when missing, then stops it.
  void Stop(TQorSound_SoundEngine* Engine, std::string_view PlayListName);
  // The stream's current entry is named EntryName (whether it still sounds is not asked).
  bool IsPlaying(TQorSound_SoundEngine* Engine, std::string_view PlayListName,
                 std::string_view EntryName) const;

  // Empties PlayList's buffer and extracts the entry's sound into it.
  bool LoadEntryToMemory(TQorSound_PlayList& PlayList, const TQorSound_PlayList_Entry& Entry);
  // Copies "Sounds\" + SoundFileName into Stream at its position, then rewinds Stream. False
  // without an open package, without "Sounds", for an absent file or damaged data.
  bool ExtractSound(const std::string& SoundFileName, TStream& Stream);
  // Stores Stream's bytes from its position as "Sounds\" + SoundFileName ("Sounds" made when
  // missing; a sound of that name is replaced). False when the package is not writable.
  bool AddSound(const std::string& SoundFileName, TStream& Stream, uint8_t Compression);

  bool IsOpen() const { return Package.Stream != nullptr; }
  TQorSound_PlaylistManagerRef Reference() const { return TQorSound_PlaylistManagerRef(self_); }

  std::vector<std::unique_ptr<TQorSound_PlayList>> Playlists;
  TFileEngine Package;
  // The package's full path (system form; Package.FileName holds the disk form), and its file
  // name without folder and extension (the pool's key).
  std::string FileName;
  std::string Name;
  // The pause after each file that SaveAll writes (the stored dates stay apart).
  std::function<void(int milliseconds)> Sleep;

 private:
  // Writes PlayList's record as a new root file; its name, empty when the write was refused.
  std::string StorePlayList(const TQorSound_PlayList& PlayList);

  std::shared_ptr<TQorSound_PlaylistManager* const> self_;
  bool changed_ = false;
};

// The file name of Path without folder and extension ("\" or "/" separate folders).
std::string PlaylistPackageName(std::string_view Path);

// "MenuSounds.qPl" from SoundsFolder when it exists there, else from the storage folder's
// "Sounds\"; nothing when neither exists.
void LoadMenuSoundsPlaylists(TQorSound_PlaylistManager& Manager);
// "GameMusic.qPl" of the storage folder's "Sounds\", created empty when missing (the manager
// stays empty when that fails); Repeat false on every playlist loaded.
void LoadGameMusicPlaylists(TQorSound_PlaylistManager& Manager);
// The storage folder's "Sounds\": SoundsFolder with UseApplicationFolder, else UserSoundsFolder.
const std::string& StorageSoundsFolder();

extern std::unique_ptr<TQorSound_PlaylistManager> MenuSoundsPlaylists;
extern std::unique_ptr<TQorSound_PlaylistManager> GameMusicPlaylists;

// Factories of PlaylistPool, MenuSoundsPlaylists and GameMusicPlaylists.
void InstallPlaylistFactories(TProcessStartup& startup);

}  // namespace qorvex
