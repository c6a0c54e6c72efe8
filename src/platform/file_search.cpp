/*
 * Walks a folder depth first and carries two path forms side by side: the disk form opens and
 * inspects entries, the system form is matched, tested for hidden names and returned. One search
 * object lives for a single call and takes the filter, the result list and the set of folders
 * already entered through the whole recursion.
 */
#include "platform/file_search.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "platform/disk_path.h"
#include "platform/text_encoding.h"

namespace qorvex {
namespace {

struct TSearch {
  std::string Extension;  // upper-cased
  bool FilterByExtension;
  bool Recurse;
  bool WithPath;
  std::set<std::pair<dev_t, ino_t>> Entered;
  std::vector<std::string> Found;

  bool Matches(std::string_view Name) const {
    if (!FilterByExtension) return true;
    const size_t Dot = Name.rfind('.');
    // The part compared includes the dot, so Extension must too; a name without a dot fails even
    // for an empty Extension.
    return Dot != std::string_view::npos && UpperCaseAscii(Name.substr(Dot)) == Extension;
  }

  void Run(const std::string& Folder, const std::filesystem::path& DiskFolder) {
    struct stat Info {};
    if (stat(DiskFolder.c_str(), &Info) != 0 || !S_ISDIR(Info.st_mode)) return;
    if (!Entered.insert({Info.st_dev, Info.st_ino}).second) return;
    std::error_code Error;
    std::filesystem::directory_iterator Entries(DiskFolder, Error);
    if (Error) return;
    // Names are collected before any is handled, to be sorted; a read error midway keeps those
    // already read.
    std::vector<std::string> Names;
    for (; Entries != std::filesystem::directory_iterator(); Entries.increment(Error)) {
      if (Error) break;
      Names.push_back(Entries->path().filename().native());
    }
    std::sort(Names.begin(), Names.end());
    for (const std::string& DiskName : Names) {
      const std::optional<std::string> Name = SystemEntryName(DiskName);
      if (!Name) continue;
      const std::filesystem::path DiskEntry = DiskFolder / DiskName;
      if (stat(DiskEntry.c_str(), &Info) != 0) continue;
      if (S_ISDIR(Info.st_mode)) {
        // The added separator keeps Folder ready for a plain join with the next name.
        if (Recurse && !Name->starts_with('.')) Run(Folder + *Name + '\\', DiskEntry);
      } else if (S_ISREG(Info.st_mode) && Matches(*Name)) {
        Found.push_back(WithPath ? Folder + *Name : *Name);
      }
    }
  }
};

}  // namespace

std::vector<std::string> FindFilesByExtension(std::string_view Folder, std::string_view Extension,
                                              bool FilterByExtension, bool Recurse, bool WithPath) {
  TSearch Search{UpperCaseAscii(Extension), FilterByExtension, Recurse, WithPath, {}, {}};
  Search.Run(std::string(Folder), DiskPath(Folder));
  return std::move(Search.Found);
}

}  // namespace qorvex
