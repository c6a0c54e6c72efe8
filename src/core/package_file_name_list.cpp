/*
 * Builds and searches an ordered index from display names stored inside packages to their file
 * names. A scan lists a folder's packages in sorted order, opens each one, reads its name text and
 * appends a record. Look-ups walk the records from the front, so scan order and earlier records
 * decide which of several equal display names wins.
 */
#include "core/package_file_name_list.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "core/file_engine.h"
#include "core/folders.h"
#include "core/texture_pool_layout.h"
#include "platform/disk_path.h"
#include "platform/text_encoding.h"

namespace qorvex {

namespace {

constexpr std::string_view kPackageExtension = ".qtp";

// The names (system form) of the files of folder whose extension is ".qtp" in any case.
std::vector<std::string> PackageFileNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // An empty folder name means the current directory.
  const std::filesystem::path disk = folder.empty() ? std::filesystem::path(".") : DiskPath(folder);
  // The error_code overloads do not throw: a folder that cannot be opened yields no names, and an
  // error midway ends the loop with the names found so far.
  for (std::filesystem::directory_iterator it(disk, error), end; !error && it != end; it.increment(error)) {
    std::error_code statusError;
    if (it->is_directory(statusError)) continue;
    std::string name = SystemPath(it->path().filename());
    // The length test comes first, because the subtraction would wrap around for a name shorter
    // than the extension.
    if (name.size() >= kPackageExtension.size() &&
        SameText1252(std::string_view(name).substr(name.size() - kPackageExtension.size()), kPackageExtension)) {
      names.push_back(std::move(name));
    }
  }
  // Directory iteration has no specified order, so sorting makes scans repeatable. "a.qtp" comes
  // before "B.qtp", and "A.qtp" before "a.qtp" by the byte-order tie-break.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string lowerA = LowerCase1252(a), lowerB = LowerCase1252(b);
    return lowerA != lowerB ? lowerA < lowerB : a < b;
  });
  return names;
}

}  // namespace

const TPackageFileNameList::TListEntry* TPackageFileNameList::GetItem(int Index) const {
  return Index >= 0 && Index < Count() ? &entries_[static_cast<size_t>(Index)] : nullptr;
}

void TPackageFileNameList::Add(const std::string& EntryName, const std::string& FileName) {
  entries_.push_back(TListEntry{EntryName, FileName});
}

std::string TPackageFileNameList::GetFileName(const std::string& EntryName) const {
  for (const TListEntry& entry : entries_) {
    if (entry.EntryName == EntryName) return entry.FileName;
  }
  return std::string();
}

void TPackageFileNameList::Assign(const TPackageFileNameList& Source) {
  if (&Source == this) return;
  entries_ = Source.entries_;
}

void TPackageFileNameList::ScanFolder(const std::string& Folder, bool ClearFirst) {
  // Without clearing, records already present stay ahead of the scanned ones and win in
  // GetFileName.
  if (ClearFirst) Clear();
  const std::string folder = AppendBackslash(Folder);
  for (const std::string& name : PackageFileNames(folder)) {
    // A new engine for each package keeps state from one file out of the next.
    TFileEngine package;
    try {
      if (!package.OpenPackageFile(DiskPath(folder + name).string())) continue;
      // As a pool reads it: missing, damaged or oversized reads as empty.
      std::string entryName = ReadPoolText(package.RootFolder.get(), kPoolNameFile);
      if (!entryName.empty()) Add(entryName, name);
    } catch (const EStreamError&) {
      // A package that cannot be read is left out; the scan goes on.
    }
  }
}

}  // namespace qorvex
