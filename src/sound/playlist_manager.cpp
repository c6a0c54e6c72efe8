/*
 * Ties one package file to the playlists read from it and to the engine streams that play them.
 * Opening a package turns its root files into the in-memory list; writing goes back through
 * StorePlayList, and CloseAll compacts a changed package before closing it. Edits to a loaded
 * playlist stay in memory until SaveAll. A stream plays its own copy, whose load callback leads
 * back through LoadEntryToMemory to ExtractSound, so the package must still be open when such an
 * entry is opened.
 */
#include "sound/playlist_manager.h"

#include <chrono>
#include <thread>

#include "core/folders.h"
#include "core/memory_stream.h"
#include "platform/disk_path.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager_pool.h"
#include "sound/sound_engine.h"

namespace qorvex {

std::unique_ptr<TQorSound_PlaylistManager> MenuSoundsPlaylists;
std::unique_ptr<TQorSound_PlaylistManager> GameMusicPlaylists;

// The lock succeeds while the manager's self_ exists. It guards the small shared holder and not
// the manager itself, so the pointer returned is good only until the manager is freed and should
// be fetched anew for each use.
TQorSound_PlaylistManager* TQorSound_PlaylistManagerRef::Get() const {
  const auto manager = manager_.lock();
  return manager ? *manager : nullptr;
}

// self_ owns a shared cell with this manager's address. References hold it weakly, so destroying
// the member expires them without any list of references to maintain.
TQorSound_PlaylistManager::TQorSound_PlaylistManager()
    : Sleep([](int milliseconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
      }),
      self_(std::make_shared<TQorSound_PlaylistManager* const>(this)) {}

TQorSound_PlaylistManager::~TQorSound_PlaylistManager() { CloseAll(); }

// CloseAll comes first because it may still compact the old package. FileName and Name keep the
// new values even when creating the file fails.
bool TQorSound_PlaylistManager::NewPackage(const std::string& PackageFileName) {
  CloseAll();
  FileName = PackageFileName;
  Name = PlaylistPackageName(PackageFileName);
  return Package.CreatePackage(DiskPath(PackageFileName).string());
}

// The existence test comes before CloseAll, so a missing file leaves the current package and its
// playlists in place. Any later failure has already closed them.
bool TQorSound_PlaylistManager::LoadFromFile(const std::string& PackageFileName) {
  if (!IsDiskFile(PackageFileName)) return false;
  CloseAll();
  FileName = PackageFileName;
  Name = PlaylistPackageName(PackageFileName);
  if (!Package.OpenPackageFile(DiskPath(PackageFileName).string(), fmShareDenyNone)) return false;
  LoadAll();
  return true;
}

void TQorSound_PlaylistManager::CloseAll() {
  Playlists.clear();
  // Compacting needs the open package, so it precedes Close. The flag is then reset, or the next
  // package opened here would be compacted without having changed.
  if (changed_ && Package.Access == TFileEngine::acReadWrite) Package.Compact();
  changed_ = false;
  Package.Close(true);
}

void TQorSound_PlaylistManager::LoadAll() {
  Playlists.clear();
  Package.SetCurrentFolder(nullptr);
  const TFolderListEntry& root = *Package.RootFolder;
  for (int i = 0; i < root.Files.Count(); ++i) {
    const TFileListEntry* file = root.Files.GetEntry(i);
    // The size is tested before extraction, so an oversized file is not unpacked at all. The limit
    // is 16 * 1048576 = 16777216 bytes, and a file of exactly that size is still read.
    if (file->ContentSize > kMaxPlayListFileSize) continue;
    TMemoryStream record;
    try {
      // A file that fails, by result or by exception, is skipped alone and the loop goes on. List
      // indexes can therefore differ from root file indexes.
      if (!root.ExtractFile(file, &record)) continue;
    } catch (const EStreamError&) {  // damaged data, also zlib's
      continue;
    }
    // LoadFromStream reads from the current position, which extraction has moved. A record under
    // four bytes still adds a playlist, empty and without a name.
    record.SetPosition(0);
    auto playList = std::make_unique<TQorSound_PlayList>();
    playList->LoadFromStream(record);
    Playlists.push_back(std::move(playList));
  }
}

// The name is chosen from the root as it is now. After SaveAll has cleared the files, numbering
// restarts; AddPlayList instead fills the first gap.
std::string TQorSound_PlaylistManager::StorePlayList(const TQorSound_PlayList& PlayList) {
  TMemoryStream record;
  PlayList.SaveToStream(record);
  record.SetPosition(0);
  std::string fileName = FirstFreeName(kPlayListFilePrefix);
  try {
    if (Package.RootFolder->AddFileFromStream(&record, fileName, 0.0, ccMax)) return fileName;
  } catch (const EStreamError&) {
    // A failed append leaves no record.
  }
  return "";
}

bool TQorSound_PlaylistManager::SaveAll() {
  if (Package.Access != TFileEngine::acReadWrite) return false;
  TFileList& rootFiles = Package.RootFolder->Files;
  // The root files as they were, put back when a write fails: the records they name are still
  // in the package, and a later compaction must not drop them.
  std::vector<TFileListEntry> earlier;
  // Entries are copied by value because ClearFiles takes the listed ones away.
  for (int i = 0; i < rootFiles.Count(); ++i) earlier.push_back(*rootFiles.GetEntry(i));
  // Only the files are cleared. The "Sounds" folder stays, so the entries' sounds remain
  // reachable.
  Package.RootFolder->ClearFiles();
  for (const auto& playList : Playlists) {
    if (StorePlayList(*playList).empty()) {
      Package.RootFolder->ClearFiles();
      for (const TFileListEntry& entry : earlier) rootFiles.AddNew(std::make_unique<TFileListEntry>(entry));
      return false;
    }
    Sleep(kSavePauseMs);
  }
  // Set only after the last record is written, so a failed save does not itself cause a compaction
  // in CloseAll.
  changed_ = true;
  return true;
}

// Without Store neither the name nor write access is checked, so doubles can arise in memory;
// look-ups then find the earlier one. With Store only the new record is written, and unsaved edits
// to other playlists stay unsaved.
TQorSound_PlayList* TQorSound_PlaylistManager::AddPlayList(std::string_view PlayListName, bool Store) {
  if (Store && IndexOfName(PlayListName) >= 0) return nullptr;
  auto playList = std::make_unique<TQorSound_PlayList>(std::string(PlayListName));
  if (Store) {
    if (Package.Access != TFileEngine::acReadWrite) return nullptr;
    const std::string fileName = StorePlayList(*playList);
    if (fileName.empty()) return nullptr;
    // The playlist joins the list only after this succeeds. On failure the new root file is
    // removed again, so directory and list still agree.
    if (!Package.Compact()) {
      Package.RootFolder->RemoveFile(fileName);
      return nullptr;
    }
    changed_ = true;
  }
  Playlists.push_back(std::move(playList));
  return Playlists.back().get();
}

// With PL_File_1.pls and PL_File_3.pls present, n = 1 is taken and n = 2 is free, giving
// PL_File_2.pls.
std::string TQorSound_PlaylistManager::FirstFreeName(std::string_view Prefix) const {
  // Ends: among the first (root names + 1) numbers one is free.
  for (int n = 1;; ++n) {
    std::string name = std::string(Prefix) + std::to_string(n) + ".pls";
    if (!Package.RootFolder->NameExists(name)) return name;
  }
}

int32_t TQorSound_PlaylistManager::IndexOfName(std::string_view PlayListName) const {
  for (size_t i = 0; i < Playlists.size(); ++i) {
    if (Playlists[i]->Name == PlayListName) return static_cast<int32_t>(i);
  }
  return -1;
}

// An absent name gives index -1, which GetPlayList turns into nil.
TQorSound_PlayList* TQorSound_PlaylistManager::FindByName(std::string_view PlayListName) const {
  return GetPlayList(IndexOfName(PlayListName));
}

TQorSound_PlayList* TQorSound_PlaylistManager::GetPlayList(int32_t Index) const {
  return Index >= 0 && Index < Count() ? Playlists[static_cast<size_t>(Index)].get() : nullptr;
}

bool TQorSound_PlaylistManager::HasStream(TQorSound_SoundEngine* Engine,
                                          std::string_view StreamName) const {
  return Engine && Engine->Streams->FindByName(StreamName);
}

bool TQorSound_PlaylistManager::CreateStream(TQorSound_SoundEngine* Engine,
                                             std::string_view PlayListName) {
  return CreateNamedStream(Engine, PlayListName, PlayListName);
}

bool TQorSound_PlaylistManager::CreateNamedStream(TQorSound_SoundEngine* Engine,
                                                  std::string_view PlayListName,
                                                  std::string_view StreamName) {
  // The stream name and the playlist are both checked before Add, so an unknown playlist leaves no
  // empty stream in the engine.
  if (!Engine || HasStream(Engine, StreamName)) return false;
  const TQorSound_PlayList* playList = FindByName(PlayListName);
  if (!playList) return false;
  TQorSound_StreamEntry* stream = Engine->Streams->Add(StreamName);
  if (!stream) return false;
  // Assign copies the entries, so later edits to the manager's playlist do not reach this stream.
  // It leaves OnLoadEntry out, hence the assignment that follows. The callback captures a checked
  // reference instead of this, because the engine's stream may outlive the manager.
  stream->Playlist->Assign(*playList);
  stream->Playlist->OnLoadEntry = [manager = Reference()](TQorSound_PlayList& copy,
                                                          TQorSound_PlayList_Entry& entry) {
    TQorSound_PlaylistManager* owner = manager.Get();
    return owner != nullptr && owner->LoadEntryToMemory(copy, entry);
  };
  return true;
}

bool TQorSound_PlaylistManager::RemoveStream(TQorSound_SoundEngine* Engine,
                                             std::string_view StreamName) {
  return Engine && Engine->Streams->Remove(StreamName);
}

void TQorSound_PlaylistManager::Play(TQorSound_SoundEngine* Engine, std::string_view PlayListName,
                                     std::string_view EntryName) {
  // A nil engine fails both tests, so it is not dereferenced. An existing stream is used as it is,
  // with the copy it was given when created.
  if (HasStream(Engine, PlayListName) || CreateStream(Engine, PlayListName))
    Engine->PlayEntry(PlayListName, EntryName);
}

void TQorSound_PlaylistManager::PlayNext(TQorSound_SoundEngine* Engine,
                                         std::string_view PlayListName, bool Random) {
  if (HasStream(Engine, PlayListName)) Engine->PlayNext(PlayListName, Random);
}

void TQorSound_PlaylistManager::Stop(TQorSound_SoundEngine* Engine, std::string_view PlayListName) {
  if (HasStream(Engine, PlayListName) || CreateStream(Engine, PlayListName))
    Engine->StopStream(PlayListName);
}

bool TQorSound_PlaylistManager::IsPlaying(TQorSound_SoundEngine* Engine,
                                          std::string_view PlayListName,
                                          std::string_view EntryName) const {
  if (!Engine) return false;
  const TQorSound_StreamEntry* stream = Engine->Streams->FindByName(PlayListName);
  if (!stream) return false;
  // The index belongs to the stream's copy, so the name is looked up there. GetEntry gives nil for
  // an index out of range, and the answer is then false.
  const TQorSound_PlayList_Entry* entry = stream->Playlist->GetEntry(stream->CurrentEntry);
  return entry && entry->Name == EntryName;
}

bool TQorSound_PlaylistManager::LoadEntryToMemory(TQorSound_PlayList& PlayList,
                                                  const TQorSound_PlayList_Entry& Entry) {
  // Emptied first, so a failed load does not leave the previous sound in the buffer.
  // "VFS:\\click.wav" is then looked up as "click.wav"; a name without "\" is used whole.
  PlayList.Buffer.Clear();
  const size_t slash = Entry.FileName.find_last_of('\\');
  return ExtractSound(slash == std::string::npos ? Entry.FileName : Entry.FileName.substr(slash + 1),
                      PlayList.Buffer);
}

bool TQorSound_PlaylistManager::ExtractSound(const std::string& SoundFileName, TStream& Stream) {
  if (!IsOpen()) return false;
  const TFolderListEntry* sounds = Package.RootFolder->FindFolder(std::string(kSoundsFolder));
  if (!sounds) return false;
  try {
    if (!sounds->ExtractFileByName(SoundFileName, &Stream)) return false;
  } catch (const EStreamError&) {  // damaged data, also zlib's
    return false;
  }
  Stream.SetPosition(0);
  return true;
}

bool TQorSound_PlaylistManager::AddSound(const std::string& SoundFileName, TStream& Stream,
                                         uint8_t Compression) {
  if (Package.Access != TFileEngine::acReadWrite) return false;
  TFolderListEntry* sounds = Package.RootFolder->FindFolder(std::string(kSoundsFolder));
  // AddFolder hands the new folder back through sounds, which the write below uses.
  if (!sounds && !Package.RootFolder->AddFolder(std::string(kSoundsFolder), 0.0, sounds)) return false;
  try {
    if (!sounds->ReplaceFileFromStream(&Stream, SoundFileName, 0.0, Compression)) return false;
  } catch (const EStreamError&) {
    return false;
  }
  changed_ = true;
  return true;
}

// The dot is searched after the folder is cut off, so dots in folder names do not count.
// "C:\My.Music\Rock.v2.qPl" gives "Rock.v2", and "C:\My.Music\Rock" gives "Rock".
std::string PlaylistPackageName(std::string_view Path) {
  const size_t slash = Path.find_last_of("\\/");
  std::string_view name = slash == std::string_view::npos ? Path : Path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

const std::string& StorageSoundsFolder() {
  return UseApplicationFolder ? SoundsFolder : UserSoundsFolder;
}

void LoadMenuSoundsPlaylists(TQorSound_PlaylistManager& Manager) {
  const std::string fileName(default_playlists::kMenuSoundsPackage);
  for (const std::string* folder : {static_cast<const std::string*>(&SoundsFolder), &StorageSoundsFolder()}) {
    if (IsDiskFile(*folder + fileName)) {
      // The first file found decides. If it exists but cannot be opened, the second folder is not
      // tried.
      Manager.LoadFromFile(*folder + fileName);
      return;
    }
  }
}

void LoadGameMusicPlaylists(TQorSound_PlaylistManager& Manager) {
  const std::string fileName = StorageSoundsFolder() + std::string(default_playlists::kGameMusicPackage);
  // NewPackage replaces an existing file, so it runs only when none is there. A file that exists
  // but fails to open is left untouched.
  if (!Manager.LoadFromFile(fileName) && !IsDiskFile(fileName)) Manager.NewPackage(fileName);
  for (const auto& playList : Manager.Playlists) playList->Repeat = false;
}

void InstallPlaylistFactories(TProcessStartup& startup) {
  startup.SetFactory(TProcessSingleton::PlaylistPool, OwnedSingleton(PlaylistPool));
  startup.SetFactory(TProcessSingleton::MenuSoundsPlaylists, OwnedSingleton(MenuSoundsPlaylists));
  startup.SetFactory(TProcessSingleton::GameMusicPlaylists, OwnedSingleton(GameMusicPlaylists));
}

}  // namespace qorvex
