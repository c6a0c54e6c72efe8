#pragma once
// The in-memory directory of a package: a tree of folders (TFolderListEntry), each owning a
// list of file records (TFileList of TFileListEntry) and a list of sub-folders (TFolderList).
//
// Record layouts (little-endian, see stream_reader.h for strings and dates):
//   folder record: int16 version 1, string name, date, file list, folder list
//   file list:     int16 version 1, int32 count, count file records
//   folder list:   int16 version 1, int32 count, count folder records (recursively)
//   file record:   int16 version 1, string name, date, int64 content size,
//                  int64 data offset (absolute in the package), int64 stored size, uint8 code
//
// Reading outside data: a list count is capped by the bytes left / 2 (every record takes at
// least its version word), a list stops at the end of the stream, records without version 1
// are dropped, and a file record is dropped when a size or its offset is negative or its
// stored bytes would reach past the end of the package. A capped count, a dropped file record
// and a record cut short are noted as the engine's damage. Folders nested deeper than
// kMaxFolderDepth make the read fail.
//
// Ownership: each list owns its items; a folder owns both lists and so its whole subtree.
// Entries returned by look-ups belong to the tree and die with it. Names compare byte for byte.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/stream.h"
#include "core/stream_reader.h"

namespace qorvex {

class TFileEngine;
class TFolderListEntry;

// Compression codes of file records; any other code is stored bytes, like ccStored.
constexpr uint8_t ccStored = 0;
constexpr uint8_t ccFastest = 1;  // zlib level 1
constexpr uint8_t ccDefault = 2;  // zlib default level (6)
constexpr uint8_t ccMax = 3;      // zlib level 9
constexpr int kMaxFolderDepth = 1000;

class TFileListEntry {
 public:
  std::string Name;
  double Date = 0.0;
  int64_t ContentSize = 0;
  int64_t DataOffset = 0;  // absolute position of the stored bytes in the attached stream
  int64_t StoredSize = 0;
  int64_t OffsetFieldPos = 0;  // where DataOffset landed in the package written last
  uint8_t Compression = ccStored;
  TFolderListEntry* Folder = nullptr;  // the folder whose list holds the entry

  bool IsCompressed() const { return Compression >= ccFastest && Compression <= ccMax; }
};

// A list of uniquely owned items, looked up by name (first match).
template <typename TItem>
class TOwnedNamedList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TItem* GetEntry(int Index) const {
    return Index >= 0 && Index < Count() ? items_[static_cast<size_t>(Index)].get() : nullptr;
  }
  int IndexOfName(const std::string& Name) const {
    for (size_t i = 0; i < items_.size(); ++i) {
      if (items_[i]->Name == Name) return static_cast<int>(i);
    }
    return -1;
  }
  TItem* FindByName(const std::string& Name) const { return GetEntry(IndexOfName(Name)); }
  int IndexOf(const TItem* Item) const {
    for (size_t i = 0; i < items_.size(); ++i) {
      if (items_[i].get() == Item) return static_cast<int>(i);
    }
    return -1;
  }
  void Clear() { items_.clear(); }

 protected:
  // False when that very object is listed already; the list then does not take it.
  bool Append(std::unique_ptr<TItem>& item) {
    if (!item || IndexOf(item.get()) >= 0) return false;
    AppendNew(std::move(item));
    return true;
  }
  // For an object just made, which cannot be listed yet (saves the search while reading).
  void AppendNew(std::unique_ptr<TItem> item) { items_.push_back(std::move(item)); }
  bool DeleteAt(int Index) {
    if (Index < 0 || Index >= Count()) return false;
    items_.erase(items_.begin() + Index);
    return true;
  }
  const std::vector<std::unique_ptr<TItem>>& Items() const { return items_; }

 private:
  std::vector<std::unique_ptr<TItem>> items_;
};

class TFileList : public TOwnedNamedList<TFileListEntry> {
 public:
  explicit TFileList(TFolderListEntry* folder) : folder_(folder) {}

  // Takes the entry and makes this list's folder its folder; false (entry left with the
  // caller) when it is listed already.
  bool Add(std::unique_ptr<TFileListEntry>& Entry);
  bool Delete(int Index) { return DeleteAt(Index); }
  bool DeleteByName(const std::string& Name) { return Delete(IndexOfName(Name)); }
  // Add for an entry just made.
  void AddNew(std::unique_ptr<TFileListEntry> Entry);

  void LoadFromStream(TStreamReader& reader, int64_t packageSize);
  void SaveToStream(TStreamWriter& writer);
  void CopyData(TStream& source, TStream& dest, int64_t packageStart) const;

 private:
  TFolderListEntry* folder_;
};

class TFolderList : public TOwnedNamedList<TFolderListEntry> {
 public:
  explicit TFolderList(TFolderListEntry* parent) : parent_(parent) {}

