/*
 * Both look-ups guard against a nil folder and then share one template, which tries the list's own
 * exact search before it scans the entries in index order with a case-folding comparison.
 */
#include "core/package_folder_lookup.h"

#include <string>

#include "platform/text_encoding.h"

namespace qorvex {
namespace {

template <typename TItem, typename TList>
TItem* FindNoCase(const TList& list, std::string_view name) {
  // Without this step an entry "HEAD" listed before "head" would win a search for "head".
  if (TItem* exact = list.FindByName(std::string(name))) return exact;
  for (int i = 0; i < list.Count(); ++i) {
    TItem* item = list.GetEntry(i);
    if (SameText1252(item->Name, name)) return item;
  }
  return nullptr;
}

}  // namespace

TFolderListEntry* FindFolderNoCase(const TFolderListEntry* Folder, std::string_view Name) {
  return Folder ? FindNoCase<TFolderListEntry>(Folder->Folders, Name) : nullptr;
}

TFileListEntry* FindFileNoCase(const TFolderListEntry* Folder, std::string_view Name) {
  return Folder ? FindNoCase<TFileListEntry>(Folder->Files, Name) : nullptr;
}

}  // namespace qorvex
