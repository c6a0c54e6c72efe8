#include "server/server_unique_id_list.h"

#include <filesystem>
#include <system_error>

#include "core/file_engine.h"
#include "core/memory_stream.h"
#include "level/map_package_writer.h"

namespace qorvex {

namespace {

constexpr char kBannedFolder[] = "Banned";
constexpr char kVisitFolder[] = "Visit";
constexpr char kDailyVisitsFolder[] = "DailyVisits";
constexpr char kListDataFile[] = "data";

// Reads Folder's "data" into Target (anything with LoadFromStream(TStream&) and Clear()). Nothing
// when the folder or its file is missing; Target is left empty when the content cannot be read.
template <typename TTarget>
void LoadListData(const TFileEngine& Package, const char* Folder, TTarget& Target) {
  const TFolderListEntry* Entry = Package.RootFolder->FindFolder(Folder);
  if (Entry == nullptr || Entry->FindFile(kListDataFile) == nullptr) return;
  Target.Clear();
  TMemoryStream Content;
  try {
    if (!Entry->ExtractFileByName(kListDataFile, &Content)) return;
  } catch (const EStreamError&) {
    return;  // a damaged zlib stream or a read error
  }
  Content.SetPosition(0);
  Target.LoadFromStream(Content);
}

template <typename TSource>
bool AddListData(TFileEngine& Package, const char* Folder, const TSource& Source) {
  TFolderListEntry* Entry = nullptr;
  if (!Package.RootFolder->AddFolder(Folder, 0.0, Entry)) return false;
  TMemoryStream Content;
  Source.SaveToStream(Content);
  return AddDataFile(Entry, kListDataFile, true, Content.Size(), Content.Memory());
}

}  // namespace

TQorvexServerUniqueIDList::TQorvexServerUniqueIDList() { Banned.MaxCount = 0; }

void TQorvexServerUniqueIDList::LoadFromFile(const std::string& Name) {
  std::error_code Error;
  if (!std::filesystem::is_regular_file(Name, Error)) return;
  TFileEngine Package;
  Package.MemoryExtractLimit = kMaxListDataBytes;
  try {
    if (!Package.OpenPackageFile(Name)) return;
  } catch (const EStreamError&) {
    return;
  }
  LoadListData(Package, kBannedFolder, Banned);
  LoadListData(Package, kVisitFolder, Visited);
  LoadListData(Package, kDailyVisitsFolder, DailyVisits);
}

bool TQorvexServerUniqueIDList::SaveToFile(const std::string& Name, const TTempNamer& TempNamer) const {
  std::error_code Error;
  const std::filesystem::path Folder = std::filesystem::path(Name).parent_path();
  if (!Folder.empty()) std::filesystem::create_directories(Folder, Error);
  TFileEngine Package;
  Package.TempNamer = TempNamer;
  try {
    // The package is made in memory; the one disk write replaces Name only once complete and
    // holds exactly the three files (a compact package).
    return OpenEmptyPackage(Package) && AddListData(Package, kBannedFolder, Banned) &&
           AddListData(Package, kVisitFolder, Visited) &&
           AddListData(Package, kDailyVisitsFolder, DailyVisits) && Package.SavePackageToFile(Name, false);
  } catch (const EStreamError&) {
    return false;
  }
}

}  // namespace qorvex