  // Takes the folder and makes this list's folder its parent (same engine).
  bool Add(std::unique_ptr<TFolderListEntry>& Folder);
  // Add for a folder just made.
  void AddNew(std::unique_ptr<TFolderListEntry> Folder);
  // Frees every folder; an engine's current folder inside them falls back to the root.
  void Clear();
  // Removes and frees that folder with its subtree (the current folder falls back to the root
  // when it was inside); false when the folder is not listed.
  bool Delete(const TFolderListEntry* Folder);

  // False when folders nest deeper than kMaxFolderDepth.
  bool LoadFromStream(TStreamReader& reader, int64_t packageSize, int depth);
  void SaveToStream(TStreamWriter& writer);
  void CopyData(TStream& source, TStream& dest, int64_t packageStart) const;

 private:
  // Selects the root when the engine's current folder lies inside `removed` (any listed folder
  // when nil), which is about to be freed.
  void ReleaseCurrentFolder(const TFolderListEntry* removed);

  TFolderListEntry* parent_;
};

class TFolderListEntry {
 public:
  TFolderListEntry(TFileEngine* engine, std::string name, double date);
  TFolderListEntry(const TFolderListEntry&) = delete;
  TFolderListEntry& operator=(const TFolderListEntry&) = delete;

  TFolderList Folders{this};
  TFileList Files{this};
  TFolderListEntry* Parent = nullptr;  // nil for the root
  TFileEngine* Engine = nullptr;       // the engine owning the tree
  std::string Name;
  double Date = 0.0;

  TFileListEntry* FindFile(const std::string& name) const { return Files.FindByName(name); }
  TFolderListEntry* FindFolder(const std::string& name) const { return Folders.FindByName(name); }
  bool NameExists(const std::string& name) const;
  // The "\"-separated path from the root ("" for the root itself).
  std::string Path() const;

  // False when the name is taken in this folder. A Date of 0.0 means now (local time).
  bool AddFolder(const std::string& name, double date);
  bool AddFolder(const std::string& name, double date, TFolderListEntry*& folder);

  // Appends source's bytes from its position to its end as a new file of this folder, at the
  // end of the package stream. Refused (false, nothing written) unless the package is open
  // read-write, name is not empty, holds no "\" and is not taken. The directory on disk
  // learns of the file only when the package is rewritten.
  bool AddFileFromStream(TStream* source, const std::string& name, double date, uint8_t compression);

  // Like AddFileFromStream, but an existing file of that name is replaced. The new content is
  // written first under a free name and takes the old record's place only once complete, so a
  // refused or failed write keeps the old file. False when a sub-folder has the name.
  bool ReplaceFileFromStream(TStream* source, const std::string& name, double date, uint8_t compression);
  // Text's bytes as a file. Without Replace, false (nothing written) when the name is taken by a
  // file or sub-folder; with Replace, an existing file of that name is replaced.
  bool AddTextFile(const std::string& name, const std::string& text, double date, bool replace, uint8_t compression);

  bool RemoveFile(const std::string& name) { return Files.DeleteByName(name); }
  // Removes and frees the sub-folder of that name with its subtree; false when there is none.
  bool RemoveFolder(const std::string& name);
  int ClearFiles();
  int ClearFolders();

  // Writes the content of entry to dest at dest's position. False when an argument is missing,
  // the package has no stream, the content is larger than the engine's MemoryExtractLimit and
  // dest is a memory stream, or fewer bytes than the content could be read (truncated data).
  // A damaged zlib stream raises EZlibError; I/O errors raise EStreamError.
  bool ExtractFile(const TFileListEntry* entry, TStream* dest) const;
  bool ExtractFileByName(const std::string& name, TStream* dest) const;
  bool ExtractFileByIndex(int index, TStream* dest) const;
  // Writes the content to a disk file, replacing it only once the content is complete; an
  // absent record, a failed extraction or a failed write leave no file and touch none.
  bool ExtractToFile(const std::string& name, const std::string& diskPath) const;
  // The whole content as bytes; false (text unchanged) when absent, not extractable or above
  // the engine's MemoryExtractLimit.
  bool ReadFileAsString(const std::string& name, std::string& text) const;

  // The record steps; LoadFromStream reads what follows the version word.
  bool LoadFromStream(TStreamReader& reader, int64_t packageSize, int depth);
  void SaveToStream(TStreamWriter& writer);
  void CopyData(TStream& source, TStream& dest, int64_t packageStart) const;
};

// Size bytes of Data as the file Name of Folder, replacing a file of that name (code 3 when
// Compress, else 0). False when Folder is nil or the write is refused.
bool AddDataFile(TFolderListEntry* Folder, const std::string& Name, bool Compress, int64_t Size, const void* Data);

}  // namespace qorvex
