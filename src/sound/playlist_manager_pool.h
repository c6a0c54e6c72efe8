#pragma once
// TQorSound_PlaylistManager_Pool: the playlist packages of a folder, listed unopened by name for
// the level's sound emitters, which open a package from its FileName on first use. The pool owns
// its managers. Names compare without regard to case (Windows-1252 letters) while CaseSensitive
// is false, byte for byte otherwise. The viewer and the server create the one instance,
// PlaylistPool, at start; the global-file loading fills it from the program's sound folder.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sound/playlist_manager.h"

namespace qorvex {

class TQorSound_PlaylistManager_Pool {
 public:
  using TManagers = std::vector<std::unique_ptr<TQorSound_PlaylistManager>>;

  TQorSound_PlaylistManager_Pool() = default;
  TQorSound_PlaylistManager_Pool(const TQorSound_PlaylistManager_Pool&) = delete;
  TQorSound_PlaylistManager_Pool& operator=(const TQorSound_PlaylistManager_Pool&) = delete;

  // Takes Manager (false, left with the caller, for nil, and with Unique when a listed manager
  // has the same non-empty FileName: a second manager of one file would hold it open twice).
  bool Add(std::unique_ptr<TQorSound_PlaylistManager>& Manager, bool Unique);
  // Empties the list; the managers are freed with FreeManagers, else handed back.
  TManagers Clear(bool FreeManagers);
  // Every file of Folder (system path form; "\" added when missing; sub-folders and their
  // contents skipped) whose extension equals Extension without regard to case, in name order,
  // as an unopened manager with FileName and Name; with ClearFirst the listed managers are freed
  // first. Nothing for an empty folder name.
  void AddFolder(std::string_view Folder, std::string_view Extension, bool ClearFirst);
  // An existing file as an unopened manager, added with the uniqueness test.
  bool AddFile(const std::string& FileName);

  int32_t Count() const { return static_cast<int32_t>(managers_.size()); }
  int32_t IndexOfName(std::string_view Name) const;
  // The package whose name matches; nil when there is none.
  TQorSound_PlaylistManager* FindByName(std::string_view Name) const { return Get(IndexOfName(Name)); }
  int32_t IndexOf(const TQorSound_PlaylistManager* Manager) const;
  TQorSound_PlaylistManager* Get(int32_t Index) const;
  const TManagers& Managers() const { return managers_; }

  bool CaseSensitive = false;

 private:
  TManagers managers_;
};

extern std::unique_ptr<TQorSound_PlaylistManager_Pool> PlaylistPool;

}  // namespace qorvex
