/*
 * Keeps an owned list of playlist managers that name their package files without opening them.
 * AddFolder and AddFile build such managers and pass them to Add, which takes ownership. Look-ups
 * return plain pointers that stay usable until Clear frees the managers or its caller drops them.
 */
#include "sound/playlist_manager_pool.h"

#include <algorithm>
#include <filesystem>

#include "platform/disk_path.h"
#include "platform/text_encoding.h"

namespace qorvex {

std::unique_ptr<TQorSound_PlaylistManager_Pool> PlaylistPool;

namespace {

// The fields are set directly because LoadFromFile would open the package; IsOpen stays false.
std::unique_ptr<TQorSound_PlaylistManager> UnopenedManager(const std::string& fileName) {
  auto manager = std::make_unique<TQorSound_PlaylistManager>();
  manager->FileName = fileName;
  manager->Name = PlaylistPackageName(fileName);
  return manager;
}

}  // namespace

// Manager is taken by reference so that a refusal leaves it with the caller. It is nil after
// success.
bool TQorSound_PlaylistManager_Pool::Add(std::unique_ptr<TQorSound_PlaylistManager>& Manager,
                                         bool Unique) {
  if (!Manager) return false;
  if (Unique) {
    for (const auto& listed : managers_) {
      if (listed == Manager || (!Manager->FileName.empty() && listed->FileName == Manager->FileName))
        return false;
    }
  }
  managers_.push_back(std::move(Manager));
  return true;
}

TQorSound_PlaylistManager_Pool::TManagers TQorSound_PlaylistManager_Pool::Clear(bool FreeManagers) {
  TManagers managers = std::move(managers_);
  managers_.clear();
  if (FreeManagers) managers.clear();
  return managers;
}

void TQorSound_PlaylistManager_Pool::AddFolder(std::string_view Folder, std::string_view Extension,
                                               bool ClearFirst) {
  if (ClearFirst) Clear(true);
  if (Folder.empty()) return;
  std::string folder(Folder);
  if (folder.back() != '\\') folder += '\\';
  std::vector<std::string> names;
  std::error_code error;
  // A folder that cannot be read ends the loop through error, and names found before a failure are
  // still added. The separate typeError skips one unreadable entry without stopping the scan.
  for (std::filesystem::directory_iterator it(DiskPath(folder), error), end; !error && it != end;
       it.increment(error)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    const std::filesystem::path& path = it->path();
    const std::string name = SystemPath(path.filename());
    // A name without a Windows-1252 form could not name its file again.
    if (DiskPath(name) != path.filename()) continue;
    // The extension includes its dot, so Extension must be ".qPl" and not "qPl".
    if (SameText1252(SystemPath(path.extension()), Extension)) names.push_back(name);
  }
  // Directory order is unspecified. Sorting by bytes makes it repeatable, with "B.qPl" before
  // "a.qPl".
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    auto manager = UnopenedManager(folder + name);
    // No uniqueness test here, so scanning a folder again without ClearFirst lists its files
    // twice.
    Add(manager, false);
  }
}

bool TQorSound_PlaylistManager_Pool::AddFile(const std::string& FileName) {
  if (!IsDiskFile(FileName)) return false;
  auto manager = UnopenedManager(FileName);
  return Add(manager, true);
}

// Packages of the same name from different folders can both be listed; the one added earlier wins.
int32_t TQorSound_PlaylistManager_Pool::IndexOfName(std::string_view Name) const {
  for (size_t i = 0; i < managers_.size(); ++i) {
    const std::string& listed = managers_[i]->Name;
    if (CaseSensitive ? listed == Name : SameText1252(listed, Name)) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t TQorSound_PlaylistManager_Pool::IndexOf(const TQorSound_PlaylistManager* Manager) const {
  for (size_t i = 0; i < managers_.size(); ++i) {
    if (managers_[i].get() == Manager) return static_cast<int32_t>(i);
  }
  return -1;
}

TQorSound_PlaylistManager* TQorSound_PlaylistManager_Pool::Get(int32_t Index) const {
  return Index >= 0 && Index < Count() ? managers_[static_cast<size_t>(Index)].get() : nullptr;
}

}  // namespace qorvex
