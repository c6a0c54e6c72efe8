/*
 * Searches the program folder and then the user folder for maps and galleries, either to list them
 * or to resolve one requested name. Build replaces a list's entries with what the files on disk
 * say, and Sort reorders them by display name. GetEntry hands out a pointer into the vector, so it
 * must not be kept across a later Build, Sort or Clear. The two name lookups do not use the lists
 * but search the folders at each call.
 */
#include "server/multiplayer_lists.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/file_engine.h"
#include "core/folders.h"
#include "core/gallery_relative_path.h"
#include "core/gallery_texture_pool_entry.h"
#include "core/safe_names.h"
#include "level/level.h"
#include "net/file_transfer.h"
#include "net/server_settings.h"
#include "platform/case_insensitive_lookup.h"
#include "platform/disk_path.h"
#include "platform/file_search.h"
#include "platform/text_encoding.h"

namespace qorvex {
namespace {

constexpr char kServerMapExtension[] = ".qMp";
constexpr char kServerGalleryExtension[] = ".qtp";

// The files of the program folder, then of the user folder, with folders.
std::vector<std::string> FindInProgramThenUser(std::string_view ProgramFolder,
                                               std::string_view UserFolder, const char* Ext,
                                               bool Recursive) {
  // Program files stay ahead of user files, and the stable sort keeps that order between entries
  // with the same display name.
  std::vector<std::string> Files =
      FindFilesByExtRecursive(ProgramFolder, Ext, true, Recursive, true);
  std::vector<std::string> UserFiles =
      FindFilesByExtRecursive(UserFolder, Ext, true, Recursive, true);
  Files.insert(Files.end(), std::make_move_iterator(UserFiles.begin()),
               std::make_move_iterator(UserFiles.end()));
  return Files;
}

bool DisplayNameBefore(std::string_view A, std::string_view B) {
  // Bytes are compared as unsigned, so that letters above 127 sort after the ASCII ones instead of
  // before them where char is signed.
  return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(), [](char X, char Y) {
    return static_cast<unsigned char>(LowerAscii(X)) < static_cast<unsigned char>(LowerAscii(Y));
  });
}

template <typename TEntry>
const TEntry* EntryAt(const std::vector<TEntry>& Entries, int Index) {
  // The size is cast to int so that a negative Index is compared as a signed number; -1 gives
  // null.
  return Index >= 0 && Index < static_cast<int>(Entries.size()) ? &Entries[Index] : nullptr;
}

template <typename TEntry, typename TName>
void SortByDisplayName(std::vector<TEntry>& Entries, TName Name) {
  std::stable_sort(Entries.begin(), Entries.end(), [&](const TEntry& A, const TEntry& B) {
    return DisplayNameBefore(A.*Name, B.*Name);
  });
}

}  // namespace

std::vector<std::string> FindFilesByExt(std::string_view Folder, std::string_view Ext,
                                        bool FilterByExt, bool WithFolder) {
  return FindFilesByExtension(Folder, Ext, FilterByExt, false, WithFolder);
}

std::vector<std::string> FindFilesByExtRecursive(std::string_view Folder, std::string_view Ext,
                                                 bool FilterByExt, bool Recursive,
                                                 bool WithFolder) {
  return FindFilesByExtension(Folder, Ext, FilterByExt, Recursive, WithFolder);
}

std::optional<std::string> FindServerMapFile(std::string_view Name) {
  if (!IsBareFileName(Name) || Name.size() > kMaxMapNameBytes) return std::nullopt;
  // The order decides between equal names: a map present in both folders resolves to the program
  // folder's file.
  for (const std::string* Folder : {&MapsFolder, &UserMapsFolder}) {
    if (std::optional<std::string> Found = FindFileIgnoringCase(*Folder, Name)) {
      return DiskPath(*Found).string();
    }
  }
  return std::nullopt;
}

std::optional<std::string> FindServerGalleryName(std::string_view Name) {
  if (!IsConfinedRelativeName(Name) || Name.size() > kMaxGalleryNameBytes) return std::nullopt;
  std::string Relative(Name);
  // The list's names use "\", so a request for "a/b.qtp" is looked up and returned as "a\b.qtp".
  std::replace(Relative.begin(), Relative.end(), '/', '\\');
  for (const std::string* Folder : {&GalleriesFolder, &UserGalleriesFolder}) {
    const std::string Found = FindServedFile(*Folder, Relative);
    // Cuts the folder off by its length, which relies on the found path beginning with the folder
    // exactly as it was passed.
    if (!Found.empty()) return Found.substr(Folder->size());
  }
  return std::nullopt;
}

void TMultiplayer_MapList::Build() {
  Clear();
  for (const std::string& File :
       FindInProgramThenUser(MapsFolder, UserMapsFolder, kServerMapExtension, false)) {
    // A new level for each file, so that nothing read from one header can show up in the next
    // entry.
    TLevel Level;
    // A header that cannot be read lists with empty texts (a new level is named "Level01").
    Level.Name.clear();
    Level.Author.clear();
    Level.Description.clear();
    // Names the file in a refused header's message (the header alone sets no file name).
    Level.FileName = DiskPath(File).string();
    Level.LoadHeader(DiskPath(File).string());
    if (Level.LevelType < 0) continue;
    // Without a "\" in the path find_last_of gives npos, and npos + 1 wraps to 0, so the whole
    // text is kept.
    entries_.push_back({File.substr(File.find_last_of('\\') + 1), Level.Name, Level.Author,
                        Level.Description, Level.LevelParams[2]});
  }
}

void TMultiplayer_MapList::Sort() {
  SortByDisplayName(entries_, &TMultiplayer_MapList_Entry::MapName);
}

const TMultiplayer_MapList_Entry* TMultiplayer_MapList::GetEntry(int Index) const {
  return EntryAt(entries_, Index);
}

void TMultiplayer_GalleryList::Build(bool Recursive) {
  Clear();
  for (const std::string& File : FindInProgramThenUser(GalleriesFolder, UserGalleriesFolder,
                                                       kServerGalleryExtension, Recursive)) {
    // Starts with an empty name and 0 pictures, which is what an unreadable gallery is listed
    // with.
    TMultiplayer_GalleryList_Entry Entry{
        GalleryRelativePath(File, GalleriesFolder, UserGalleriesFolder), "", 0};
    TLevel_GalleryTexturePoolEntry Pool;
    const bool Opened = Pool.OpenFile(DiskPath(File).string(), fmShareDenyNone);
    // The pool's values are taken only when no fault is reported; PackageFault is also told
    // whether the file opened at all.
    if (PackageFault(Pool.Package, Opened).empty()) {
      Entry.GalleryName = Pool.PoolName;
      Entry.PictureCount = Pool.TextureCount();
    }
    // Runs after a fault as well, so no path leaves the pool to the next round.
    Pool.Close(false, true);
    entries_.push_back(std::move(Entry));
  }
}

void TMultiplayer_GalleryList::Sort() {
  SortByDisplayName(entries_, &TMultiplayer_GalleryList_Entry::GalleryName);
}

const TMultiplayer_GalleryList_Entry* TMultiplayer_GalleryList::GetEntry(int Index) const {
  return EntryAt(entries_, Index);
}

}  // namespace qorvex
