/*
 * Collects matching files depth first, with an explicit stack in place of recursion. Entering a
 * folder lists it through SortedEntries and pushes the list with a cursor; the loop then steps
 * whichever folder is on top. A sub-folder lies above its parent, so its files come before the
 * parent's remaining entries.
 */
#include "gui/sound_file_walk.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "gui/file_masks.h"
#include "platform/disk_path.h"
#include "platform/text_encoding.h"

namespace qorvex {
namespace {

struct TWalkEntry {
  std::string Name;
  bool IsFolder = false;
};

// A folder being walked: its path (ending with "\"), its sorted entries and the next to visit.
struct TWalkFolder {
  std::string Path;
  std::vector<TWalkEntry> Entries;
  size_t Next = 0;
};

std::vector<TWalkEntry> SortedEntries(const std::string& Folder) {
  std::vector<TWalkEntry> Entries;
  std::error_code Error;
  std::filesystem::directory_iterator Iterator(DiskPath(Folder), Error);
  if (Error) return Entries;
  for (; Iterator != std::filesystem::directory_iterator(); Iterator.increment(Error)) {
    // A read error part way keeps the entries gathered so far.
    if (Error) break;
    std::optional<std::string> Name = SystemEntryName(Iterator->path().filename().native());
    if (!Name) continue;
    std::error_code StatusError;
    // This status follows links, so a link to a folder counts as a folder and a link without a
    // target is dropped below.
    const std::filesystem::file_status Status = Iterator->status(StatusError);
    if (StatusError || !std::filesystem::exists(Status)) continue;
    Entries.push_back({std::move(*Name), std::filesystem::is_directory(Status)});
  }
  std::stable_sort(Entries.begin(), Entries.end(),
                   [](const TWalkEntry& A, const TWalkEntry& B) { return TextBefore1252(A.Name, B.Name); });
  return Entries;
}

}  // namespace

std::vector<std::string> CollectSoundFiles(const std::string& Folder, const std::vector<std::string>& Masks) {
  std::vector<std::string> Files;
  std::set<std::pair<dev_t, ino_t>> Visited;
  std::vector<TWalkFolder> Stack;
  auto Enter = [&Visited, &Stack](std::string Path) {
    if (!Path.ends_with('\\')) Path += '\\';
    struct stat Info {};
    if (::stat(DiskPath(Path).c_str(), &Info) != 0 || !S_ISDIR(Info.st_mode)) return;
    // Folders are known by device and inode, not by path; otherwise a link to a parent would yield
    // ever longer paths without end.
    if (!Visited.emplace(Info.st_dev, Info.st_ino).second) return;
    std::vector<TWalkEntry> Entries = SortedEntries(Path);
    Stack.push_back({std::move(Path), std::move(Entries), 0});
  };
  Enter(Folder);
  while (!Stack.empty()) {
    TWalkFolder& Top = Stack.back();
    if (Top.Next == Top.Entries.size()) {
      Stack.pop_back();
      continue;
    }
    // The cursor moves on and Path is built before Enter, because a push may reallocate Stack and
    // leave Top dangling.
    const TWalkEntry& Entry = Top.Entries[Top.Next++];
    std::string Path = Top.Path + Entry.Name;
    if (Entry.IsFolder) {
      Enter(std::move(Path));  // may move Top
    } else if (MatchesFileMasks(Entry.Name, Masks)) {
      Files.push_back(std::move(Path));
    }
  }
  return Files;
}

}  // namespace qorvex
