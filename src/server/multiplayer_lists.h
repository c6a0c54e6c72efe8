#pragma once
// The maps and galleries the server can host, as the operator's window, admin clients (messages 40
// to 43) and the web pages list them. Each list is rebuilt on demand from the program folder and
// then the user folder, in the file search's order (file_search.h: byte order, hidden folders and
// link cycles skipped, regular files only), and sorted by display name on request.
//
// Build reads one file at a time and keeps none open: a map header goes into a level object of
// its own that is freed at once, a gallery pool is closed before the next one opens. A file that
// cannot be read is listed all the same (empty texts, 0), so the operator sees it is there.
//
// The names an operator or admin client asks to host are looked up by FindServerMapFile and
// FindServerGalleryName: checked as bare or confined relative names, and against the lengths
// every viewer reads, before any folder is searched.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorvex {

// The server's names over FindFilesByExtension, so both programs search folders by one set of
// rules. Folder is a system path ending with "\".
std::vector<std::string> FindFilesByExt(std::string_view Folder, std::string_view Ext,
                                        bool FilterByExt, bool WithFolder);
std::vector<std::string> FindFilesByExtRecursive(std::string_view Folder, std::string_view Ext,
                                                 bool FilterByExt, bool Recursive,
                                                 bool WithFolder);

// The map file Name stands for in the program map folder, else the user map folder, found
// without regard to case, as a disk path: the settings keep CurrentMap so (as the window stores
// its choice), since the level and its CRC are read through it. Nothing for a name that is not a
// bare file name every viewer can read.
std::optional<std::string> FindServerMapFile(std::string_view Name);
// The gallery Name stands for below the program gallery folder, else the user picture-set
// folder, as the relative name with "\" separators that the gallery list holds; nothing for a
// name that is not confined or longer than every viewer reads.
std::optional<std::string> FindServerGalleryName(std::string_view Name);

struct TMultiplayer_MapList_Entry {
  std::string FileName;  // without folder
  std::string MapName;
  std::string Author;
  std::string Description;
  int32_t FrameCount = 0;  // the header's value as stored
};

class TMultiplayer_MapList {
 public:
  // The ".qMp" files of the program map folder, then of the user map folder, by their headers;
  // maps of a negative level type (the intro) are left out. The window, admin clients and the web
  // page all list these.
  void Build();
  // By map name, ASCII letters compared without regard to case; equal names keep their order.
  void Sort();
  // Nil out of range.
  const TMultiplayer_MapList_Entry* GetEntry(int Index) const;
  int Count() const { return static_cast<int>(entries_.size()); }
  void Clear() { entries_.clear(); }

 private:
  std::vector<TMultiplayer_MapList_Entry> entries_;
};

struct TMultiplayer_GalleryList_Entry {
  std::string FileName;  // relative to its gallery folder, sub-folders kept with "\"
  std::string GalleryName;  // the pool name
  int32_t PictureCount = 0;
};

class TMultiplayer_GalleryList {
 public:
  // The ".qtp" files of the program gallery folder, then of the user picture-set folder (their
  // sub-folders too with Recursive; the server always asks for them).
  void Build(bool Recursive);
  // By gallery name, as TMultiplayer_MapList::Sort.
  void Sort();
  const TMultiplayer_GalleryList_Entry* GetEntry(int Index) const;
  int Count() const { return static_cast<int>(entries_.size()); }
  void Clear() { entries_.clear(); }

 private:
  std::vector<TMultiplayer_GalleryList_Entry> entries_;
};

}  // namespace qorvex
