#pragma once
// TPackageFileNameList: the index from a texture package's display name (its root file
// "ENTRYNAME", exactly as stored, not trimmed) to the bare file name of the package. Maps name
// the texture packages they need by display name; the engine fills the index by scanning the
// texture folders, the lobby copies and extends it, the file transfer looks names up in it.
//
// Records keep insertion order and may repeat; look-ups compare byte for byte and take the
// first match. Not shared between threads.
#include <string>
#include <vector>

namespace qorvex {

class TPackageFileNameList {
 public:
  struct TListEntry {
    std::string EntryName;
    std::string FileName;  // file name with extension, no folder, in the system's path form
  };

  void Clear() { entries_.clear(); }
  int Count() const { return static_cast<int>(entries_.size()); }
  // The record at Index; nil when Index is out of range.
  const TListEntry* GetItem(int Index) const;
  // Appends without a check for doubles.
  void Add(const std::string& EntryName, const std::string& FileName);
  // The file name of the first record whose entry name equals EntryName; empty when none.
  std::string GetFileName(const std::string& EntryName) const;
  // Clear, then a copy of every record of Source in order.
  void Assign(const TPackageFileNameList& Source);

  // Adds (entry name, file name) for every "*.qtp" file of Folder (extension matched without
  // regard to case, folders left out) in file-name order without regard to case (ties in byte
  // order) whose "ENTRYNAME" is readable and not empty. Folder is in the system's path form;
  // packages that cannot be read are skipped, a missing folder adds nothing. ClearFirst
  // empties the list before.
  void ScanFolder(const std::string& Folder, bool ClearFirst);

 private:
  std::vector<TListEntry> entries_;
};

}  // namespace qorvex
